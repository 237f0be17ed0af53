/*
 * Parses a compact font program held in memory into dictionaries, strings, charstrings and glyph
 * numbering. The constructor walks the four leading INDEXes one after another, the offset moving
 * on past each, then follows offsets found in the Top DICT. The charstrings come first among these
 * because their count sizes the charset, encoding and FDSelect tables; font dictionaries must be
 * read before the FDSelect, and the charset before the encoding. INDEX entries are views into the
 * caller's bytes, not copies, so those bytes must outlive the object.
 */
#include "pdf/devices/CffProgram.h"

#include <algorithm>
#include <cstdlib>

#include "pdf/devices/CffTables.h"
#include "support/core/V5R_Exception.h"

namespace {

constexpr int kCharset = 15;
constexpr int kEncoding = 16;
constexpr int kCharStrings = 17;
constexpr int kPrivate = 18;
constexpr int kSubrs = 19;
constexpr int kDefaultWidthX = 20;
constexpr int kNominalWidthX = 21;
constexpr int kFontMatrix = 1207;
constexpr int kRos = 1230;
constexpr int kFdArray = 1236;
constexpr int kFdSelect = 1237;
constexpr std::size_t kMaxGlyphs = 65535;

[[noreturn]] void Fail(const std::string& what) {
    throw V5R_EXCEPTION("CffConverter: damaged font program: " + what);
}

// A DICT real: nibbles of digits, '.', 'E', 'E-', '-', ended by 0xF.
double ReadReal(std::span<const std::uint8_t> bytes, std::size_t& at) {
    std::string text;
    for (;;) {
        if (at >= bytes.size()) Fail("real number runs past its DICT");
        const std::uint8_t byte = bytes[at++];
        for (const int nibble : {byte >> 4, byte & 0xF}) {
            // Either half of a byte can end the number, and a low nibble after the end is ignored.
            // The bytes E2 A2 5F give the text "-2.25".
            if (nibble == 0xF || nibble == 0xD) return std::strtod(text.c_str(), nullptr);
            // Characters past 64 are dropped, but reading goes on to the end mark so that at lands
            // on the next DICT item.
            if (text.size() >= 64) continue;
            if (nibble <= 9) text += static_cast<char>('0' + nibble);
            if (nibble == 0xA) text += '.';
            if (nibble == 0xB) text += 'E';
            if (nibble == 0xC) text += "E-";
            if (nibble == 0xE) text += '-';
        }
    }
}

}  // namespace

std::uint32_t CffProgram::ReadBigEndian(std::span<const std::uint8_t> bytes, std::size_t offset,
                                        int n) {
    // The offset is compared with the size first, so the subtraction cannot wrap, as adding n to a
    // huge offset could.
    if (n < 1 || n > 4 || offset > bytes.size() || bytes.size() - offset < static_cast<std::size_t>(n)) {
        Fail("read past the end");
    }
    std::uint32_t value = 0;
    for (int i = 0; i < n; ++i) value = value << 8 | bytes[offset + static_cast<std::size_t>(i)];
    return value;
}

CffProgram::CffProgram(std::span<const std::uint8_t> bytes) : bytes_(bytes) {
    // Byte 2 of the header holds the header's own size, which is where the name INDEX starts.
    std::size_t offset = ReadBigEndian(bytes_, 2, 1);
    const Entries names = ReadIndex(offset);
    if (names.empty()) Fail("no font name");
    name_.assign(names[0].begin(), names[0].begin() + static_cast<long>(std::min<std::size_t>(names[0].size(), 255)));
    const Entries topDicts = ReadIndex(offset);
    if (topDicts.empty()) Fail("no Top DICT");
    top_ = ReadDict(topDicts[0]);
    strings_ = ReadIndex(offset);
    globalSubrs_ = ReadIndex(offset);
    std::size_t charStrings = OffsetOf(top_, kCharStrings);
    charStrings_ = ReadIndex(charStrings);
    if (charStrings_.empty() || charStrings_.size() > kMaxGlyphs) Fail("no glyphs");
    cidKeyed_ = Find(top_, kRos) != nullptr;
    if (cidKeyed_) {
        std::size_t fdArray = OffsetOf(top_, kFdArray);
        for (const auto& entry : ReadIndex(fdArray)) fontDicts_.push_back(ReadFontDict(ReadDict(entry)));
        if (fontDicts_.empty()) Fail("no font dictionaries");
        ReadFdSelect(OffsetOf(top_, kFdSelect));
    } else {
        fontDicts_.push_back(ReadFontDict(top_));
    }
    // A name-keyed program without a charset entry gets offset 0, which ReadCharset takes as the
    // first predefined charset rather than as a position.
    ReadCharset(Find(top_, kCharset) ? OffsetOf(top_, kCharset) : 0);
    // Offsets 0 and 1 stand for the predefined Standard and Expert encodings.
    if (!cidKeyed_ && Find(top_, kEncoding) && OffsetOf(top_, kEncoding) > 1)
        ReadEncoding(OffsetOf(top_, kEncoding));
}

