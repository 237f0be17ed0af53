// The converter's charstring rules, its Type 1 text, its encoding, and its answers to damaged
// or oversized programs.

#include "pdf/devices/CffConverter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "pdf/devices/Type2CharStringConverter.h"
#include "support/core/FontEncoding.h"
#include "support/core/V5R_Exception.h"
#include "tests/pdf/devices/CffBuilder.h"

namespace {

using namespace cff_testing;

// The clear text and the decrypted private part of a converted font.
struct Type1Parts {
    // The bytes of the first segment, unchanged.
    std::string clear;
    // The second segment after one round of decryption. Its four leading filler bytes are still in
    // front, so the tests search in it rather than compare from the start.
    std::string secret;
};

// Takes apart the first two segments of a PFB file. Each has a six-byte header: the marker 0x80, a
// type byte, which is not looked at, and the length in four bytes, low byte first.
Type1Parts Decrypt(const std::vector<std::uint8_t>& font) {
    Type1Parts parts;
    std::size_t at = 0;
    for (int segment = 0; segment < 2; ++segment) {
        EXPECT_EQ(font.at(at), 0x80);
        // The length bytes 34 12 00 00 (hex) mean 0x1234, or 4660. The top byte is widened before
        // its shift, since an int could not hold a value of 128 or more moved up by 24 bits.
        const std::size_t length = font.at(at + 2) | font.at(at + 3) << 8 | font.at(at + 4) << 16 |
                                   static_cast<std::size_t>(font.at(at + 5)) << 24;
        const auto* data = font.data() + at + 6;
        if (segment == 0) {
            parts.clear.assign(data, data + length);
        } else {
            // The eexec start key of the Type 1 format. The first byte is therefore XORed with
            // 55665 >> 8, which is 217.
            std::uint16_t key = 55665;
            for (std::size_t k = 0; k < length; ++k) {
                const std::uint8_t c = data[k];
                parts.secret += static_cast<char>(c ^ (key >> 8));
                // The next key comes from the encrypted byte, not the decrypted one, and is cut to
                // 16 bits. The unsigned factors matter: 65790 * 52845 is beyond a signed 32-bit
                // int.
                key = static_cast<std::uint16_t>((c + key) * 52845u + 22719u);
            }
        }
        at += 6 + length;
    }
    return parts;
}

// Builds the program, converts it and takes the result apart. A return value other than 1 fails
// the test but does not stop it; an exception from the conversion ends the test.
Type1Parts Convert(const CffSpec& spec, const v5r::FontEncoding& encoding) {
    const Bytes program = CffBuilder::Build(spec);
    std::vector<std::uint8_t> out;
    EXPECT_EQ(ConvertCffToType1(encoding, program.data(), program.size(), out, nullptr), 1);
    return Decrypt(out);
}

// The base program that many tests alter. Glyph 0 and B hold just an endchar, while A has a moveto
// and one line. The charset leaves out glyph 0, so a test that adds a charset entry must add a
// charstring too.
CffSpec ThreeGlyphs() {
    CffSpec spec;
    spec.charset = {34, 35};  // A, B
    spec.charStrings = {{14}, Join({Op({0, 0}, 21), Op({10, 20}, 5), {14}}), {14}};
    return spec;
}

// Puts four zero bytes before the given ones, as the charstring converter does. In the expected
// lists a byte from 32 to 246 is the number byte - 139, so 149 is 10, and 139 139 13 is "0 0
// hsbw".
Bytes Expected(std::initializer_list<int> bytes) {
    Bytes expected(4, 0);
    for (const int b : bytes) expected.push_back(static_cast<std::uint8_t>(b));
    return expected;
}

TEST(CffConverter, CharstringsBecomeTheirType1Forms) {
    CffProgram::FontDict fontDict;
    // Differs from 0 so that a width taken as relative shows: the second case gives 50 and expects
    // 150, written 247 42. The cases that give no width expect 0.
    fontDict.nominalWidth = 100;
    fontDict.localSubrs = {};
    const CffProgram::Entries none;
    struct Case {
        const char* what;
        Bytes charString;
        Bytes expected;
    };
    // How some expected bytes come about: the second stem starts at 10 + 20 + 30 = 60 and has
    // height -5, so it runs from 55 with height 5. The real 1.5 becomes 384 256 div. In the curve,
    // the fifth operand 5 is the last x step and 40 the last y step, giving 10 0 20 30 5 40
    // rrcurveto.
    const Case cases[] = {
        {"hstem pairs (10, 20), (30, -5) become hstem 10 20 and hstem 55 5",
         Join({Op({10, 20, 30, -5}, 1), {14}}), Expected({139, 139, 13, 149, 159, 1, 194, 144, 1, 14})},
        {"rmoveto with three operands takes the first as width over the nominal one",
         Join({Op({50, 10, 20}, 21), {14}}), Expected({139, 247, 42, 13, 149, 159, 21, 9, 14})},
        {"endchar with four operands is seac with side bearing 0",
         Join({Op({100, 200, 65, 194}, 14)}), Expected({139, 139, 13, 139, 239, 247, 92, 204, 247, 86, 12, 6})},
        {"a 16.16 real is written as a quotient",
         Join({{255, 0, 1, 0x80, 0}, Op({0}, 21), {14}}),
         Expected({139, 139, 13, 248, 20, 247, 148, 12, 12, 139, 21, 9, 14})},
        {"hvcurveto with a fifth operand ends on a free coordinate",
         Join({Op({0, 0}, 21), Op({10, 20, 30, 40, 5}, 31), {14}}),
         Expected({139, 139, 13, 139, 139, 21, 149, 139, 159, 169, 144, 179, 8, 9, 14})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new converter for each case, so that no operands, hints or width carry over from the
        // one before.
        Type2CharStringConverter converter(none, fontDict);
        const std::string out = converter.Convert(c.charString);
        EXPECT_EQ(Bytes(out.begin(), out.end()), c.expected);
    }
}

// 1.5 is written as 384 256 div, where 248 20 is 256 + 20 + 108 and 247 148 is 148 + 108. A value
// of 40000, beyond the 16-bit range of charstring numbers, appends nothing.
TEST(CffConverter, RealsAreWrittenAsQuotients) {
    std::string out;
    Type2CharStringConverter::AppendNumber(out, 1.5);
    EXPECT_EQ(Bytes(out.begin(), out.end()), (Bytes{248, 20, 247, 148, 12, 12}));
    // AppendNumber adds to the string, so it must be emptied before the check that nothing was
    // added.
    out.clear();
    Type2CharStringConverter::AppendNumber(out, 40000);
    EXPECT_TRUE(out.empty());
}

// With fewer than 1240 subroutines the bias is 107, so the operand -107 calls entry 0. Operator 10
// calls a local subroutine, 29 a global one, and 11 returns.
TEST(CffConverter, LocalAndGlobalSubroutinesAreInlinedWithTheirBias) {
    const Bytes local = Join({Op({10, 20}, 5), {11}});
    const Bytes global = Join({Op({30}, 6), Op({-107}, 10), {11}});
    CffProgram::FontDict fontDict;
    fontDict.localSubrs = {local};
    const CffProgram::Entries globals = {global};
    Type2CharStringConverter converter(globals, fontDict);
    const std::string out = converter.Convert(Join({Op({0, 0}, 21), Op({-107}, 29), {14}}));
    // rmoveto, then hlineto 30 as rlineto 30 0, then the local rlineto 10 20.
    EXPECT_EQ(Bytes(out.begin(), out.end()),
              Expected({139, 139, 13, 139, 139, 21, 169, 139, 5, 149, 159, 5, 9, 14}));
}

TEST(CffConverter, BrokenSubroutineCallsAreDamage) {
    const Bytes recursive = Join({Op({-107}, 10), {11}});  // calls itself
    CffProgram::FontDict fontDict;
    fontDict.localSubrs = {recursive};
    const CffProgram::Entries none;
    // In turn: a subroutine that never stops calling itself, a call to global entry 5 + 107 = 112
    // of an empty list, and a call with no operand on the stack.
    for (const Bytes& charString : {Join({Op({-107}, 10), {14}}), Join({Op({5}, 29), {14}}), Bytes{10}}) {
        Type2CharStringConverter converter(none, fontDict);
        EXPECT_THROW(converter.Convert(charString), V5R_EXCEPTION);
    }
}

TEST(CffConverter, ADamagedGlyphIsLeftEmptyAndTheOthersAreKept) {
    CffSpec spec = ThreeGlyphs();
    // B calls a subroutine the program does not have, with a number written as a DICT integer
    // (byte 29, which charstrings read as a global subroutine call).
    spec.charStrings[2] = Join({Op({0, 0}, 21), {29, 0, 0, 0x91, 0xac}, Op({10, 20}, 5), {14}});
    v5r::FontEncoding encoding;
    encoding.SetMode(v5r::FontEncoding::kWinAnsi);
    // Convert also checks for the return value 1, so a damaged glyph must not make the whole
    // conversion fail, although the charstring converter itself throws.
    const Type1Parts parts = Convert(spec, encoding);
    // A keeps its 15 bytes; B is the empty glyph: four leading bytes, hsbw 0 0 and endchar.
    EXPECT_NE(parts.secret.find("/A 15 RD "), std::string::npos);
    EXPECT_NE(parts.secret.find("/B 8 RD "), std::string::npos);
}

TEST(CffConverter, ClearTextCarriesTheNameAndTheFontDictionary) {
    v5r::FontEncoding encoding;
    encoding.SetMode(v5r::FontEncoding::kWinAnsi);
    const Type1Parts parts = Convert(ThreeGlyphs(), encoding);
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // prefix.
    EXPECT_EQ(parts.clear.rfind("%!FontType1-1.0: TestFont\n11 dict begin\n", 0), 0u) << parts.clear;
    // The spec's Top DICT has none of these entries, so this and the next two checks show what is
    // written in their absence.
    EXPECT_NE(parts.clear.find("/FullName () readonly def\n"), std::string::npos);
    EXPECT_NE(parts.clear.find("/UnderlinePosition -100 def\n"), std::string::npos);
    EXPECT_NE(parts.clear.find("/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n"), std::string::npos);
    EXPECT_NE(parts.clear.find("dup 65 /A put\ndup 66 /B put\n"), std::string::npos);
    EXPECT_NE(parts.secret.find("/BlueValues [] def\n"), std::string::npos);
    EXPECT_NE(parts.secret.find("/A 15 RD "), std::string::npos);
}

TEST(CffConverter, PrivateDictEntriesAreWrittenInTheirOwnOrder) {
    CffSpec spec = ThreeGlyphs();
    // BlueValues and StemSnapH are stored as differences: -10, 10, 500, 10 adds up to -10, 0, 500,
    // 510, and -3, 3 to -3, 0.
    spec.privateDict = Join({Op({-10, 10, 500, 10}, 6), Op({80}, 11), Op({-3, 3}, 1212), Op({1}, 1214)});
    v5r::FontEncoding encoding;
    const Type1Parts parts = Convert(spec, encoding);
    // One unbroken search text, so an extra entry between these or a change in their order fails.
    // The Subrs array has four entries although the program has no subroutines.
    EXPECT_NE(parts.secret.find("/password 5839 def\n/BlueValues [-10 0 500 510] def\n/StdVW [80] def\n"
                                "/StemSnapH [-3 0] def\n/ForceBold true def\n/Subrs 4 array\n"),
              std::string::npos)
        << parts.secret.substr(0, 400);
}

TEST(CffConverter, CodesFollowTheFontEncodingOverStandardEncoding) {
    CffSpec spec = ThreeGlyphs();
    spec.charset = {34, 35, 391};  // A, B and a name of the String INDEX
    spec.strings = {"odd(name)"};
    spec.charStrings.push_back({14});
    v5r::FontEncoding encoding;
    // The differences use the name as it is written to the font, with the brackets of "odd(name)"
    // turned into underscores.
    encoding.SetMode(v5r::FontEncoding::kNone,
                     std::make_unique<v5r::FontEncoding::Differences>(
                         v5r::FontEncoding::Differences{{65, "B"}, {3, "odd_name_"}}));
    const Type1Parts parts = Convert(spec, encoding);
    // The font's encoding gives B code 65, A's StandardEncoding code, which leaves A without
    // one; B keeps its own code 66.
    EXPECT_NE(parts.clear.find("dup 3 /odd_name_ put\ndup 65 /B put\ndup 66 /B put\n"),
              std::string::npos)
        << parts.clear;
    EXPECT_EQ(parts.clear.find(" /A put"), std::string::npos) << parts.clear;
}

TEST(CffConverter, GlyphsTheFontEncodingLacksTakeTheProgramsOwnCodes) {
    struct Case {
        const char* what;
        Bytes encoding;
        const char* expected;
        const char* absent;
    };
    // Format 0 lists a code for each glyph from glyph 1 on. Format 1 gives a first code and how
    // many follow: 'x', 1 covers 120 and 121 for g1 and g2, then 'A', 0 covers g3. The 0x80 bit
    // adds a supplement of code and string number, here 0x0189 = 393, which is g3. In the last
    // case both sides claim code 90, and g1 ends up with no code.
    const Case cases[] = {
        {"format 0", {0, 3, 'A', 'B', 'C'}, "dup 65 /g1 put\ndup 66 /g2 put\ndup 67 /g3 put\n",
         "dup 1 /"},
        {"format 1 ranges",
         {1, 2, 'x', 1, 'A', 0},
         "dup 65 /g3 put\ndup 90 /Z put\ndup 120 /g1 put\ndup 121 /g2 put\n", "dup 1 /"},
        {"format 0 with a supplement giving g3 a second code",
         {0x80, 3, 'A', 'B', 'C', 1, 'D', 0x01, 0x89},
         "dup 67 /g3 put\ndup 68 /g3 put\n", "dup 1 /"},
        {"a code the font encoding names draws that glyph, not the program's",
         {0, 3, 'Z', 'B', 'C'},
         "\ndup 66 /g2 put\ndup 67 /g3 put\ndup 90 /Z put\n", "/g1 put"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CffSpec spec = ThreeGlyphs();
        spec.strings = {"g1", "g2", "g3"};
        spec.charset = {391, 392, 393, 59};  // g1, g2, g3, Z
        // The charset now has four entries, so with glyph 0 five charstrings are needed.
        spec.charStrings.insert(spec.charStrings.end(), 2, Bytes{14});
        spec.encoding = c.encoding;
        v5r::FontEncoding encoding;
        encoding.SetMode(v5r::FontEncoding::kNone, std::make_unique<v5r::FontEncoding::Differences>(
                                                       v5r::FontEncoding::Differences{{90, "Z"}}));
        const Type1Parts parts = Convert(spec, encoding);
        EXPECT_NE(parts.clear.find(c.expected), std::string::npos) << parts.clear;
        EXPECT_EQ(parts.clear.find(c.absent), std::string::npos) << parts.clear;
    }
}

TEST(CffConverter, ACompositeFontsProgramKeyedByNameNamesGlyphsByIndex) {
    const Bytes program = CffBuilder::Build(ThreeGlyphs());
    v5r::FontEncoding encoding;
    encoding.SetMode(v5r::FontEncoding::kWinAnsi);
    // The last argument switches to names by glyph index. The codes then follow the index as well,
    // and neither the charset's names nor the WinAnsi encoding shows in the result.
    CffConverter converter(encoding, program, true);
    const Type1Parts parts = Decrypt(converter.Convert());
    EXPECT_NE(parts.clear.find("dup 0 /.notdef put\ndup 1 /cid1 put\ndup 2 /cid2 put\n"),
              std::string::npos)
        << parts.clear;
    EXPECT_NE(parts.secret.find("/cid1 15 RD "), std::string::npos);
    EXPECT_EQ(parts.secret.find("/A "), std::string::npos);
}

TEST(CffConverter, PredefinedIsoAdobeCharsetNamesGlyphsByStandardString) {
    CffSpec spec = ThreeGlyphs();
    // A charset operand of 0 selects the predefined ISOAdobe charset, where the string number
    // equals the glyph index: glyph 1 is space and glyph 2 exclam. The builder still writes the A
    // and B charset, but nothing points to it.
    spec.predefinedCharset = 0;
    v5r::FontEncoding encoding;
    encoding.SetMode(v5r::FontEncoding::kWinAnsi);
    const Type1Parts parts = Convert(spec, encoding);
    EXPECT_NE(parts.clear.find("dup 32 /space put\ndup 33 /exclam put\n"), std::string::npos);
}

TEST(CffConverter, DamagedProgramsThrowInsteadOfReadingPastTheirEnd) {
    CffSpec spec = ThreeGlyphs();
    spec.localSubrs = {Join({Op({10, 20}, 5), {11}})};
    spec.privateDict = Op({-10, 10}, 6);
    // Format 1 with a supplement: one range giving A and B to glyphs 1 and 2, then code C for
    // string 35. With the subroutine and the Private DICT, the cuts below fall in many kinds of
    // structure.
    spec.encoding = {0x81, 1, 'A', 1, 1, 'C', 0, 35};
    const Bytes program = CffBuilder::Build(spec);
    v5r::FontEncoding encoding;
    int failures = 0;
    for (std::size_t length = 0; length < program.size(); ++length) {
        // A copy of exactly the prefix, so that the sanitizer sees any read beyond it.
        const auto prefix = std::make_unique<std::uint8_t[]>(std::max<std::size_t>(length, 1));
        std::copy(program.begin(), program.begin() + static_cast<long>(length), prefix.get());
        std::vector<std::uint8_t> out;
        try {
            ConvertCffToType1(encoding, prefix.get(), length, out, nullptr);
        } catch (const V5R_EXCEPTION& e) {
            ++failures;
            // A cut program must be reported as damage by the converter itself; an exception of
            // another type would escape the handler and fail the test.
            EXPECT_EQ(std::string(e.what()).rfind("CffConverter: damaged", 0), 0u) << e.what();
        }
    }
    // Only the very last bytes (the tail of the final subroutine) may go without notice.
    EXPECT_GE(failures, static_cast<int>(program.size()) - 4);
}

TEST(CffConverter, OutputBeyondTheCapIsRefused) {
    // Each glyph runs a chain of subroutines that call the next one twice: 512 copies of a
    // ten-line leaf of five-byte numbers, about 56 KB of charstring per glyph.
    CffSpec spec;
    // Entry k calls entry k + 1 twice; the operand is the index less the bias, so entry 0 uses
    // -106. Nine doublings give the 512 copies, and with the leaf the calls nest ten deep, the
    // limit of the Type 2 format.
    for (int k = 0; k < 9; ++k) spec.globalSubrs.push_back(Join({Op({k + 1 - 107}, 29), Op({k + 1 - 107}, 29), {11}}));
    Bytes leaf;
    for (int k = 0; k < 10; ++k) leaf = Join({leaf, Op({5000, -5000}, 5)});
    leaf.push_back(11);
    // Must come right after the loop: the leaf has to be entry 9, which entry 8 calls.
    spec.globalSubrs.push_back(leaf);
    const Bytes glyph = Join({Op({0, 0}, 21), Op({-107}, 29), {14}});
    // Each leaf copy takes 10 * 11 = 110 bytes and each glyph 512 * 110 = 56320, so 320 glyphs
    // would come to about 18 MB from a small program.
    spec.charStrings.assign(320, glyph);
    spec.charset.assign(319, 1);
    const Bytes program = CffBuilder::Build(spec);
    v5r::FontEncoding encoding;
    std::vector<std::uint8_t> out;
    try {
        ConvertCffToType1(encoding, program.data(), program.size(), out, nullptr);
        // Reached only when the conversion goes through, which means that the cap did not take
        // effect.
        ADD_FAILURE() << "converted " << out.size() << " bytes";
    } catch (const V5R_EXCEPTION& e) {
        EXPECT_NE(std::string(e.what()).find("exceeds"), std::string::npos) << e.what();
    }
}

}  // namespace
