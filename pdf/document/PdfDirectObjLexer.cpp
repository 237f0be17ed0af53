// Reading values from PDF text.

#include <algorithm>
#include <sstream>

#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfTextReading.h"
#include "pdf/document/PdfXrefTable.h"
#include "support/core/V5R_Exception.h"

namespace {

// Turns PDF text into object trees by recursive descent. ReadValue picks a reader from the next
// byte, and arrays and dictionaries call back into it for their elements, which first land in one
// flat list where references are folded; a dictionary then splits its list into pairs and may go
// on to read stream data. That data is taken by its declared length, with a search for the end
// keyword as fallback. Assign runs the same readers for a kind the caller names. Malformed input
// throws, and the object may then be partly filled.
constexpr int kEof = std::char_traits<char>::eof();
// A longer run of digits is cut here, and its rest stays in the stream for the next read.
constexpr std::size_t kMaxNumberLength = 79;
constexpr std::size_t kStreamPiece = 16384;
constexpr std::size_t kScanStep = 32768;

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(int c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// The bytes that may follow the literals true, false and null when assigned from text.
bool EndsLiteral(int c) {
    return c == kEof || c <= 32 || c >= 127 || c == '(' || c == ')' || c == '<' || c == '>' ||
           c == '[' || c == ']';
}

// Bytes of 128 and above are regular characters in a name, as in any other PDF token text.
bool EndsName(int c) { return c < 128 && IsPdfDelimiter(c); }

// Folds "n g R" at the end of a scratch list into one reference.
void FoldReference(PdfDirectObj::Elements& list) {
    // Called after each new element, so "12 0 R" folds as soon as R arrives and three list entries
    // become one. An R without two numbers before it stays a keyword.
    std::size_t n = list.size();
    if (n < 3) return;
    PdfDirectObj& last = *list[n - 1];
    if (last.GetKind() != PdfDirectObj::kKeyword || last.GetText() != "R") return;
    if (!list[n - 3]->IsNumber() || !list[n - 2]->IsNumber()) return;
    // Either number may be a real ("1.0 0 R"): the text keeps both as read.
    last.MakeReference(list[n - 3]->GetText() + " " + list[n - 2]->GetText() + " R");
    // Removes the two numbers; the object behind last survives because the list holds pointers.
    list.erase(list.end() - 3, list.end() - 1);
}

}  // namespace

void PdfDirectObj::Read(std::istream& in) { ReadValue(in, 0); }

// Takes the first value in the text and ignores what follows it.
void PdfDirectObj::Parse(std::string_view text) {
    std::istringstream in{std::string(text)};
    ReadValue(in, 0);
}

void PdfDirectObj::ReadValue(std::istream& in, int depth) {
    Clear();
    SkipWhiteSpaceAndComments(in);
    int c = PeekByte(in);
    // End of input is no error here: the object stays as Clear() left it. Callers that need a
    // value must check.
    if (c == kEof) return;
    if (c == '(') return ReadString(in);
    if (c == '-' || c == '.' || IsDigit(c)) return ReadNumber(in);
    if (c == '/') return ReadName(in);
    // A single '<' opens a hex string and a double one a dictionary; ReadDictAt tells them apart.
    if (c == '<') return ReadDictAt(in, depth);
    if (c == '[') return ReadArrayAt(in, depth);
    ReadKeyword(in);
}

// The slash stays in text_, which is why keys are looked up as "/Length". Escapes with # are kept
// as written.
void PdfDirectObj::ReadName(std::istream& in) {
    if (PeekByte(in) != '/') throw V5R_EXCEPTION("PdfDirectObj::ReadName()");
    text_.push_back(static_cast<char>(GetByte(in)));
    while (!EndsName(PeekByte(in))) text_.push_back(static_cast<char>(GetByte(in)));
    kind_ = kName;
}

// A minus sign counts only at the start, so "12-3" reads as 12 and leaves "-3" for the next value.
// A second point throws. Without any digit the result is still an integer, with whatever text was
// taken.
void PdfDirectObj::ReadNumber(std::istream& in) {
    bool point = false;
    if (PeekByte(in) == '-') text_.push_back(static_cast<char>(GetByte(in)));
    while (text_.size() < kMaxNumberLength) {
        int c = PeekByte(in);
        if (c == '.') {
            if (point) throw V5R_EXCEPTION("PdfDirectObj::ReadNumber()");
            point = true;
        } else if (!IsDigit(c)) {
            break;
        }
        text_.push_back(static_cast<char>(GetByte(in)));
    }
    kind_ = point ? kReal : kInteger;
    // Converted at once: a published object is then only read, also by a page-reader thread.
    GetInteger();
}

// Stores the decoded bytes without the outer parentheses. Balanced inner ones are kept, so (a(b)c)
// gives a(b)c.
void PdfDirectObj::ReadString(std::istream& in) {
    if (PeekByte(in) != '(') throw V5R_EXCEPTION("PdfDirectObj::ReadString()");
    // The stream is good here: its characters are taken from its buffer without the stream's
    // checks on each, and the end of the data sets the flags that get and peek would set.
    std::streambuf& buffer = *in.rdbuf();
    const auto get = [&] {
        const int c = buffer.sbumpc();
        if (c == kEof) in.setstate(std::ios::eofbit | std::ios::failbit);
        return c;
    };
    const auto peek = [&] {
        const int c = buffer.sgetc();
        if (c == kEof) in.setstate(std::ios::eofbit);
        return c;
    };
    get();
    int depth = 1;
    int c = get();
    while (true) {
        if (c == kEof) throw V5R_EXCEPTION("PdfDirectObj::ReadString()");
        if (c == '\r' || c == '\n') {
            // A raw line end (CR, LF or CR LF) stands for one line feed.
            if (c == '\r' && peek() == '\n') get();
            c = '\n';
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            // Leaves before the append below, so the final parenthesis does not enter the text.
            if (--depth == 0) break;
        } else if (c == '\\') {
            c = get();
            // A backslash before a line end joins the lines, and neither enters the text. The
            // following byte goes back to the top of the loop, because it may itself be a
            // parenthesis, a backslash or the end of input.
            if (c == '\r' || c == '\n') {
                while (peek() == '\r' || peek() == '\n') get();
                c = get();
                continue;
            }
            if (c == kEof) throw V5R_EXCEPTION("PdfDirectObj::ReadString()");
            switch (c) {
                case 'n':
                    c = 10;
                    break;
                case 'r':
                    c = 13;
                    break;
                case 't':
                    c = 9;
                    break;
                case 'b':
                    c = 8;
                    break;
                case 'f':
                    c = 12;
                    break;
                // Other escaped characters stand for themselves. An escaped parenthesis thus
                // reaches the text without changing depth.
                default:
                    if (c >= '0' && c <= '7') {
                        // A first digit of 4 or more allows one further digit, otherwise two, so
                        // the value stays within a byte. \053 gives 0*64 + 5*8 + 3 = 43, while
                        // \477 gives 4*8 + 7 = 39 followed by a literal 7.
                        int digits = c >= '4' ? 2 : 3;
                        int value = c - '0';
                        while (--digits > 0 && peek() >= '0' && peek() <= '7') {
                            value = value * 8 + (get() - '0');
                        }
                        c = value & 0xFF;
                    }
                    break;
            }
        }
        text_.push_back(static_cast<char>(c));
        c = get();
    }
    kind_ = kString;
}

// Keeps the hex digits as text and does not turn them into bytes: "48 65>" is stored as 4865. An
// opening '<' may already be consumed or still be there, since bytes that are no hex digits are
// skipped. The closing '>' is required.
void PdfDirectObj::ReadHexString(std::istream& in) {
    SkipWhiteSpace(in);
    while (true) {
        SkipWhiteSpace(in);
        int c = GetByte(in);
        if (c == kEof) throw V5R_EXCEPTION("PdfDirectObj::ReadHexString()");
        if (c == '>') break;
        if (IsHexDigit(c)) text_.push_back(static_cast<char>(c));
    }
    kind_ = kHexString;
}

void PdfDirectObj::ReadKeyword(std::istream& in) {
    while (!IsPdfDelimiter(PeekByte(in))) text_.push_back(static_cast<char>(GetByte(in)));
    // Nothing was taken, so the next byte is a delimiter that starts no value, such as a stray
    // ')'. Throwing here also keeps callers from looping on the same byte.
    if (text_.empty()) throw V5R_EXCEPTION("PdfDirectObj::ReadKeyword()");
    if (text_ == "null") {
        text_.clear();
        kind_ = kNull;
    } else if (text_ == "true" || text_ == "false") {
        kind_ = kBoolean;
        // The value is stored together with the text, so no later conversion has to write into the
        // object.
        integer_ = text_ == "true";
        converted_ = 1;
    } else {
        kind_ = kKeyword;
    }
}

void PdfDirectObj::ReadBoolean(std::istream& in) {
    if (PeekByte(in) != 't' && PeekByte(in) != 'f')
        throw V5R_EXCEPTION("PdfDirectObj::ReadBoolean()");
    std::string word;
    // The limit is one letter more than "false" has, enough for a longer word such as "falsehood"
    // to be cut to "falseh" and fail the comparison.
    while (PeekByte(in) >= 'a' && PeekByte(in) <= 'z' && word.size() < 6) {
        word.push_back(static_cast<char>(GetByte(in)));
    }
    if ((word != "true" && word != "false") || !EndsLiteral(PeekByte(in))) {
        throw V5R_EXCEPTION("PdfDirectObj::ReadBoolean()");
    }
    kind_ = kBoolean;
    text_ = word;
    integer_ = word == "true";
    converted_ = 1;
}

void PdfDirectObj::ReadNull(std::istream& in) {
    if (PeekByte(in) != 'n') throw V5R_EXCEPTION("PdfDirectObj::ReadNull()");
    std::string word;
    // As in ReadBoolean, one letter beyond the literal is enough to expose a longer word.
    while (PeekByte(in) >= 'a' && PeekByte(in) <= 'z' && word.size() < 5) {
        word.push_back(static_cast<char>(GetByte(in)));
    }
    if (word != "null" || !EndsLiteral(PeekByte(in)))
        throw V5R_EXCEPTION("PdfDirectObj::ReadNull()");
    kind_ = kNull;
}

void PdfDirectObj::ReadArray(std::istream& in) {
    Clear();
    SkipWhiteSpace(in);
    ReadArrayAt(in, 0);
}

// Expects a cleared object and the stream right at the bracket; ReadArray, ReadValue and Assign
// see to both.
void PdfDirectObj::ReadArrayAt(std::istream& in, int depth) {
    if (PeekByte(in) != '[') throw V5R_EXCEPTION("PdfDirectObj::ReadArray()");
    // Bounds the recursion, so deeply nested input ends in an exception instead of using up the
    // stack.
    if (depth >= kMaxNesting) throw V5R_EXCEPTION("PdfDirectObj::ReadArray()");
    GetByte(in);
    ReadElements(in, depth, ']', "PdfDirectObj::ReadArray()");
    GetByte(in);
    kind_ = kArray;
    EndPacking();
}

// Reads values into the element list up to the closing byte, which is left in the stream.
// Comments count as white space here, so one may stand just before the closing byte.
void PdfDirectObj::ReadElements(std::istream& in, int depth, char closing, const char* eofText) {
    while (true) {
        SkipWhiteSpaceAndComments(in);
        int c = PeekByte(in);
        if (c == kEof) throw V5R_EXCEPTION(eofText);
        if (c == closing) return;
        auto element = std::make_unique<PdfDirectObj>(table_, 0, 0);
        element->ownerNumber_ = ownerNumber_;
        // The greater depth serves the nesting limit and also tells ReadDictAt that the value is
        // not at top level.
        element->ReadValue(in, depth + 1);
        elements_.push_back(std::move(element));
        FoldReference(elements_);
        // Dictionaries are left out because TakeDictPairs needs every key and value as an object
        // at its own place in the list.
        if (closing == ']') PackLastReference();
    }
}

void PdfDirectObj::ReadDict(std::istream& in) {
    Clear();
    SkipWhiteSpace(in);
    ReadDictAt(in, 0);
}

void PdfDirectObj::ReadDictAt(std::istream& in, int depth) {
    if (GetByte(in) != '<') throw V5R_EXCEPTION("PdfDirectObj::ReadDict() - 1");
    // The result may therefore be a hex string even when the caller asked for a dictionary; Assign
    // notices this by comparing kinds.
    if (PeekByte(in) != '<') return ReadHexString(in);
    if (depth >= kMaxNesting) throw V5R_EXCEPTION("PdfDirectObj::ReadDict() - 2");
    GetByte(in);
    ReadElements(in, depth, '>', "PdfDirectObj::ReadDict() - 2");
    // ReadElements stopped before the first '>', and the second must follow it directly.
    if (GetByte(in) != '>' || GetByte(in) != '>')
        throw V5R_EXCEPTION("PdfDirectObj::ReadDict() - 3");
    TakeDictPairs();
    kind_ = kDict;
    bool declared = Get("/Length") != nullptr;
    // Only a top-level dictionary may carry a stream; one without /Length carries it only when
    // the "stream" line really follows.
    if (!declared && depth > 0) return;
    SkipWhiteSpaceAndComments(in);
    if (PeekByte(in) != 's') return;
    // Other words start with 's' too, "startxref" for one, so the position is kept for stepping
    // back.
    std::istream::pos_type beforeLine = in.tellg();
    if (ReadLine(in, 256).rfind("stream", 0) != 0) {
        if (declared) throw V5R_EXCEPTION("PdfDirectObj::ReadDict() - 6");
        // ReadLine may have run into the end of the data, and seekg does nothing while the fail
        // bit is set.
        in.clear();
        in.seekg(beforeLine);
        return;
    }
    ReadStreamData(in);
}

// Relies on references being folded already, as each must count as one value. For a repeated key
// the later value wins. A lone name at the end is dropped, so /A 1 /B keeps just /A, while any
// other leftover throws.
void PdfDirectObj::TakeDictPairs() {
    Elements list = std::move(elements_);
    elements_.clear();
    std::size_t pairs = list.size() / 2;
    for (std::size_t i = 0; i < pairs; ++i) {
        if (list[2 * i]->kind_ != kName) throw V5R_EXCEPTION("PdfDirectObj::ReadDict() - 4");
        entries_[list[2 * i]->text_] = std::move(list[2 * i + 1]);
    }
    if (list.size() % 2 && list.back()->kind_ != kName) {
        throw V5R_EXCEPTION("PdfDirectObj::ReadDict() - 5");
    }
}

// A /Length that is missing, wrong or not yet known (a reference on the linear road, whose
// object may not have arrived) leaves the data to the scan for "endstream".
void PdfDirectObj::ReadStreamData(std::istream& in) {
    PdfDirectObj* length = Get("/Length");
    PdfDocument* document = GetDocument();
    bool linearRoad = document && document->IsLinearRoad();
    // A direct integer can be used at once. A reference is followed when the document is not on
    // the linear road.
    bool trusted = length && (length->kind_ == kInteger ||
                              (!linearRoad && (length->IsNumber() || length->kind_ == kRef)));
    kind_ = kStream;
    if (!trusted) return ReadStreamByScan(in);
    // The scan must restart from the first data byte if the declared length proves wrong.
    std::istream::pos_type start = in.tellg();
    try {
        ReadStreamByLength(in, ResolveStreamLength(in));
    } catch (const V5R_EXCEPTION&) {
        // Pieces read before the failure are still in data_. For example, a /Length of 10 on 12
        // bytes of data stores ten bytes and then fails to find "endstream".
        data_.clear();
        in.clear();
        in.seekg(start);
        ReadStreamByScan(in);
    }
}

// Needs an existing /Length entry, which ReadStreamData has checked.
std::int64_t PdfDirectObj::ResolveStreamLength(std::istream& in) {
    PdfDirectObj& length = *Get("/Length");
    if (length.kind_ != kRef) return length.GetInteger();
    PdfDirectObj* resolved = nullptr;
    if (length.IsRefObjectAvail()) {
        resolved = length.GetRefObject(0);
    } else {
        // Fetching an object that is not yet available can move this stream or set its flags. Both
        // are restored, because the data is read from here next.
        std::istream::pos_type position = in.tellg();
        resolved = length.GetRefObject(0);
        in.clear();
        in.seekg(position);
    }
    if (!resolved || !resolved->IsNumber()) throw V5R_EXCEPTION("PdfDirectObj::ReadDict() - 7");
    return resolved->GetInteger();
}

void PdfDirectObj::ReadStreamByLength(std::istream& in, std::int64_t length) {
    if (length < 0) throw V5R_EXCEPTION("PdfDirectObj::ReadDict() - 7");
    // The declared length is not trusted for allocation: the data grows as it is read.
    std::size_t remaining = static_cast<std::size_t>(length);
    while (remaining > 0) {
        // A length of 40000 is read as 16384, 16384 and 7232 bytes, so a huge false length fails
        // at the end of the input after at most one piece too much.
        std::size_t piece = std::min(remaining, kStreamPiece);
        std::size_t have = data_.size();
        data_.resize(have + piece);
        in.read(data_.data() + have, static_cast<std::streamsize>(piece));
        if (static_cast<std::size_t>(in.gcount()) != piece) {
            throw V5R_EXCEPTION("PdfDirectObj::ReadDict() - 7");
        }
        remaining -= piece;
    }
    SkipWhiteSpace(in);
    std::string word;
    // Stops after the nine letters of "endstream", so "endstreamendobj" is accepted too.
    while (word.size() < 9 && PeekByte(in) != kEof && !IsPdfWhiteSpace(PeekByte(in))) {
        word.push_back(static_cast<char>(GetByte(in)));
    }
    // Finding the keyword here is what confirms the declared length; the exception sends
    // ReadStreamData to the scan.
    if (word != "endstream") throw V5R_EXCEPTION("PdfDirectObj::ReadDict() - 8");
}

// Collects bytes until they end in "endstream" and then records the size found in /Length,
// replacing a wrong or missing one.
void PdfDirectObj::ReadStreamByScan(std::istream& in) {
    static constexpr std::string_view kEnd = "endstream";
    if (!in.good()) throw V5R_EXCEPTION("PdfDirectObj::ReadDict() - 9");
    std::string buffer;
    buffer.reserve(kScanStep);
    while (true) {
        if (buffer.size() == buffer.capacity()) buffer.reserve(buffer.capacity() + kScanStep);
        int c = GetByte(in);
        if (c == kEof) {
            if (in.bad()) throw V5R_EXCEPTION("PdfDirectObj::ReadDict() - 10");
            throw V5R_EXCEPTION("PdfDirectObj::ReadDict() - 11");
        }
        buffer.push_back(static_cast<char>(c));
        // The keyword's last letter is tested first, so the comparison is made for few bytes.
        if (c == 'm' && buffer.size() >= kEnd.size() &&
            std::string_view(buffer).substr(buffer.size() - kEnd.size()) == kEnd) {
            break;
        }
    }
    // Cuts off the nine keyword bytes. A line end before the keyword remains part of the data and
    // is counted in /Length.
    buffer.resize(buffer.size() - kEnd.size());
    data_ = std::move(buffer);
    (*this)["/Length"].SetInteger(static_cast<std::int32_t>(data_.size()));
}

// Stricter than the folding in lists: both numbers must be integers, so "1.0 0 R" is refused here.
void PdfDirectObj::ReadRef(std::istream& in) {
    Clear();
    PdfDirectObj number(table_, 0, ownerNumber_);
    PdfDirectObj generation(table_, 0, ownerNumber_);
    PdfDirectObj keyword(table_, 0, ownerNumber_);
    number.ReadValue(in, 0);
    generation.ReadValue(in, 0);
    keyword.ReadValue(in, 0);
    if (number.kind_ != kInteger || generation.kind_ != kInteger || keyword.kind_ != kKeyword ||
        keyword.text_ != "R") {
        throw V5R_EXCEPTION("PdfDirectObj::ReadRef()");
    }
    MakeReference(number.text_ + " " + generation.text_ + " R");
}

// The text is passed by value, so it survives Clear() even when built from this object's own
// text_.
void PdfDirectObj::MakeReference(std::string text) {
    Clear();
    kind_ = kRef;
    text_ = std::move(text);
    // Parsed at once, so resolving a published reference never writes into it.
    GetRefNum();
}

// A null pointer counts as empty text, which gives the value 0 for an integer but throws for a
// name or an array.
void PdfDirectObj::AssignText(int kind, const char* text) {
    Assign(kind, text ? std::string_view(text) : std::string_view());
}

// The range check needs kNull to be the lowest kind and kKeyword the highest. The text must not
// view this object's own text_, because Clear() runs before it is copied. Anything after the first
// value is ignored.
void PdfDirectObj::Assign(int kind, std::string_view text) {
    if (kind < kNull || kind > kKeyword) throw V5R_EXCEPTION("PdfDirectObj::Assign()");
    Clear();
    std::istringstream in{std::string(text)};
    SkipWhiteSpace(in);
    switch (kind) {
        case kNull:
            ReadNull(in);
            break;
        case kName:
            ReadName(in);
            break;
        case kBoolean:
            ReadBoolean(in);
            break;
        case kInteger:
        case kReal:
            ReadNumber(in);
            break;
        case kString:
            ReadString(in);
            break;
        case kHexString:
            ReadHexString(in);
            break;
        case kArray:
            ReadArrayAt(in, 0);
            break;
        case kDict:
        case kStream:
            ReadDictAt(in, 0);
            break;
        case kRef:
            ReadRef(in);
            break;
        case kKeyword:
            ReadKeyword(in);
            break;
    }
    // Text that is no number reads as an integer with empty text (value 0), so only a real
    // asked for and not given fails.
    bool mustMatch =
        kind == kInteger || kind == kReal || kind == kDict || kind == kStream || kind == kKeyword;
    // An integer given as "1.5" fails as well, because the point makes it a real. So does a kDict
    // whose text carries a stream, or a keyword spelled "true".
    if (mustMatch && kind_ != kind) throw V5R_EXCEPTION("PdfDirectObj::Assign()");
}

// Returns the token as text and leaves the object unchanged. Unlike ReadNumber it accepts a
// leading plus, and a second point ends the token instead of throwing: "1.2.3" gives "1.2" and
// leaves ".3". If no number follows, the result is empty and just white space has been consumed,
// so a looping caller must check for that.
std::string PdfDirectObj::ReadNumberFast(std::istream& in) {
    std::string token;
    SkipWhiteSpace(in);
    if (PeekByte(in) == '-' || PeekByte(in) == '+') token.push_back(static_cast<char>(GetByte(in)));
    bool point = false;
    while (token.size() < kMaxNumberLength) {
        int c = PeekByte(in);
        if (c == kEof) break;
        if (c == '.' && !point) {
            point = true;
        } else if (!IsDigit(c)) {
            // One separating space is consumed with the number; any other terminator stays for the
            // caller.
            if (c == ' ') GetByte(in);
            break;
        }
        token.push_back(static_cast<char>(GetByte(in)));
    }
    return token;
}