const std::vector<CffProgram::Operand>* CffProgram::Find(const Dict& dict, int op) {
    for (auto it = dict.rbegin(); it != dict.rend(); ++it) {
        if (it->first == op) return &it->second;
    }
    return nullptr;
}

// Reads one operand as a position in the program; Private needs the position argument because it
// holds a size and then an offset. The negated comparison also turns away NaN. A value equal to
// the program size passes here, and a later read of even one byte there fails.
std::size_t CffProgram::OffsetOf(const Dict& dict, int op, std::size_t position) const {
    const auto* entry = Find(dict, op);
    if (!entry || entry->size() <= position) Fail("missing DICT entry");
    const double value = (*entry)[position].value;
    if (!(value >= 0) || value > static_cast<double>(bytes_.size())) Fail("offset out of range");
    return static_cast<std::size_t>(value);
}

// Reads a count, an offset size, count + 1 offsets and then the data, and moves offset just past
// the INDEX. An empty INDEX is its two count bytes alone. An offset size outside 1 to 4 is refused
// by ReadBigEndian.
CffProgram::Entries CffProgram::ReadIndex(std::size_t& offset) const {
    const std::uint32_t count = ReadBigEndian(bytes_, offset, 2);
    if (count == 0) {
        offset += 2;
        return {};
    }
    const int size = static_cast<int>(ReadBigEndian(bytes_, offset + 2, 1));
    const std::size_t offsets = offset + 3;
    // Stored offsets count from the byte before the data, hence the - 1. An INDEX at 4 with two
    // entries and one-byte offsets has its offsets at 7 to 9 and data at 9, so a stored offset of
    // 1 means byte 10.
    const std::size_t data = offsets + (count + 1) * static_cast<std::size_t>(size) - 1;
    Entries entries;
    entries.reserve(count);
    std::uint32_t start = ReadBigEndian(bytes_, offsets, size);
    for (std::uint32_t k = 1; k <= count; ++k) {
        const std::uint32_t end = ReadBigEndian(bytes_, offsets + k * static_cast<std::size_t>(size), size);
        if (start < 1 || end < start || data + end > bytes_.size()) Fail("INDEX offsets out of range");
        entries.push_back(bytes_.subspan(data + start, end - start));
        start = end;
    }
    offset = data + start;
    return entries;
}

// Operands come before their operator, so they gather on the stack until a byte of 21 or less
// claims them. Operands left over at the end are dropped.
CffProgram::Dict CffProgram::ReadDict(std::span<const std::uint8_t> bytes) const {
    Dict dict;
    std::vector<Operand> stack;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::uint8_t b0 = bytes[at++];
        if (b0 <= 21) {
            int op = b0;
            if (b0 == 12) {
                if (at >= bytes.size()) Fail("operator runs past its DICT");
                op = 1200 + bytes[at++];
            }
            dict.emplace_back(op, std::move(stack));
            stack.clear();
            continue;
        }
        Operand operand;
        if (b0 == 28) {
            // The cast to a signed type restores the sign: FF FF becomes -1, not 65535.
            operand.value = static_cast<std::int16_t>(ReadBigEndian(bytes, at, 2));
            at += 2;
        } else if (b0 == 29) {
            operand.value = static_cast<std::int32_t>(ReadBigEndian(bytes, at, 4));
            at += 4;
        } else if (b0 == 30) {
            operand.value = ReadReal(bytes, at);
        } else if (b0 >= 32 && b0 <= 246) {
            operand.value = b0 - 139;
        } else if (b0 >= 247 && b0 <= 254) {
            const int b1 = static_cast<int>(ReadBigEndian(bytes, at++, 1));
            // Two-byte integers carry on where the one-byte range of -107 to 107 stops: 247 0 is
            // 108, 250 255 is 1131, 251 0 is -108 and 254 255 is -1131.
            operand.value = b0 <= 250 ? (b0 - 247) * 256 + b1 + 108 : -(b0 - 251) * 256 - b1 - 108;
        }
        // Operands beyond 48 are parsed but not kept, so the bytes after them are still read in
        // step.
        if (stack.size() < 48) stack.push_back(operand);
    }
    return dict;
}

