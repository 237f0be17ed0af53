#include "support/core/FontEncoding.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

using v5r::FontEncoding;

// Tables written by tools/encoding_tables.py from Python's cp1252 and mac_roman codecs and
// the PDF glyph-name tables that ghostscript ships.
struct ExpectedTables {
    std::array<std::string, 256> win;
    std::array<std::string, 256> mac;
    std::array<std::string, 335> standard;
    std::map<int, char> fold;
};

const ExpectedTables& Expected() {
    static const ExpectedTables tables = [] {
        ExpectedTables t;
        std::ifstream in(VAROLIS_ENCODING_TABLES);
        EXPECT_TRUE(in) << VAROLIS_ENCODING_TABLES;
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string table, value;
            int code = 0;
            fields >> table >> code >> value;
            if (table == "win") t.win.at(code) = value;
            if (table == "mac") t.mac.at(code) = value;
            if (table == "std") t.standard.at(code) = value;
            if (table == "fold") t.fold[code] = value.at(0);
        }
        return t;
    }();
    return tables;
}

// First WinAnsi code of a name in code order, except that bullet answers its real code.
int WinCode(const std::string& name) {
    if (name == "bullet") return 149;
    for (int c = 0; c < 256; ++c) {
        if (Expected().win[c] == name) return c;
    }
    return 0;
}

int MacCode(const std::string& name) {
    for (int c = 0; c < 256; ++c) {
        if (Expected().mac[c] == name) return c;
    }
    return 0;
}

// Names outside WinAnsiEncoding that still have a standard code.
int SpecialCode(const std::string& name) {
    static const std::map<std::string, int> special = {
        {"leader", 45},       {"minus", 45},     {"fraction", 47}, {"caron", 121},
        {"hungarumlaut", 34}, {"dotlessi", 105}, {"fi", 26217},    {"fl", 26220},
    };
    auto it = special.find(name);
    return it == special.end() ? 0 : it->second;
}

std::string Slashed(const std::string& name) { return name.empty() ? "" : "/" + name; }

std::unique_ptr<FontEncoding::Differences> Diffs(
    std::initializer_list<std::pair<const std::uint16_t, std::string>> entries) {
    return std::make_unique<FontEncoding::Differences>(entries);
}

TEST(FontEncoding, ExpectedTablesAreComplete) {
    EXPECT_EQ(Expected().win[0x41], "A");
    EXPECT_EQ(Expected().mac[0x8E], "eacute");
    EXPECT_EQ(Expected().standard[334], "zcaron");
}

TEST(FontEncoding, WinAnsiNamesMatchTheCodecTables) {
    FontEncoding enc;
    enc.SetMode(FontEncoding::kWinAnsi);
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(enc.GlyphName(c), Slashed(Expected().win[c])) << c;
        EXPECT_EQ(enc.HasGlyph(c), !Expected().win[c].empty()) << c;
    }
    EXPECT_EQ(enc.GlyphName(256), "");
    EXPECT_EQ(enc.GetMaxCode(), 256);
}

TEST(FontEncoding, MacRomanNamesMatchTheCodecTables) {
    FontEncoding enc;
    enc.SetMode(FontEncoding::kMacRoman);
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(enc.GlyphName(c), Slashed(Expected().mac[c])) << c;
        EXPECT_EQ(enc.HasGlyph(c), !Expected().mac[c].empty()) << c;
    }
}

TEST(FontEncoding, MacRomanCodesMapToTheirWinAnsiStandardCodes) {
    FontEncoding enc;
    enc.SetMode(FontEncoding::kMacRoman);
    for (int c = 0; c < 256; ++c) {
        const std::string& name = Expected().mac[c];
        int expected = WinCode(name);
        if (expected == 0) expected = SpecialCode(name);
        EXPECT_EQ(enc.ToStandardCode(c), expected) << c << " " << name;
    }
}

TEST(FontEncoding, ExtendedStandardEncodingMapsByName) {
    FontEncoding enc;
    enc.SetMode(FontEncoding::kStandard);
    FontEncoding mac;
    mac.SetMode(FontEncoding::kStandard);
    for (int c = 0; c < 335; ++c) {
        const std::string& name = Expected().standard[c];
        EXPECT_EQ(enc.GlyphName(c), "") << c;
        EXPECT_EQ(enc.ToStandardCode(c), WinCode(name)) << c << " " << name;
        EXPECT_EQ(mac.ToMacCode(c), MacCode(name)) << c << " " << name;
    }
}

