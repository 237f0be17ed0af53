#include "pdf/content/PdfToUnicodeMap.h"

#include <algorithm>
#include <optional>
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
    first_.clear();
    texts_.clear();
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
    if (first.empty()) return;
    for (std::uint32_t k = 0; k < count && offered_ < kMaxEntries; ++k) {
        std::u16string text = Advance(first, k);
        if (text.empty()) return;
        Enter(low + k, std::move(text));
    }
}

void PdfToUnicodeMap::Enter(std::uint32_t code, std::u16string text) {
    if (text.empty() || offered_ >= kMaxEntries) return;
    ++offered_;
    if (!first_.emplace(code, text[0]).second) return;
    if (text.size() > 1) texts_.emplace(code, std::move(text));
}

bool PdfToUnicodeMap::FirstUnit(std::uint32_t code, char16_t& unit) const {
    auto it = first_.find(code);
    if (it == first_.end()) return false;
    unit = it->second;
    return true;
}

std::u16string PdfToUnicodeMap::Text(std::uint32_t code) const {
    auto text = texts_.find(code);
    if (text != texts_.end()) return text->second;
    auto unit = first_.find(code);
    return unit == first_.end() ? std::u16string() : std::u16string(1, unit->second);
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
