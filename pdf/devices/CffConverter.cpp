/*
 * Rewrites a CFF font program as a Type 1 font in PFB form, with binary segment headers around the
 * text and the encrypted part. The constructor settles glyph names and the font matrix, which the
 * encoding and the charstrings later share. Convert then writes the clear text, the eexec part
 * with Private and CharStrings, and the trailer, all appended to one output buffer through Write.
 * The order of the calls is fixed: the eexec key runs on from byte to byte, and EndSegment fills
 * in the length of the segment begun last.
 */
#include "pdf/devices/CffConverter.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <set>

#include "pdf/devices/CffTables.h"
#include "pdf/devices/Type2CharStringConverter.h"
#include "support/core/FontEncoding.h"
#include "support/core/V5R_Exception.h"

namespace {

// FreeType, like other Type 1 readers, takes encoding arrays of at most 256 codes.
constexpr int kEncodingSize = 256;

// Puts a backslash before parentheses and backslashes, so a text such as "a)b" cannot end the
// PostScript string early; it becomes "a\)b".
std::string Escaped(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '(' || c == ')' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// A name that reads back as one PostScript name token.
std::string Token(std::string_view text) {
    std::string token;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        const bool delimiter = std::string_view("()<>[]{}/%").find(c) != std::string_view::npos;
        // Replaces each unfit byte by one underscore, so "A B/C" becomes "A_B_C". Different names
        // can turn out equal; the constructor tells such glyph names apart.
        token += u > 32 && u < 127 && !delimiter ? c : '_';
    }
    return token;
}

// Formats twice, first to measure and then to write. Measuring uses up an argument list, so it
// works on a copy. The extra character makes room for the closing zero and is removed again; a
// formatting error gives an empty text.
std::string Formatted(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(static_cast<std::size_t>(std::max(size, 0)) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.pop_back();
    return text;
}

}  // namespace

// Failures are thrown, and the result is 1 otherwise. The output is assigned only after the whole
// conversion, so it keeps its old content when that throws. The program bytes must stay in place
// during the call, as the converter is given a view of them.
int ConvertCffToType1(const v5r::FontEncoding& encoding, const std::uint8_t* program,
                      std::size_t length, std::vector<std::uint8_t>& out,
                      std::array<double, 6>* matrix) {
    if (!program) throw V5R_EXCEPTION("CffConverter: damaged font program: no bytes");
    CffConverter converter(encoding, std::span<const std::uint8_t>(program, length));
    out = converter.Convert();
    if (matrix) *matrix = converter.Matrix();
    return 1;
}

CffConverter::CffConverter(const v5r::FontEncoding& encoding, std::span<const std::uint8_t> program,
                           bool cidFont)
    : encoding_(encoding), program_(program), byCid_(cidFont || program_.CidKeyed()) {
    std::set<std::string> taken;
    for (std::size_t glyph = 0; glyph < program_.CharStrings().size(); ++glyph) {
        std::string name = GlyphName(glyph);
        // A repeated name gets its glyph index appended, as in "A#7" for glyph 7, because a second
        // entry of the same name in the CharStrings dictionary would replace the first.
        if (!taken.insert(name).second) name += "#" + std::to_string(glyph);
        taken.insert(name);
        names_.push_back(std::move(name));
    }
    // Operators of two bytes, 12 and n, are looked up as 1200 + n, so this is FontMatrix. With a
    // count other than six operands the matrix keeps its initial value.
    const auto* topMatrix = CffProgram::Find(program_.Top(), 1207);
    if (topMatrix && topMatrix->size() == 6) {
        for (std::size_t k = 0; k < 6; ++k) matrix_[k] = (*topMatrix)[k].value;
    }
    // A CID-keyed program's glyphs go through their font dictionary's matrix, then the top
    // one when it has its own; the first dictionary's stands for all.
    const auto& sub = program_.FirstFontDict().fontMatrix;
    if (program_.CidKeyed() && sub.size() == 6) {
        const std::array<double, 6> top =
            topMatrix && topMatrix->size() == 6 ? matrix_ : std::array<double, 6>{1, 0, 0, 1, 0, 0};
        const auto m = [&sub](std::size_t k) { return sub[k].value; };
        // The product applies the font dictionary's matrix first. With scale 0.5 and x offset 10
        // there and scale 0.001 in the top one, the scale is 0.0005 and the offset 10 * 0.001 =
        // 0.01.
        matrix_ = {m(0) * top[0] + m(1) * top[2], m(0) * top[1] + m(1) * top[3],
                   m(2) * top[0] + m(3) * top[2], m(2) * top[1] + m(3) * top[3],
                   m(4) * top[0] + m(5) * top[2] + top[4], m(4) * top[1] + m(5) * top[3] + top[5]};
    }
}

// A program without CID keys has no CIDs of its own, so the glyph index serves as the CID.
std::uint32_t CffConverter::Cid(std::size_t glyph) const {
    return program_.CidKeyed() ? program_.GlyphKey(glyph) : static_cast<std::uint32_t>(glyph);
}

// Glyph 0 is named .notdef in every font, since the encoding fills unused codes with that name.
// The index stands in when the program has an empty name for the glyph.
std::string CffConverter::GlyphName(std::size_t glyph) const {
    if (glyph == 0) return ".notdef";
    if (byCid_) return "cid" + std::to_string(Cid(glyph));
    const std::string name = Token(program_.String(program_.GlyphKey(glyph)));
    return name.empty() ? "g" + std::to_string(glyph) : name;
}

// Serves one conversion per object, because the finished buffer is moved out at the end.
std::vector<std::uint8_t> CffConverter::Convert() {
    WriteClearText();
    BeginSegment(2);
    eexecKey_ = 55665;
    // A Type 1 reader discards the first four decrypted bytes. The first zero is encrypted as
    // 55665 >> 8 = 217, which is no hexadecimal digit, so the reader takes the data for binary.
    EexecWrite(std::string_view("\0\0\0\0", 4));
    EexecWrite("userdict /RD {string currentfile exch readstring pop} executeonly put\n");
    EexecWrite("userdict /ND {noaccess def} executeonly put\n");
    EexecWrite("userdict /NP {noaccess put} executeonly put\n");
    // Works on a copy of the font dictionary left on the stack by the clear text; WriteCharStrings
    // stores the finished Private dictionary in it.
    EexecWrite("dup /Private 32 dict dup begin\n");
    EexecWrite("/MinFeature {16 16} def\n");
    EexecWrite("/password 5839 def\n");
    WritePrivate();
    WriteCharStrings();
    EndSegment();
    WriteTrailer();
    return std::move(out_);
}

std::string CffConverter::TopString(int op) const {
    const auto* values = CffProgram::Find(program_.Top(), op);
    // The operand is a string number. Written this way round, the test turns away negative values
    // and NaN before the cast to an unsigned type.
    if (!values || values->empty() || !(values->front().value >= 0)) return {};
    return program_.String(static_cast<std::uint32_t>(values->front().value));
}

// A CFF dictionary leaves out operators that have their default value, so callers pass that
// default, such as -100 for the underline position.
double CffConverter::TopNumber(int op, double fallback) const {
    const auto* values = CffProgram::Find(program_.Top(), op);
    return values && !values->empty() ? values->front().value : fallback;
}

void CffConverter::WriteClearText() {
    BeginSegment(1);
    const std::string name = Token(program_.Name());
    const std::string version = TopString(0);
    Writef("%%!FontType1-1.0: %s", name.c_str());
    if (!version.empty()) Writef(" %s", Token(version).c_str());
    Write("\n11 dict begin\n");
    WriteFontInfo();
    Writef("/FontName /%s def\n", name.c_str());
    Writef("/PaintType %d def\n", static_cast<int>(TopNumber(1205, 0)));
    Write("/FontType 1 def\n");
    Writef("/FontMatrix [%g %g %g %g %g %g] readonly def\n", matrix_[0], matrix_[1], matrix_[2],
           matrix_[3], matrix_[4], matrix_[5]);
    // The box stays all zeros unless the program gives exactly four operands.
    double box[4] = {};
    if (const auto* values = CffProgram::Find(program_.Top(), 5); values && values->size() == 4) {
        for (std::size_t k = 0; k < 4; ++k) box[k] = (*values)[k].value;
    }
    Writef("/FontBBox [%g %g %g %g] readonly def\n", box[0], box[1], box[2], box[3]);
    if (const int id = static_cast<int>(TopNumber(13, 0)); id != 0) Writef("/UniqueID %d def\n", id);
    WriteEncoding();
    // The first words finish the /Encoding entry, whose array WriteEncoding leaves on the stack.
    // The font dictionary then stays there for the eexec part, which has to follow directly.
    Write("readonly def\ncurrentdict end\ncurrentfile eexec\n");
    EndSegment();
}

void CffConverter::WriteFontInfo() {
    Write("/FontInfo 10 dict dup begin\n");
    // These three are left out when empty, while the names below are written even as empty
    // strings.
    const std::pair<int, const char*> optional[] = {{0, "version"}, {1, "Notice"}, {1200, "Copyright"}};
    for (const auto& [op, key] : optional) {
        const std::string text = TopString(op);
        if (!text.empty()) Writef("/%s (%s) readonly def\n", key, Escaped(text).c_str());
    }
    const std::pair<int, const char*> named[] = {{2, "FullName"}, {3, "FamilyName"}, {4, "Weight"}};
    for (const auto& [op, key] : named) Writef("/%s (%s) readonly def\n", key, Escaped(TopString(op)).c_str());
    Writef("/isFixedPitch %s def\n", TopNumber(1201, 0) != 0 ? "true" : "false");
    Writef("/ItalicAngle %g def\n", TopNumber(1202, 0));
    Writef("/UnderlinePosition %g def\n", TopNumber(1203, -100));
    Writef("/UnderlineThickness %g def\n", TopNumber(1204, 50));
    Write("end readonly def\n");
}

// Gives the codes at which the program itself places the glyph. Without an encoding of its own,
// the glyph name is looked up in StandardEncoding and gives at most one code, or none when the
// name is not there.
std::vector<int> CffConverter::BuiltInCodes(std::size_t glyph) const {
    if (program_.HasOwnEncoding()) {
        const std::vector<std::uint8_t>& codes = program_.EncodedCodes(glyph);
        return {codes.begin(), codes.end()};
    }
    const auto& table = cff_tables::kStandardEncoding;
    // The search starts at the second entry, so code 0 is not given out here.
    const auto found = std::find(table.begin() + 1, table.end(), names_[glyph]);
    if (found == table.end()) return {};
    return {static_cast<int>(found - table.begin())};
}

std::map<int, std::string> CffConverter::CodeNames() const {
    std::map<int, std::string> codes;
    if (byCid_) {
        for (std::size_t glyph = 0; glyph < names_.size(); ++glyph) {
            // Limiting the CID to 256 before the cast keeps a large one from turning negative: CID
            // 70000 becomes 256 and is skipped. Code 0 is left to glyph 0 even if another glyph
            // has CID 0.
            const auto code = static_cast<int>(std::min<std::uint32_t>(Cid(glyph), kEncodingSize));
            if (code < kEncodingSize && (glyph == 0 || code != 0)) codes[code] = names_[glyph];
        }
        return codes;
    }
    // The program's own encoding is the base; a code it gives two glyphs keeps the first.
    for (std::size_t glyph = 1; glyph < names_.size(); ++glyph) {
        for (const int code : BuiltInCodes(glyph)) codes.emplace(code, names_[glyph]);
    }
    // A code the font's encoding names draws the program's glyph of that name.
    const std::set<std::string_view> programNames(names_.begin(), names_.end());
    for (int code = 0; code < kEncodingSize; ++code) {
        const std::string name = encoding_.GlyphName(static_cast<std::uint16_t>(code));
        // Names from the font's encoding start with a slash and those of the program do not, so
        // "/A" is looked up as "A". A name the program lacks leaves the built-in choice in place.
        if (name.size() > 1 && programNames.count(std::string_view(name).substr(1)))
            codes[code] = name.substr(1);
    }
    return codes;
}

void CffConverter::WriteEncoding() {
    Writef("/Encoding %d array\n", kEncodingSize);
    // Fills the array with .notdef first, so only codes that have a glyph need a line of their
    // own.
    Writef("0 1 %d {1 index exch /.notdef put} for\n", kEncodingSize - 1);
    for (const auto& [code, name] : CodeNames()) Writef("dup %d /%s put\n", code, name.c_str());
}

// Operands are stored as differences from the one before, and Type 1 wants the values themselves,
// hence the running sum: -15 15 700 10 is written as [-15 0 700 710]. With integers set, each
// difference loses its fraction before it is added.
void CffConverter::WriteDeltaArray(const char* name,
                                   const std::vector<CffProgram::Operand>& operands,
                                   bool integers) {
    EexecWritef("/%s [", name);
    double sum = 0;
    for (std::size_t k = 0; k < operands.size(); ++k) {
        sum += integers ? std::trunc(operands[k].value) : operands[k].value;
        EexecWritef(k == 0 ? "%g" : " %g", sum);
    }
    EexecWrite("] def\n");
}

// Copies the hint values of the first font dictionary, which in a CID-keyed program stands for all
// of them. An operator without a case writes nothing.
void CffConverter::WritePrivate() {
    bool blues = false;
    for (const auto& [op, operands] : program_.FirstFontDict().privateDict) {
        const double first = operands.empty() ? 0 : operands.front().value;
        // Clamped first, because casting a double outside the range of int is undefined.
        const int whole = static_cast<int>(std::clamp(first, -1e9, 1e9));
        switch (op) {
            case 6: WriteDeltaArray("BlueValues", operands, true); blues = true; break;
            case 7: WriteDeltaArray("OtherBlues", operands, true); break;
            case 8: WriteDeltaArray("FamilyBlues", operands, true); break;
            case 9: WriteDeltaArray("FamilyOtherBlues", operands, true); break;
            case 10: EexecWritef("/StdHW [%g] def\n", first); break;
            case 11: EexecWritef("/StdVW [%g] def\n", first); break;
            case 1209: EexecWritef("/BlueScale %g def\n", first); break;
            case 1210: EexecWritef("/BlueShift %d def\n", whole); break;
            case 1211: EexecWritef("/BlueFuzz %d def\n", whole); break;
            case 1212: WriteDeltaArray("StemSnapH", operands, false); break;
            case 1213: WriteDeltaArray("StemSnapV", operands, false); break;
            case 1214: EexecWritef("/ForceBold %s def\n", first != 0 ? "true" : "false"); break;
            case 1215: EexecWritef("/ForceBoldThreshold %g def\n", first); break;
            case 1217: EexecWritef("/LanguageGroup %d def\n", whole); break;
            case 1218: EexecWritef("/ExpansionFactor %g def\n", first); break;
            default: break;
        }
    }
    // Type 1 requires BlueValues in Private, so an empty array is written when the program has
    // none.
    if (!blues) EexecWrite("/BlueValues [] def\n");
    // Subroutine calls are inlined into the charstrings, so only the four standard
    // subroutines of flex and hint replacement are written, as charstrings.
    static constexpr std::string_view kStandardSubrs[] = {
        std::string_view("\x8e\x8b\x0c\x10\x0c\x11\x0c\x11\x0c\x21\x0b", 11),  // 3 0 callothersubr pop pop setcurrentpoint return
        std::string_view("\x8b\x8c\x0c\x10\x0b", 5),  // 0 1 callothersubr return
        std::string_view("\x8b\x8d\x0c\x10\x0b", 5),  // 0 2 callothersubr return
        std::string_view("\x0b", 1),                     // return
    };
    EexecWrite("/Subrs 4 array\n");
    for (std::size_t k = 0; k < 4; ++k) {
        // Four bytes lead each charstring and are skipped by the reader after decryption. They
        // count in the length, so the last subroutine, a single return, is written as "dup 3 5 RD
        // ".
        const std::string plain = std::string(4, '\0') + std::string(kStandardSubrs[k]);
        // RD reads its bytes from right after one space, so neither the count nor that space may
        // change.
        EexecWritef("dup %zu %zu RD ", k, plain.size());
        EexecWriteCharString(plain);
        EexecWrite(" NP\n");
    }
    EexecWrite("ND\n");
}

void CffConverter::WriteCharStrings() {
    const auto& charStrings = program_.CharStrings();
    // The stack holds the font dictionary twice, then /Private and its dictionary, so "2 index"
    // reaches the font dictionary.
    EexecWritef("2 index /CharStrings %zu dict dup begin\n", charStrings.size());
    for (std::size_t glyph = 0; glyph < charStrings.size(); ++glyph) {
        // Converted before its header is written, as the header states the length.
        const std::string plain = ConvertGlyph(glyph);
        EexecWritef("/%s %zu RD ", names_[glyph].c_str(), plain.size());
        EexecWriteCharString(plain);
        EexecWrite(" ND\n");
    }
    // The two ends close CharStrings and Private; the two puts then store them in the font
    // dictionary in that order, which leaves one copy of it for definefont.
    EexecWrite("end\nend\nreadonly put\nnoaccess put\n");
    EexecWrite("dup /FontName get exch definefont pop\nmark currentfile closefile\n");
}

// Each glyph uses its own font dictionary, since in a CID-keyed program the local subroutines can
// differ between glyphs.
std::string CffConverter::ConvertGlyph(std::size_t glyph) const {
    const CffProgram::FontDict& fontDict = program_.FontDictOf(glyph);
    try {
        return Type2CharStringConverter(program_.GlobalSubrs(), fontDict)
            .Convert(program_.CharStrings()[glyph]);
    } catch (const V5R_EXCEPTION&) {
        // A damaged glyph is left empty, so that the font's other glyphs are still drawn
        // with it.
        return Type2CharStringConverter(program_.GlobalSubrs(), fontDict).Convert({});
    }
}

void CffConverter::WriteTrailer() {
    BeginSegment(1);
    // Eight lines of 64 make the 512 zeros that end a Type 1 font. The cleartomark after them
    // removes the mark set at the end of the eexec part.
    for (int line = 0; line < 8; ++line) Write(std::string(64, '0') + "\n");
    Write("cleartomark\n");
    EndSegment();
    // The end marker of a PFB file has no length field, so it is written without BeginSegment.
    Write("\x80\x03");
}

void CffConverter::Write(std::string_view text) {
    // Everything that lengthens the output passes here, so its size stays within the limit and the
    // subtraction cannot wrap. The test comes before the insertion, and a text that is too long
    // adds nothing.
    if (text.size() > kMaxOutput - out_.size()) {
        throw V5R_EXCEPTION("CffConverter: the converted font exceeds " +
                            std::to_string(kMaxOutput) + " bytes");
    }
    out_.insert(out_.end(), text.begin(), text.end());
}

void CffConverter::Writef(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = Formatted(format, args);
    va_end(args);
    Write(text);
}

// Type 1 marks text and type 2 binary data. The four zero bytes hold the place of the length,
// which is unknown until EndSegment. Only one start is remembered, so segments cannot be nested.
void CffConverter::BeginSegment(int type) {
    Write(std::string_view("\x80", 1));
    Write(std::string(1, static_cast<char>(type)));
    Write(std::string_view("\0\0\0\0", 4));
    segmentStart_ = out_.size();
}

void CffConverter::EndSegment() {
    const std::size_t length = out_.size() - segmentStart_;
    // The length goes in with its lowest byte first and without the header: 300 bytes give 44, 1,
    // 0, 0.
    for (int k = 0; k < 4; ++k) out_[segmentStart_ - 4 + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(length >> (8 * k));
}

// Each byte is combined with the high half of the key, and the encrypted byte feeds the next key.
// The key carries over between calls, so all text of the eexec part must pass here once and in
// order.
void CffConverter::EexecWrite(std::string_view text) {
    std::string cipher(text.size(), '\0');
    for (std::size_t k = 0; k < text.size(); ++k) {
        const auto c = static_cast<std::uint8_t>(static_cast<std::uint8_t>(text[k]) ^ (eexecKey_ >> 8));
        eexecKey_ = static_cast<std::uint16_t>((c + eexecKey_) * 52845u + 22719u);
        cipher[k] = static_cast<char>(c);
    }
    Write(cipher);
}

void CffConverter::EexecWritef(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = Formatted(format, args);
    va_end(args);
    EexecWrite(text);
}

// The key starts afresh for each charstring, so a reader can decrypt any one alone. The result is
// encrypted again by EexecWrite. No leading bytes are added here, so the text has to bring them.
void CffConverter::EexecWriteCharString(std::string_view plain) {
    std::uint16_t key = 4330;
    std::string cipher(plain.size(), '\0');
    for (std::size_t k = 0; k < plain.size(); ++k) {
        const auto c = static_cast<std::uint8_t>(static_cast<std::uint8_t>(plain[k]) ^ (key >> 8));
        key = static_cast<std::uint16_t>((c + key) * 52845u + 22719u);
        cipher[k] = static_cast<char>(c);
    }
    EexecWrite(cipher);
}
