/*
 * Checks the built-in width table of the fourteen standard PDF fonts against two outside sources.
 * The first test pins down a few rows and the exact-name lookup. The second parses a metric file
 * for every row with ReadAfm and compares widths by code, by glyph name and by ligature. The third
 * sets words in those fonts on one generated page, runs pdftotext over it and compares each word's
 * box with the sum of the table's widths. These last two share a fixture that skips them when the
 * metric directory is missing.
 */
#include "pdf/content/font/PdfStandardFontMetrics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/testing/PdfFixture.h"
#include "tests/testing/Peers.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::PdfFixture;
using varolis::testing::RunTool;
using varolis::testing::ScratchDir;
using varolis::testing::ShellQuote;

const std::filesystem::path kAfmDir = "/usr/share/fonts/type1/urw-base35";

// The fonts-urw-base35 file that carries the metrics of each standard font.
const std::map<std::string, std::string> kAfmFiles = {
    {"/Courier", "NimbusMonoPS-Regular"},
    {"/Courier-Bold", "NimbusMonoPS-Bold"},
    {"/Courier-BoldOblique", "NimbusMonoPS-BoldItalic"},
    {"/Courier-Oblique", "NimbusMonoPS-Italic"},
    {"/Helvetica", "NimbusSans-Regular"},
    {"/Helvetica-Bold", "NimbusSans-Bold"},
    {"/Helvetica-BoldOblique", "NimbusSans-BoldItalic"},
    {"/Helvetica-Oblique", "NimbusSans-Italic"},
    {"/Symbol", "StandardSymbolsPS"},
    {"/Times-Bold", "NimbusRoman-Bold"},
    {"/Times-BoldItalic", "NimbusRoman-BoldItalic"},
    {"/Times-Italic", "NimbusRoman-Italic"},
    {"/Times-Roman", "NimbusRoman-Regular"},
    {"/ZapfDingbats", "D050000L"},
};

// One file's widths under two keys. A glyph that the font's own encoding does not place is in
// byName only, and the Latin glyphs from code 256 on are looked up there.
struct AfmWidths {
    std::map<int, int> byCode;
    std::map<std::string, int> byName;
};

// The "C <code> ; WX <width> ; N <name>" lines of an .afm file.
AfmWidths ReadAfm(const std::filesystem::path& file) {
    AfmWidths widths;
    std::ifstream in(file);
    static const std::regex line(R"(^C (-?\d+) ; WX (\d+) ; N (\S+) ;)");
    std::string text;
    while (std::getline(in, text)) {
        std::smatch m;
        if (!std::regex_search(text, m, line)) continue;
        int code = std::stoi(m[1]);
        int width = std::stoi(m[2]);
        // An .afm file gives code -1 to a glyph its encoding does not place; without this test
        // such glyphs would overwrite one another under the key -1.
        if (code >= 0) widths.byCode[code] = width;
        widths.byName.emplace(m[3], width);
    }
    return widths;
}

class PdfStandardFontMetricsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::is_directory(kAfmDir)) {
            GTEST_SKIP() << "fonts-urw-base35 is not installed (no " << kAfmDir << ")";
        }
    }
};

// A plain TEST, so it runs without the metric files. Width answers 0 for a code past lastChar, as
// for 336 against Helvetica's 335.
TEST(PdfStandardFontMetrics, FindsRowsByExactName) {
    ASSERT_EQ(PdfStandardFonts().size(), 14u);
    const PdfStandardFontMetrics* helvetica = FindPdfStandardFont("/Helvetica");
    ASSERT_NE(helvetica, nullptr);
    EXPECT_EQ(helvetica->flags, 0x20u);
    EXPECT_EQ(helvetica->ascent, 718);
    EXPECT_EQ(helvetica->xHeight, 523);
    EXPECT_EQ(helvetica->lastChar, 335);
    EXPECT_TRUE(helvetica->standardEncoding);
    EXPECT_EQ(helvetica->Width(336), 0);
    const PdfStandardFontMetrics* symbol = FindPdfStandardFont("/Symbol");
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->lastChar, 257);
    EXPECT_FALSE(symbol->standardEncoding);
    EXPECT_EQ(FindPdfStandardFont("/ZapfDingbats")->lastChar, 270);
    // The key is the PDF name with its slash, in exact case, and no alias is resolved: /Arial gets
    // a null pointer, not Helvetica's row.
    EXPECT_EQ(FindPdfStandardFont("Helvetica"), nullptr);
    EXPECT_EQ(FindPdfStandardFont("/helvetica"), nullptr);
    EXPECT_EQ(FindPdfStandardFont("/Arial"), nullptr);
}