// Serves both kinds of program: a name-keyed one passes its Top DICT, a CID-keyed one each FD.
// Without a Private entry the result keeps zero widths and no local subroutines.
CffProgram::FontDict CffProgram::ReadFontDict(const Dict& dict) const {
    FontDict font;
    if (const auto* matrix = Find(dict, kFontMatrix); matrix && matrix->size() == 6) font.fontMatrix = *matrix;
    const auto* entry = Find(dict, kPrivate);
    if (!entry || entry->size() < 2) return font;
    const std::size_t size = OffsetOf(dict, kPrivate, 0);
    const std::size_t start = OffsetOf(dict, kPrivate, 1);
    // OffsetOf has already held start to the program size, so the subtraction cannot wrap.
    if (size > bytes_.size() - start) Fail("Private DICT out of range");
    font.privateDict = ReadDict(bytes_.subspan(start, size));
    for (const auto& [op, operands] : font.privateDict) {
        if (operands.empty()) continue;
        if (op == kDefaultWidthX) font.defaultWidth = operands[0].value;
        if (op == kNominalWidthX) font.nominalWidth = operands[0].value;
        if (op == kSubrs) {
            const double relative = operands[0].value;
            if (!(relative >= 0) || relative > static_cast<double>(bytes_.size() - start)) Fail("Subrs out of range");
            // The Subrs operand counts from the start of the Private DICT, not from the start of
            // the program.
            std::size_t subrs = start + static_cast<std::size_t>(relative);
            font.localSubrs = ReadIndex(subrs);
        }
    }
    return font;
}

// Glyph 0 keeps key 0 in every format, so the tables describe glyphs from 1 on. Offsets 0 to 2
// select predefined charsets for name-keyed programs only; glyphs beyond the end of such a charset
// get key 0.
void CffProgram::ReadCharset(std::size_t offset) {
    const std::size_t glyphs = charStrings_.size();
    charset_.assign(glyphs, 0);
    if (offset <= 2 && !cidKeyed_) {
        for (std::size_t g = 1; g < glyphs; ++g) {
            if (offset == 0) charset_[g] = g <= 228 ? static_cast<std::uint32_t>(g) : 0;
            if (offset == 1) charset_[g] = g < cff_tables::kExpertCharset.size() ? cff_tables::kExpertCharset[g] : 0;
            if (offset == 2) charset_[g] = g < cff_tables::kExpertSubsetCharset.size() ? cff_tables::kExpertSubsetCharset[g] : 0;
        }
        return;
    }
    const std::uint32_t format = ReadBigEndian(bytes_, offset, 1);
    std::size_t at = offset + 1;
    std::size_t g = 1;
    if (format == 0) {
        for (; g < glyphs; ++g, at += 2) charset_[g] = ReadBigEndian(bytes_, at, 2);
        return;
    }
    if (format != 1 && format != 2) Fail("unknown charset format");
    const int countSize = format == 1 ? 1 : 2;
    while (g < glyphs) {
        const std::uint32_t first = ReadBigEndian(bytes_, at, 2);
        const std::uint32_t left = ReadBigEndian(bytes_, at + 2, countSize);
        at += 2 + static_cast<std::size_t>(countSize);
        // A range covers left + 1 glyphs with consecutive keys: first 34 and left 25 number 26
        // glyphs 34 to 59. The last range is cut at the glyph count.
        for (std::uint32_t k = 0; k <= left && g < glyphs; ++k, ++g) charset_[g] = first + k;
    }
}