TEST(FontEncoding, WinAnsiCodesMapToMacRoman) {
    FontEncoding enc;
    enc.SetMode(FontEncoding::kWinAnsi);
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(enc.ToMacCode(c), MacCode(Expected().win[c])) << c;
    }
}

TEST(FontEncoding, WinAnsiFoldsToPlainCharacters) {
    FontEncoding enc;
    enc.SetMode(FontEncoding::kWinAnsi);
    for (int c = 0; c < 256; ++c) {
        int standard = WinCode(Expected().win[c]);
        if (Expected().win[c].empty() || Expected().win[c] == "bullet") standard = c;
        if (c == 127 || c == 129 || c == 141 || c == 143 || c == 144 || c == 157) standard = 149;
        auto fold = Expected().fold.find(standard);
        int expected = fold == Expected().fold.end() ? c : static_cast<unsigned char>(fold->second);
        EXPECT_EQ(enc.ToPlainChar(c), expected) << c;
    }
}

TEST(FontEncoding, MacRomanFoldsThroughItsStandardCode) {
    FontEncoding enc;
    enc.SetMode(FontEncoding::kMacRoman);
    for (int c = 0; c < 256; ++c) {
        auto fold = Expected().fold.find(WinCode(Expected().mac[c]));
        int expected = fold == Expected().fold.end() ? c : static_cast<unsigned char>(fold->second);
        EXPECT_EQ(enc.ToPlainChar(c), expected) << c;
    }
}

struct StandardCase {
    const char* what;
    int mode;
    std::string glyph;  // difference at code 200, empty for none
    bool hex;
    std::uint16_t code;
    std::uint16_t standard;
};

TEST(FontEncoding, StandardCodesOfNamedGlyphs) {
    const StandardCase cases[] = {
        {"unused WinAnsi code reads as bullet", 1, "", false, 0x81, 149},
        {"WinAnsi no-break space", 1, "", false, 0xA0, 32},
        {"WinAnsi soft hyphen", 1, "", false, 0xAD, 45},
        {"WinAnsi eacute", 1, "", false, 0xE9, 0xE9},
        {"MacRoman eacute", 2, "", false, 0x8E, 0xE9},
        {"uni name", 0, "U41", false, 200, 0x41},
        {"decimal G name", 0, "G65", false, 200, 65},
        {"hexadecimal G name", 0, "G65", true, 200, 0x65},
        {"g name offset by 30", 0, "g35", false, 200, 65},
        {"g name above 92", 0, "g93", false, 200, 0},
        {"MT name", 0, "MT66", false, 200, 66},
        {"G name above 255", 0, "G256", false, 200, 0},
        {"ligature fi", 0, "f_i", false, 200, 26217},
        {"ligature Fi", 0, "Fi", false, 200, 18025},
        {"leader dots", 0, "leader", false, 200, 45},
        {"difference by WinAnsi name", 0, "eacute", false, 200, 0xE9},
        {"unknown glyph", 0, "xyz", false, 200, 0},
        {"mode 0 without differences keeps codes", 0, "", false, 0x41, 0x41},
    };
    for (const auto& c : cases) {
        FontEncoding enc;
        enc.SetHexGlyphNames(c.hex);
        enc.SetMode(c.mode, c.glyph.empty() ? nullptr : Diffs({{200, c.glyph}}));
        EXPECT_EQ(enc.ToStandardCode(c.code), c.standard) << c.what;
    }
}

TEST(FontEncoding, PlainCharsOfTheEdgeCases) {
    FontEncoding win;
    win.SetMode(FontEncoding::kWinAnsi);
    EXPECT_EQ(win.ToPlainChar(0x81), 0x81);
    EXPECT_EQ(win.ToPlainChar(0xE9), 'e');

    FontEncoding mac;
    mac.SetMode(FontEncoding::kMacRoman);
    EXPECT_EQ(mac.ToPlainChar(0x8E), 'e');

    FontEncoding ligature;
    ligature.SetMode(FontEncoding::kNone, Diffs({{200, "f_i"}}));
    EXPECT_EQ(ligature.ToPlainChar(200), 200);
    EXPECT_EQ(ligature.ToStandardText("\xC8x"), std::string("fi\0", 3));
}

