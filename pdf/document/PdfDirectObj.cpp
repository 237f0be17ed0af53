/*
 * Implements the in-memory side of a PDF value: building and copying it, converting its text on
 * first use, editing its elements and entries, and following references through the object table.
 * The typed getters share one pattern: converted_ says whether the cached fields are filled, and
 * until then text_ is the source. Array edits first give up the packed references and then report
 * the change through MarkDirty, which names the owning object to the table. References are
 * resolved by GetRefObject, so a caller that expects a plain value goes through it first. Stream
 * data and the /Length entry are replaced together.
 */
#include "pdf/document/PdfDirectObj.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfXrefTable.h"
#include "support/core/NumberText.h"
#include "support/core/V5R_Exception.h"

namespace {

// Integer text beyond 32 bits saturates, as the C library's conversion does, so a huge
// count or length read from a file fails its range check instead of wrapping.
std::int32_t TextToInteger(const std::string& text) { return v5r::ParseLeadingInt(text); }

// std::from_chars takes no leading plus sign, so one is stepped over first. Reading stops at the
// first character that does not fit, so "12abc" gives 12; empty, unreadable or out-of-range text
// gives 0.
double TextToReal(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    double value = 0.0;
    auto result = std::from_chars(first, last, value);
    if (result.ec != std::errc()) return 0.0;
    return value;
}

// Adds one half before cutting the fraction, so 2.5 becomes 3, and saturates at the ends of the
// 32-bit range.
std::int32_t RoundToInteger(double value) {
    double rounded = std::trunc(value + 0.5);
    // The comparison is negated so that NaN, which compares false with everything, also ends here;
    // casting NaN or an out-of-range double to an integer is undefined behaviour.
    if (!(rounded > std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (!(rounded < std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(rounded);
}

// The next word of a text, the words separated by white space, and the text after it; empty
// when no word is left.
std::string_view NextWord(std::string_view& text) {
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    // find_first_not_of answers npos when only white space is left; min turns that into the text's
    // size, so the word comes out empty and remove_prefix stays in range.
    const std::size_t begin = std::min(text.find_first_not_of(kSpace), text.size());
    const std::size_t end = std::min(text.find_first_of(kSpace, begin), text.size());
    const std::string_view word = text.substr(begin, end - begin);
    text.remove_prefix(end);
    return word;
}

// Cuts the fraction off, so 1.9 gives 1, with the same limits and NaN handling as RoundToInteger.
std::int32_t TruncateToInteger(double value) {
    double truncated = std::trunc(value);
    if (!(truncated > std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (!(truncated < std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(truncated);
}

// Expects a hex digit: a character outside 0-9 and A-F is taken for a lower-case letter without a
// check.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return c - 'a' + 10;
}

}  // namespace

// An owner number of 0 makes the value its own owner, so changes are reported under its own object
// number.
PdfDirectObj::PdfDirectObj(PdfXrefTable* table, std::int32_t objectNumber, std::int32_t ownerNumber)
    : table_(table),
      objectNumber_(objectNumber),
      ownerNumber_(ownerNumber ? ownerNumber : objectNumber) {}

PdfDirectObj::PdfDirectObj(std::string_view text) { Parse(text); }

PdfDirectObj::PdfDirectObj(std::int32_t value) { SetInteger(value); }

PdfDirectObj::PdfDirectObj() = default;

PdfDirectObj::PdfDirectObj(const PdfDirectObj& other)
    : table_(other.table_), objectNumber_(other.objectNumber_), ownerNumber_(other.ownerNumber_) {
    // CopyFrom only adds to what is there, which works here because the members start out empty.
    CopyFrom(other);
}

// Takes over the table and both numbers as well as the contents, unlike CopyValue.
PdfDirectObj& PdfDirectObj::operator=(const PdfDirectObj& other) {
    if (this == &other) return *this;
    // other may be an element of this value, gone once the value is replaced.
    PdfXrefTable* table = other.table_;
    const std::int32_t objectNumber = other.objectNumber_;
    const std::int32_t ownerNumber = other.ownerNumber_;
    CopyValue(other);
    table_ = table;
    objectNumber_ = objectNumber;
    ownerNumber_ = ownerNumber;
    return *this;
}

PdfDirectObj::~PdfDirectObj() = default;

// Replaces the contents but keeps this value's table, object number and owner number. The copy is
// finished before Clear, because other may be nested inside this value and would be destroyed by
// it.
void PdfDirectObj::CopyValue(const PdfDirectObj& other) {
    if (this == &other) return;
    PdfDirectObj copy(other);
    Clear();
    kind_ = copy.kind_;
    text_ = std::move(copy.text_);
    elements_ = std::move(copy.elements_);
    packed_ = std::move(copy.packed_);
    entries_ = std::move(copy.entries_);
    converted_ = copy.converted_;
    integer_ = copy.integer_;
    real_ = copy.real_;
    refGen_ = copy.refGen_;
    hex_ = std::move(copy.hex_);
    data_ = std::move(copy.data_);
    original_ = std::move(copy.original_);
}

void PdfDirectObj::CopyFrom(const PdfDirectObj& other) {
    kind_ = other.kind_;
    text_ = other.text_;
    converted_ = other.converted_;
    // GetElements makes the elements of a packed array, so the copy holds plain elements and its
    // own packed_ stays null.
    for (const auto& element : other.GetElements()) {
        if (element) elements_.push_back(std::make_unique<PdfDirectObj>(*element));
    }
    for (const auto& [key, value] : other.entries_) {
        if (value) entries_.emplace(key, std::make_unique<PdfDirectObj>(*value));
    }
    if (kind_ == kStream) {
        // Data beyond a usable /Length is not copied: with 120 bytes held and a /Length of 100,
        // the copy gets 100. A /Length that is absent, unresolved, negative or not a number leaves
        // the full size.
        std::size_t length = other.data_.size();
        auto found = entries_.find("/Length");
        if (found != entries_.end() && found->second) {
            PdfDirectObj* resolved = found->second->GetRefObject(0);
            if (resolved && resolved->IsNumber()) {
                std::int32_t declared = resolved->GetInteger();
                if (declared >= 0) length = std::min<std::size_t>(length, declared);
            }
        }
        data_.assign(other.data_, 0, length);
        if (other.original_) original_ = std::make_unique<std::string>(*other.original_);
    }
    // Until converted_ is set the cached fields carry no result, and the copy converts its own
    // text when first read.
    if (!converted_) return;
    integer_ = other.integer_;
    real_ = other.real_;
    refGen_ = other.refGen_;
    if (kind_ == kHexString && other.hex_) hex_ = std::make_unique<std::string>(*other.hex_);
}

// Leaves table_, objectNumber_ and ownerNumber_ alone, so the value keeps its place in the
// document. Callers set the kind afterwards, because this resets it to kNull.
void PdfDirectObj::Clear() {
    kind_ = kNull;
    text_.clear();
    elements_.clear();
    packed_.reset();
    entries_.clear();
    converted_ = 0;
    integer_ = 0;
    real_ = 0.0;
    refGen_ = 0;
    hex_.reset();
    data_.clear();
    original_.reset();
}

// Only integer_ is filled and real_ stays 0, which is why GetReal chooses the field by kind.
// converted_ must be set, or the next read would parse the empty text.
void PdfDirectObj::SetInteger(std::int32_t value) {
    Clear();
    kind_ = kInteger;
    integer_ = value;
    converted_ = 1;
}

void PdfDirectObj::SetReal(double value) {
    Clear();
    kind_ = kReal;
    real_ = value;
    converted_ = 1;
}

void PdfDirectObj::SetString(std::string_view bytes) {
    Clear();
    kind_ = kString;
    text_ = bytes;
}

// Integer text is parsed as an integer; the text of another kind is parsed as a real and rounded,
// so a real "2.5" gives 3. A value made by SetReal has no integer_, so the converted case rounds
// real_ afresh.
std::int32_t PdfDirectObj::GetInteger() {
    if (converted_) return kind_ == kReal ? RoundToInteger(real_) : integer_;
    if (kind_ == kInteger) {
        integer_ = TextToInteger(text_);
        real_ = integer_;
    } else {
        real_ = TextToReal(text_);
        integer_ = RoundToInteger(real_);
    }
    converted_ = 1;
    return integer_;
}

double PdfDirectObj::GetReal() {
    if (converted_) return kind_ == kInteger ? double(integer_) : real_;
    GetInteger();
    return kind_ == kInteger ? double(integer_) : real_;
}

// Only the exact text "true" counts as true. The result is cached in integer_, the field that
// numbers and references use too.
std::int32_t PdfDirectObj::GetBoolean() {
    if (converted_) return integer_;
    integer_ = text_ == "true" ? 1 : 0;
    converted_ = 1;
    return integer_;
}

// Refuses other kinds, which GetReal would try to parse as a number.
double PdfDirectObj::GetPdfUnit() {
    if (!IsNumber()) throw V5R_EXCEPTION("PdfDirectObj::GetPdfUnit()");
    return GetReal();
}

// Converts "12 0 R" into 12 in integer_ and 0 in refGen_. For another kind integer_ is answered as
// it stands, so the caller checks the kind first.
std::int32_t PdfDirectObj::GetRefNum() {
    if (kind_ == kRef && !converted_) {
        // Either number of a folded reference may have been written as a real ("1.0 0 R").
        std::string_view rest = text_;
        const std::string number(NextWord(rest));
        const std::string generation(NextWord(rest));
        integer_ = TruncateToInteger(TextToReal(number));
        refGen_ = TruncateToInteger(TextToReal(generation));
        converted_ = 1;
    }
    return integer_;
}

std::int32_t PdfDirectObj::GetRefGen() {
    GetRefNum();
    return refGen_;
}

// The leading space keeps the reference apart from a token written just before it. Without a table
// or an object number the generation is 0.
std::string PdfDirectObj::GetRefString() const {
    std::int32_t generation = 0;
    if (table_ && objectNumber_ > 0) generation = table_->GetGeneration(objectNumber_);
    return " " + std::to_string(objectNumber_) + " " + std::to_string(generation) + " R";
}

const std::string* PdfDirectObj::GetHexString() {
    if (kind_ != kHexString || text_.empty()) return nullptr;
    if (!converted_) {
        std::string digits = text_;
        // An odd number of digits is completed with a 0, so "ABC" is read as the bytes AB and C0.
        if (digits.size() % 2) digits += '0';
        auto bytes = std::make_unique<std::string>();
        bytes->reserve(digits.size() / 2);
        for (std::size_t i = 0; i < digits.size(); i += 2) {
            bytes->push_back(static_cast<char>(HexValue(digits[i]) * 16 + HexValue(digits[i + 1])));
        }
        hex_ = std::move(bytes);
        converted_ = 1;
    }
    return hex_.get();
}

unsigned char PdfDirectObj::GetHexChar(std::size_t index) {
    const std::string* bytes = GetHexString();
    if (!bytes || index >= bytes->size()) throw V5R_EXCEPTION("PdfDirectObj::GetHexChar()");
    return static_cast<unsigned char>((*bytes)[index]);
}

// The index counts byte pairs, high byte first: the bytes 01 02 give 258 at index 0. When the last
// pair has one byte only, that byte is answered by itself.
std::uint32_t PdfDirectObj::GetHexCode16(std::size_t index) {
    const std::string* bytes = GetHexString();
    if (!bytes || 2 * index >= bytes->size()) throw V5R_EXCEPTION("PdfDirectObj::GetHexChar()");
    auto high = static_cast<unsigned char>((*bytes)[2 * index]);
    if (2 * index + 1 >= bytes->size()) return high;
    return high * 256u + static_cast<unsigned char>((*bytes)[2 * index + 1]);
}

std::size_t PdfDirectObj::GetHexCode16Count() {
    const std::string* bytes = GetHexString();
    return bytes ? bytes->size() / 2 : 0;
}

PdfDirectObj& PdfDirectObj::operator[](int index) {
    return const_cast<PdfDirectObj&>(std::as_const(*this)[index]);
}

// Another kind, an index out of range and a missing element all throw, so the caller never gets a
// null to test.
const PdfDirectObj& PdfDirectObj::operator[](int index) const {
    PdfDirectObj* element = kind_ == kArray && index >= 0 && std::size_t(index) < GetElementCount()
                                ? ElementAt(static_cast<std::size_t>(index))
                                : nullptr;
    if (!element) throw V5R_EXCEPTION("Invalid use of PdfDirectObj::operator[](int index)");
    return *element;
}

// An absent key is added with a null value, so even a read through this operator changes the
// dictionary; Get looks without adding. Nothing is marked dirty here.
PdfDirectObj& PdfDirectObj::operator[](std::string_view key) {
    if (kind_ != kDict && kind_ != kStream) {
        throw V5R_EXCEPTION("Invalid use of PdfDirectObj::operator[](string key)");
    }
    auto found = entries_.find(key);
    if (found == entries_.end()) {
        found = entries_.emplace(std::string(key), NewChild()).first;
    } else if (!found->second) {
        found->second = NewChild();
    }
    return *found->second;
}

// The value comes back unresolved, so it may be a reference.
PdfDirectObj* PdfDirectObj::Get(std::string_view key) const {
    auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : found->second.get();
}

std::unique_ptr<PdfDirectObj> PdfDirectObj::NewChild() {
    auto child = std::make_unique<PdfDirectObj>();
    child->table_ = table_;
    return child;
}

PdfDirectObj& PdfDirectObj::Append() {
    if (kind_ != kArray) throw V5R_EXCEPTION("PdfDirectObj::Append()");
    // The packed references go first: while they exist GetElementCount takes the size from them,
    // and an element added beside them would not be counted.
    DropPacking();
    elements_.push_back(NewChild());
    MarkDirty();
    return *elements_.back();
}

// A position equal to the element count is allowed and adds at the end.
PdfDirectObj& PdfDirectObj::InsertElement(std::size_t at) {
    if (kind_ != kArray || at > GetElementCount()) throw V5R_EXCEPTION("PdfDirectObj::InsertElement()");
    DropPacking();
    auto inserted = elements_.insert(elements_.begin() + static_cast<std::ptrdiff_t>(at), NewChild());
    (*inserted)->ownerNumber_ = ownerNumber_;
    MarkDirty();
    return **inserted;
}

void PdfDirectObj::EraseElement(std::size_t at) {
    if (kind_ != kArray || at >= GetElementCount()) throw V5R_EXCEPTION("PdfDirectObj::EraseElement()");
    DropPacking();
    elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(at));
    MarkDirty();
}

// An existing value is assigned in place, so pointers to it held elsewhere stay valid.
void PdfDirectObj::UpdateDictKey(std::string_view key, const PdfDirectObj& value) {
    if (kind_ != kDict) throw V5R_EXCEPTION("PdfDirectObj::UpdateDictKey()");
    auto found = entries_.find(key);
    if (found == entries_.end() || !found->second) {
        entries_[std::string(key)] = std::make_unique<PdfDirectObj>(value);
    } else {
        *found->second = value;
    }
    MarkDirty();
}

// The bytes count as decoded: converted_ is set so that GetStream answers them without running the
// filters. original_ is dropped because it no longer matches the data.
void PdfDirectObj::SetStreamData(const void* bytes, std::size_t length) {
    data_.assign(static_cast<const char*>(bytes), length);
    original_.reset();
    (*this)["/Length"].SetInteger(static_cast<std::int32_t>(length));
    converted_ = 1;
    MarkDirty();
}

// original_ is kept here, unlike in SetStreamData, because the decoding filters store their output
// through this method and the bytes as read must outlast them.
void PdfDirectObj::ReplaceData(std::string data) {
    data_ = std::move(data);
    (*this)["/Length"].SetInteger(static_cast<std::int32_t>(data_.size()));
}

// A value that is not a reference is its own target, so callers can resolve without testing the
// kind. They do test the result for null.
PdfDirectObj* PdfDirectObj::GetRefObject(std::int32_t viewId) {
    if (kind_ != kRef) return this;
    if (!table_) throw V5R_EXCEPTION("PdfDirectObj::GetRefObject()");
    return table_->FetchObject(GetRefNum(), viewId);
}

bool PdfDirectObj::IsRefObjectAvail() {
    if (kind_ != kRef) return true;
    if (!table_) throw V5R_EXCEPTION("PdfDirectObj::IsRefObjectAvail()");
    return table_->IsObjectLoaded(GetRefNum());
}

PdfDocument* PdfDirectObj::GetDocument() const { return table_ ? table_->GetDocument() : nullptr; }

// The change is recorded for the owning object, not for the nested value. Without a table or an
// owner nothing happens.
void PdfDirectObj::MarkDirty() {
    if (table_ && ownerNumber_ > 0) table_->MarkDirty(ownerNumber_);
}

void PdfDirectObj::MarkUsed(std::int32_t viewId) {
    if (table_ && ownerNumber_ > 0 && viewId != 0) table_->AddViewRef(viewId, ownerNumber_);
}

int PdfDirectObj::RemoveViewRef(std::int32_t viewId) {
    if (!table_ || ownerNumber_ <= 0) return 0;
    return table_->RemoveViewRef(ownerNumber_, viewId);
}

// Counts the objects reached through references, the starting object left out. A mark ends cycles
// and keeps an object from being counted twice. The marks are the ones that copying between
// documents uses, so this must not run between copies that share them.
std::int32_t PdfDirectObj::MarkRecursive(bool report) {
    if (!table_) return 0;
    table_->ClearMarks();
    if (objectNumber_ > 0) table_->SetMark(objectNumber_, 1);
    std::int32_t count = 0;
    // An explicit work list instead of recursion: reference chains in real files run to
    // thousands of objects (page trees, linked annotations), deeper than any stack.
    std::vector<PdfDirectObj*> values;
    // Numbers are kept, not pointers, because an object is fetched only when its turn comes and
    // may be unloaded after it.
    std::vector<std::int32_t> pendingObjects;
    auto visit = [&](PdfDirectObj* value) {
        values.push_back(value);
        while (!values.empty()) {
            PdfDirectObj* current = values.back();
            values.pop_back();
            if (current->kind_ == kRef) {
                std::int32_t number = current->GetRefNum();
                // References to numbers the table does not have are passed over, not treated as
                // errors.
                if (number <= 0 || number >= table_->GetEntryCount()) continue;
                if (table_->GetMark(number) || table_->IsFree(number)) continue;
                table_->SetMark(number, 1);
                ++count;
                if (report && GetDocument()) {
                    GetDocument()->ReportProgress(nullptr, count, table_->GetEntryCount());
                }
                pendingObjects.push_back(number);
                continue;
            }
            for (const auto& element : current->GetElements()) {
                if (element) values.push_back(element.get());
            }
            for (const auto& entry : current->entries_) {
                if (entry.second) values.push_back(entry.second.get());
            }
        }
    };
    visit(this);
    values.clear();
    while (!pendingObjects.empty()) {
        std::int32_t number = pendingObjects.back();
        pendingObjects.pop_back();
        // Remembered so that the walk unloads only what it loaded itself.
        bool wasLoaded = table_->IsObjectLoaded(number);
        PdfDirectObj* object = table_->FetchObject(number, 0);
        if (!object) continue;
        visit(object);
        // visit has emptied its list by now, so no pointer into the object is left when it goes.
        if (!wasLoaded) table_->UnloadObject(number, false);
    }
    return count;
}
