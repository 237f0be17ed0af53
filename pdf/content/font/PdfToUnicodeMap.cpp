#include "pdf/content/font/PdfToUnicodeMap.h"

#include <algorithm>
#include <optional>
#include <set>
#include <sstream>

#include "pdf/document/PdfDirectObj.h"
#include "support/core/V5R_Exception.h"

namespace {

// The bytes of a hex or literal string; nothing for other values.
std::optional<std::string> BytesOf(PdfDirectObj& object) {
    if (object.GetKind() == PdfDirectObj::kHexString) {
        const std::string* bytes = object.GetHexString();
        return bytes ? *bytes : std::string();
    }
    if (object.GetKind() == PdfDirectObj::kString) return object.GetText();
    return std::nullopt;
}

// A source code: the big-endian value of one to four bytes.
std::optional<std::uint32_t> SourceCode(PdfDirectObj& object) {
    std::optional<std::string> bytes = BytesOf(object);
    if (!bytes || bytes->empty() || bytes->size() > 4) return std::nullopt;
    std::uint32_t code = 0;
    for (unsigned char byte : *bytes) code = code << 8 | byte;
    return code;
}

// A destination as UTF-16 units: big-endian byte pairs, a trailing odd byte a unit of its own.
std::u16string UnitsOf(PdfDirectObj& object) {
    std::optional<std::string> bytes = BytesOf(object);
    std::u16string units;
    if (!bytes) return units;
    for (std::size_t i = 0; i < bytes->size(); i += 2) {
        auto high = static_cast<unsigned char>((*bytes)[i]);
        if (i + 1 == bytes->size()) {
            units.push_back(high);
            break;
        }
        units.push_back(
            static_cast<char16_t>(high << 8 | static_cast<unsigned char>((*bytes)[i + 1])));
    }
    return units;
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The text with its last character raised by step: a surrogate pair counts as one character.
// Empty when the character would leave the range of Unicode (or of one unit).
std::u16string Advance(std::u16string text, std::uint32_t step) {
    std::size_t n = text.size();
    if (n >= 2 && IsHighSurrogate(text[n - 2]) && IsLowSurrogate(text[n - 1])) {
        std::uint32_t scalar = 0x10000 + ((text[n - 2] - 0xD800u) << 10) + (text[n - 1] - 0xDC00u);
        scalar += step;
        if (scalar > 0x10FFFF) return {};
        text[n - 2] = static_cast<char16_t>(0xD800 + ((scalar - 0x10000) >> 10));
        text[n - 1] = static_cast<char16_t>(0xDC00 + ((scalar - 0x10000) & 0x3FF));
        return text;
    }
    std::uint32_t last = text[n - 1] + step;
    if (last > 0xFFFF) return {};
    text[n - 1] = static_cast<char16_t>(last);
    return text;
}

// How many characters from the text's last one on stay inside Unicode (or one unit) as it is
// raised: the most codes a range that counts up from the text can hold.
std::uint64_t Headroom(const std::u16string& text) {
    const std::size_t n = text.size();
    if (n >= 2 && IsHighSurrogate(text[n - 2]) && IsLowSurrogate(text[n - 1])) {
        const std::uint32_t scalar =
            0x10000 + ((text[n - 2] - 0xD800u) << 10) + (text[n - 1] - 0xDC00u);
        return 0x10FFFFu - scalar + 1;
    }
    return 0xFFFFu - text[n - 1] + 1;
}

// Reads the next value; false at the end of the text. A value the reader cannot make sense of
// is passed over a byte at a time.
bool ReadValue(std::istream& in, PdfDirectObj& value) {
    while (true) {
        try {
            value.Read(in);
            return !(value.GetKind() == PdfDirectObj::kNull &&
                     in.peek() == std::char_traits<char>::eof());
        } catch (const V5R_EXCEPTION&) {
            in.clear();
            if (in.get() == std::char_traits<char>::eof()) return false;
        }
    }
}

bool IsBlockStart(std::string_view keyword) {
    return keyword == "begincodespacerange" || keyword == "beginbfchar" ||
           keyword == "beginbfrange";
}

}  // namespace

void PdfToUnicodeMap::Clear() {
    runs_.clear();
    stretches_.clear();
    size_ = 0;
    codeSpaces_.clear();
    offered_ = 0;
}

void PdfToUnicodeMap::Read(std::string_view cmap) {
    std::istringstream in{std::string(cmap)};
    std::string block;  // the keyword that opened the block being read, if any
    Operands operands;
    while (true) {
        auto value = std::make_unique<PdfDirectObj>();
        if (!ReadValue(in, *value)) break;
        if (value->GetKind() != PdfDirectObj::kKeyword) {
            if (!block.empty()) operands.push_back(std::move(value));
            continue;
        }
        // Any keyword ends a block, whether its own end keyword or one that shows the end is
        // missing.
        if (!block.empty()) ReadBlock(block, operands);
        operands.clear();
        block = IsBlockStart(value->GetText()) ? value->GetText() : std::string();
    }
    if (!block.empty()) ReadBlock(block, operands);
    Index();
}

void PdfToUnicodeMap::ReadBlock(std::string_view keyword, Operands& operands) {
    if (keyword == "begincodespacerange") return ReadCodeSpaces(operands);
    if (keyword == "beginbfchar") return ReadChars(operands);
    ReadRanges(operands);
}

void PdfToUnicodeMap::ReadCodeSpaces(Operands& operands) {
    for (std::size_t i = 0; i + 1 < operands.size(); i += 2) {
        std::optional<std::string> low = BytesOf(*operands[i]);
        std::optional<std::string> high = BytesOf(*operands[i + 1]);
        if (!low || !high || low->empty() || low->size() > 4 || low->size() != high->size()) {
            continue;
        }
        codeSpaces_.push_back({*low, *high});
    }
}

void PdfToUnicodeMap::ReadChars(Operands& operands) {
    for (std::size_t i = 0; i + 1 < operands.size(); i += 2) {
        std::optional<std::uint32_t> code = SourceCode(*operands[i]);
        if (code) Enter(*code, UnitsOf(*operands[i + 1]));
    }
}

void PdfToUnicodeMap::ReadRanges(Operands& operands) {
    for (std::size_t i = 0; i + 2 < operands.size(); i += 3) {
        std::optional<std::uint32_t> low = SourceCode(*operands[i]);
        std::optional<std::uint32_t> high = SourceCode(*operands[i + 1]);
        if (low && high && *low <= *high) EnterRange(*low, *high, *operands[i + 2]);
    }
}

void PdfToUnicodeMap::EnterRange(std::uint32_t low, std::uint32_t high, PdfDirectObj& destination) {
    std::uint32_t count = std::min(high - low, kMaxRange - 1) + 1;
    PdfDirectObj* start = &destination;
    if (destination.GetKind() == PdfDirectObj::kArray) {
        const PdfDirectObj::Elements& elements = destination.GetElements();
        if (elements.size() != 1) {
            // One text per code, for as many codes as both the range and the array hold.
            std::size_t n = std::min<std::size_t>(count, elements.size());
            for (std::size_t k = 0; k < n; ++k) {
                if (elements[k]) Enter(low + static_cast<std::uint32_t>(k), UnitsOf(*elements[k]));
            }
            return;
        }
        // An array of one text counts up from it like a plain destination.
        if (!elements[0]) return;
        start = elements[0].get();
    }
    std::u16string first = UnitsOf(*start);
    if (first.empty() || offered_ >= kMaxEntries) return;
    const std::uint64_t codes =
        std::min<std::uint64_t>({count, kMaxEntries - offered_, Headroom(first)});
    offered_ += codes;
    runs_.push_back({low, static_cast<std::uint32_t>(codes), std::move(first)});
}

void PdfToUnicodeMap::Enter(std::uint32_t code, std::u16string text) {
    if (text.empty() || offered_ >= kMaxEntries) return;
    ++offered_;
    runs_.push_back({code, 1, std::move(text)});
}

// A sweep over the runs' ends in code order, keeping the runs that hold the codes between two
// ends: the earliest of them owns those codes.
void PdfToUnicodeMap::Index() {
    struct End {
        std::uint64_t at;
        std::uint32_t run;
        bool opens;
    };
    std::vector<End> ends;
    ends.reserve(2 * runs_.size());
    for (std::uint32_t i = 0; i < runs_.size(); ++i) {
        ends.push_back({runs_[i].low, i, true});
        ends.push_back({std::uint64_t{runs_[i].low} + runs_[i].count, i, false});
    }
    std::sort(ends.begin(), ends.end(), [](const End& a, const End& b) { return a.at < b.at; });
    stretches_.clear();
    size_ = 0;
    std::set<std::uint32_t> open;
    for (std::size_t i = 0; i < ends.size();) {
        const std::uint64_t at = ends[i].at;
        for (; i < ends.size() && ends[i].at == at; ++i) {
            if (ends[i].opens) {
                open.insert(ends[i].run);
            } else {
                open.erase(ends[i].run);
            }
        }
        if (open.empty() || i == ends.size()) continue;
        const auto low = static_cast<std::uint32_t>(at);
        const auto high = static_cast<std::uint32_t>(ends[i].at - 1);
        const std::uint32_t run = *open.begin();
        size_ += high - low + 1u;
        Stretch* last = stretches_.empty() ? nullptr : &stretches_.back();
        if (last && last->run == run && last->high + 1u == low) {
            last->high = high;
        } else {
            stretches_.push_back({low, high, run});
        }
    }
}

const PdfToUnicodeMap::Stretch* PdfToUnicodeMap::Find(std::uint32_t code) const {
    auto after = std::upper_bound(stretches_.begin(), stretches_.end(), code,
                                  [](std::uint32_t c, const Stretch& s) { return c < s.low; });
    if (after == stretches_.begin()) return nullptr;
    const Stretch& stretch = *(after - 1);
    return code <= stretch.high ? &stretch : nullptr;
}

bool PdfToUnicodeMap::FirstUnit(std::uint32_t code, char16_t& unit) const {
    const Stretch* stretch = Find(code);
    if (!stretch) return false;
    const Run& run = runs_[stretch->run];
    const std::uint32_t step = code - run.low;
    // Only a text whose last character is its first one changes its first unit as it rises.
    if (run.text.size() == 1 ||
        (run.text.size() == 2 && IsHighSurrogate(run.text[0]) && IsLowSurrogate(run.text[1]))) {
        unit = Advance(run.text, step)[0];
    } else {
        unit = run.text[0];
    }
    return true;
}

std::u16string PdfToUnicodeMap::Text(std::uint32_t code) const {
    const Stretch* stretch = Find(code);
    if (!stretch) return {};
    const Run& run = runs_[stretch->run];
    return Advance(run.text, code - run.low);
}

std::vector<std::uint32_t> PdfToUnicodeMap::Codes() const {
    std::vector<std::uint32_t> codes;
    codes.reserve(size_);
    for (const Stretch& stretch : stretches_) {
        for (std::uint64_t code = stretch.low; code <= stretch.high; ++code)
            codes.push_back(static_cast<std::uint32_t>(code));
    }
    return codes;
}

std::size_t PdfToUnicodeMap::CodeLength(std::string_view bytes) const {
    if (codeSpaces_.empty() || bytes.empty()) return 0;
    std::size_t shortest = 4;
    for (const CodeSpace& space : codeSpaces_) {
        std::size_t n = space.low.size();
        shortest = std::min(shortest, n);
        if (n > bytes.size()) continue;
        bool inside = true;
        for (std::size_t i = 0; i < n && inside; ++i) {
            auto byte = static_cast<unsigned char>(bytes[i]);
            inside = byte >= static_cast<unsigned char>(space.low[i]) &&
                     byte <= static_cast<unsigned char>(space.high[i]);
        }
        if (inside) return n;
    }
    return shortest;
}