TEST(FontEncoding, StandardTextSpellsLigaturesAsTwoCharacters) {
    FontEncoding enc;
    enc.SetMode(FontEncoding::kNone, Diffs({{200, "f_i"}, {201, "A"}}));
    EXPECT_EQ(enc.ToStandardText("\xC8\xC9"), "fiA");
}

TEST(FontEncoding, PlainTextFoldsInPlace) {
    FontEncoding enc;
    enc.SetMode(FontEncoding::kWinAnsi);
    std::string text = "Caf\xE9 \x81 Se\xF1or \x96";
    enc.ToPlainText(text);
    EXPECT_EQ(text, "Cafe \x81 Senor -");
}

TEST(FontEncoding, MacTextOfWinAnsiText) {
    FontEncoding enc;
    enc.SetMode(FontEncoding::kWinAnsi);
    EXPECT_EQ(enc.ToMacText("A\xE9\x01"), std::string("A\x8E") + '\0');
    FontEncoding mac;
    mac.SetMode(FontEncoding::kMacRoman);
    EXPECT_EQ(mac.ToMacText("\xF0\x8E"), "\xF0\x8E");
}

TEST(FontEncoding, CodesFromGlyphNames) {
    FontEncoding win;
    win.SetMode(FontEncoding::kWinAnsi);
    EXPECT_EQ(win.CodeFromGlyphName("bullet", 1), 149);
    EXPECT_EQ(win.CodeFromGlyphName("bullet", 2), 127);
    EXPECT_EQ(win.CodeFromGlyphName("bullet", 7), 157);
    EXPECT_EQ(win.CodeFromGlyphName("bullet", 8), 0);
    EXPECT_EQ(win.CodeFromGlyphName("space", 2), 160);
    EXPECT_EQ(win.CodeFromGlyphName("nosuchglyph"), 0);
    EXPECT_EQ(win.MapCodeByName(0x81), 149);
    EXPECT_EQ(win.MapCodeByName(0xAD), 45);
    EXPECT_EQ(win.MapCodeByName(0x05), 0x05);

    FontEncoding mac;
    mac.SetMode(FontEncoding::kMacRoman);
    EXPECT_EQ(mac.CodeFromGlyphName("space"), 32);
    EXPECT_EQ(mac.MapCodeByName(0xCA), 32);

    FontEncoding diffs;
    diffs.SetMode(FontEncoding::kWinAnsi, Diffs({{65, "eacute"}, {66, "eacute"}}));
    EXPECT_EQ(diffs.CodeFromGlyphName("eacute", 1), 65);
    EXPECT_EQ(diffs.CodeFromGlyphName("eacute", 2), 66);
    EXPECT_EQ(diffs.GlyphName(65), "/eacute");
    EXPECT_EQ(diffs.GlyphName(67), "/C");
}

TEST(FontEncoding, QuoteSingleIsNamedOnlyByTheTablesWithNames) {
    for (int mode : {1, 2, 4}) {
        FontEncoding enc;
        enc.SetMode(mode);
        EXPECT_EQ(enc.GlyphName(0x27), mode == 4 ? "" : "/quotesingle") << mode;
    }
}

TEST(FontEncoding, DifferencesDecideHasGlyphAndMaxCode) {
    FontEncoding enc;
    EXPECT_EQ(enc.GetMaxCode(), 0);
    enc.SetMode(FontEncoding::kNone, Diffs({{3, "A"}, {300, "B"}}));
    EXPECT_EQ(enc.GetMaxCode(), 300);
    EXPECT_TRUE(enc.HasGlyph(300));
    EXPECT_FALSE(enc.HasGlyph(65));
    enc.SetMode(FontEncoding::kWinAnsi, Diffs({{3, "A"}}));
    EXPECT_FALSE(enc.HasGlyph(65));
}

TEST(FontEncoding, CachesStayUntilCleared) {
    FontEncoding enc;
    enc.SetMode(FontEncoding::kMacRoman);
    EXPECT_EQ(enc.ToStandardCode(0x8E), 0xE9);
    enc.SetMode(FontEncoding::kNone, Diffs({{0x8E, "A"}}));
    EXPECT_EQ(enc.ToStandardCode(0x8E), 0xE9);
    enc.Clear();
    EXPECT_EQ(enc.GetMode(), FontEncoding::kNone);
    EXPECT_EQ(enc.GetDifferences(), nullptr);
    enc.SetMode(FontEncoding::kNone, Diffs({{0x8E, "A"}}));
    EXPECT_EQ(enc.ToStandardCode(0x8E), 'A');
}

}  // namespace