// Codes 0 to 255 carry the widths of the glyphs the font's own encoding places there; codes
// from 256 on those of the further Latin glyphs, by name.
TEST_F(PdfStandardFontMetricsTest, WidthsAreThoseOfTheMetricFiles) {
    struct ExtraGlyph {
        const char* name;
        std::uint16_t code;
    };
    const ExtraGlyph extras[] = {
        {"Aacute", 256}, {"Eacute", 263}, {"Ntilde", 272},    {"copyright", 295},
        {"eacute", 298}, {"minus", 308},  {"trademark", 326}, {"zcaron", 334},
    };
    for (const PdfStandardFontMetrics& row : PdfStandardFonts()) {
        SCOPED_TRACE(row.name);
        AfmWidths afm = ReadAfm(kAfmDir / (kAfmFiles.at(row.name) + ".afm"));
        ASSERT_FALSE(afm.byCode.empty());
        // Walking all 256 codes, not just those in the file, also catches a width at a code where
        // the font has no glyph: that must be 0.
        for (int code = 0; code < 256; ++code) {
            auto it = afm.byCode.find(code);
            EXPECT_EQ(row.Width(static_cast<std::uint16_t>(code)),
                      it == afm.byCode.end() ? 0 : it->second)
                << "code " << code;
        }
        for (const ExtraGlyph& extra : extras) {
            // Symbol and ZapfDingbats have none of the further Latin glyphs.
            int expected = row.standardEncoding ? afm.byName.at(extra.name) : 0;
            EXPECT_EQ(row.Width(extra.code), expected) << extra.name;
        }
        EXPECT_EQ(row.Width(row.lastChar), 0);
        for (std::string_view ligature : kPdfStandardLigatures) {
            auto it = afm.byName.find(std::string(ligature));
            // Unlike the extra glyphs, which are read with at(), a ligature may be absent from a
            // font's file; its width is then 0, as it is for a font without the standard encoding.
            const int expected = row.standardEncoding && it != afm.byName.end() ? it->second : 0;
            EXPECT_EQ(row.LigatureWidth(ligature), expected) << ligature;
        }
        EXPECT_EQ(row.LigatureWidth("f_i"), 0);
    }
}