void CffProgram::ReadFdSelect(std::size_t offset) {
    const std::size_t glyphs = charStrings_.size();
    fdSelect_.assign(glyphs, 0);
    const std::uint32_t format = ReadBigEndian(bytes_, offset, 1);
    if (format == 0) {
        for (std::size_t g = 0; g < glyphs; ++g) fdSelect_[g] = static_cast<std::uint8_t>(ReadBigEndian(bytes_, offset + 1 + g, 1));
    } else if (format == 3) {
        const std::uint32_t ranges = ReadBigEndian(bytes_, offset + 1, 2);
        std::size_t at = offset + 3;
        for (std::uint32_t r = 0; r < ranges; ++r, at += 3) {
            const std::uint32_t first = ReadBigEndian(bytes_, at, 2);
            const std::uint32_t fd = ReadBigEndian(bytes_, at + 2, 1);
            // A range ends where the next begins, so five bytes are read but at moves by three.
            // After the last range this reads the closing glyph number.
            const std::uint32_t next = ReadBigEndian(bytes_, at + 3, 2);
            for (std::uint32_t g = first; g < next && g < glyphs; ++g) fdSelect_[g] = static_cast<std::uint8_t>(fd);
        }
    } else {
        Fail("unknown FDSelect format");
    }
    // Checking here lets FontDictOf index without a check of its own. Glyphs outside the ranges
    // keep dictionary 0.
    for (const std::uint8_t fd : fdSelect_) {
        if (fd >= fontDicts_.size()) Fail("FDSelect names a missing font dictionary");
    }
}

void CffProgram::ReadEncoding(std::size_t offset) {
    const std::size_t glyphs = charStrings_.size();
    encoding_.assign(glyphs, {});
    const std::uint32_t format = ReadBigEndian(bytes_, offset, 1);
    const std::uint32_t count = ReadBigEndian(bytes_, offset + 1, 1);
    std::size_t at = offset + 2;
    std::size_t g = 1;
    // The low seven bits give the format; the top bit says supplements follow. Codes are given out
    // from glyph 1, and those for glyphs past the last are read but dropped, which keeps at in
    // place for the supplements.
    if ((format & 0x7F) == 0) {
        for (std::uint32_t k = 0; k < count; ++k, ++g, ++at) {
            const auto code = static_cast<std::uint8_t>(ReadBigEndian(bytes_, at, 1));
            if (g < glyphs) encoding_[g].push_back(code);
        }
    } else if ((format & 0x7F) == 1) {
        for (std::uint32_t r = 0; r < count; ++r, at += 2) {
            const std::uint32_t first = ReadBigEndian(bytes_, at, 1);
            const std::uint32_t left = ReadBigEndian(bytes_, at + 1, 1);
            // The limit of 256 keeps codes from wrapping round: first 250 with left 10 gives only
            // 250 to 255.
            for (std::uint32_t k = 0; k <= left && first + k < 256; ++k, ++g) {
                if (g < glyphs) encoding_[g].push_back(static_cast<std::uint8_t>(first + k));
            }
        }
    } else {
        Fail("unknown encoding format");
    }
    if ((format & 0x80) == 0) return;
    // Supplements give further codes to glyphs named by their SIDs.
    const std::uint32_t supplements = ReadBigEndian(bytes_, at, 1);
    for (std::uint32_t k = 0; k < supplements; ++k) {
        const auto code = static_cast<std::uint8_t>(ReadBigEndian(bytes_, at + 1 + 3 * k, 1));
        const std::uint32_t sid = ReadBigEndian(bytes_, at + 2 + 3 * k, 2);
        // The search starts at glyph 1 and relies on the charset being filled. A SID the charset
        // lacks is ignored, and a glyph may collect several codes.
        const auto named = std::find(charset_.begin() + 1, charset_.end(), sid);
        if (named != charset_.end())
            encoding_[static_cast<std::size_t>(named - charset_.begin())].push_back(code);
    }
}

const CffProgram::FontDict& CffProgram::FontDictOf(std::size_t glyph) const {
    return cidKeyed_ ? fontDicts_[fdSelect_[glyph]] : fontDicts_.front();
}

std::string CffProgram::String(std::uint32_t sid) const {
    if (sid < cff_tables::kStandardStrings.size()) return std::string(cff_tables::kStandardStrings[sid]);
    // SIDs go on from the 391 standard strings into the program's own, so 400 is entry 9. One
    // beyond both gets a made-up name such as "C700" instead of failing.
    const std::size_t index = sid - cff_tables::kStandardStrings.size();
    if (index < strings_.size()) {
        const auto entry = strings_[index];
        return std::string(entry.begin(), entry.begin() + static_cast<long>(std::min<std::size_t>(entry.size(), 255)));
    }
    return "C" + std::to_string(sid);
}