// Poppler has its own copy of the standard fonts' published metrics: the words it finds in a
// page of every standard font without a descriptor are as wide as the table says.
TEST_F(PdfStandardFontMetricsTest, WordWidthsAgreeWithPdftotext) {
    struct WordCase {
        const char* font;
        std::string text;                  // the shown string in the font's encoding
        std::string encoding;              // the /Encoding entry, empty for none
        std::vector<std::uint16_t> codes;  // the standard codes of the glyphs shown
    };
    // The words hold no space, so each can come back as a single word. With no /Encoding entry the
    // bytes follow the font's own encoding, as the table's codes 0 to 255 do, so a byte serves
    // directly as its code.
    const std::string latin = "AVWgqz\xE1\xFB\xE8\xAE\xAA";
    auto codesOf = [](const std::string& text) {
        std::vector<std::uint16_t> codes;
        // The unsigned type matters for bytes above 0x7F: where char is signed, 0xE1 would widen
        // to 65505 instead of 225.
        for (unsigned char c : text) codes.push_back(c);
        return codes;
    };
    std::vector<WordCase> cases;
    for (const PdfStandardFontMetrics& row : PdfStandardFonts()) {
        if (row.standardEncoding) cases.push_back({row.name, latin, "", codesOf(latin)});
    }
    cases.push_back({"/Symbol", "abgdWp\xA5\xF2", "", codesOf("abgdWp\xA5\xF2")});
    cases.push_back({"/ZapfDingbats", "!#4u\xA1\xC0\xFE", "", codesOf("!#4u\xA1\xC0\xFE")});
    // Glyphs beyond StandardEncoding, shown through /Differences.
    const std::string accented = "\x80\x81\x82\x83\x84\x85\x86\x87";
    const std::string differences =
        "<< /Differences [128 /Aacute /Eacute /Ntilde /copyright /eacute /minus /trademark "
        "/zcaron] >>";
    // Runs parallel to the bytes and to the names in /Differences: byte 0x80 is 128, shows Aacute
    // and is measured at table code 256; 0x81 shows Eacute, code 263. The three lists must change
    // together.
    const std::vector<std::uint16_t> accentedCodes = {256, 263, 272, 295, 298, 308, 326, 334};
    for (const char* font : {"/Helvetica", "/Times-BoldItalic", "/Courier-Oblique"}) {
        cases.push_back({font, accented, differences, accentedCodes});
    }

    constexpr int kSize = 40;
    std::string resources;
    std::string content = "BT ";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::string name = "/F" + std::to_string(i);
        resources += name + " << /Type /Font /Subtype /Type1 /BaseFont " + cases[i].font +
                     (cases[i].encoding.empty() ? "" : " /Encoding " + cases[i].encoding) + " >> ";
        std::string hex;
        for (unsigned char c : cases[i].text) {
            static const char kDigits[] = "0123456789ABCDEF";
            hex += kDigits[c >> 4];
            hex += kDigits[c & 15];
        }
        // Td counts from the start of the previous line, so the first case sits at 20 770 and each
        // later one 20 to the right and 45 lower. The seventeen cases end at 340 50; an eighteenth
        // would drop to y 5.
        content += name + " " + std::to_string(kSize) + " Tf 20 " + (i ? "-45" : "770") + " Td <" +
                   hex + "> Tj ";
    }
    content += "ET";
    PdfFixture fixture;
    fixture.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    fixture.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    fixture.Add(3,
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 800] /Contents 4 0 R "
                "/Resources << /Font << " +
                    resources + ">> >> >>");
    fixture.AddStream(4, "", content);
    fixture.SetTrailer("/Root 1 0 R");
    ScratchDir dir;
    auto pdf = dir.Write("fonts.pdf", fixture.Build());
    VAROLIS_REQUIRE_PROGRAMS("pdftotext");
    std::string xml = RunTool("pdftotext -bbox " + ShellQuote(pdf.string()) + " -");

    static const std::regex word(R"re(<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)")re");
    std::vector<double> widths;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), word); it != std::sregex_iterator();
         ++it) {
        widths.push_back(std::stod((*it)[2]) - std::stod((*it)[1]));
    }
    // Words are matched to cases by position alone, so a split or lost word must stop the test
    // here, before it shifts the pairs or the loop runs past the end.
    ASSERT_EQ(widths.size(), cases.size()) << xml;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(std::string(cases[i].font) + " line " + std::to_string(i));
        const PdfStandardFontMetrics* row = FindPdfStandardFont(cases[i].font);
        ASSERT_NE(row, nullptr);
        int units = 0;
        for (std::uint16_t code : cases[i].codes) units += row->Width(code);
        // Widths are in thousandths of the font size: 1000 units at size 40 make 40 points. The
        // margin of 0.5 points thus lets a whole word be off by 12.5 units.
        EXPECT_NEAR(widths[i], units * kSize / 1000.0, 0.5);
    }
}

}  // namespace
