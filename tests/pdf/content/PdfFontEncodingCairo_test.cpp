// The /ToUnicode maps that cairo writes for its Identity-H fonts, read through a document and
// compared with the text that pdftotext extracts from the same file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/content/font/PdfFontEncoding.h"
#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfDocument.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/Peers.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::RunTool;
using varolis::testing::ScratchDir;
using varolis::testing::ShellQuote;

// The test is skipped if this file is absent, since the PostScript below asks for the font by name
// and shows several glyphs by their names in it.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Cyrillic and Greek letters, an arrow and three signs that fold to plain ASCII glyphs; cairo
// puts glyphs outside WinAnsiEncoding into a composite font.
const char* const kPostScript = R"(%!PS
/DejaVuSans findfont 24 scalefont setfont
72 700 moveto (Directory ) show
/afii10017 glyphshow /afii10066 glyphshow /afii10070 glyphshow /Omega glyphshow
/arrowright glyphshow /minus glyphshow /fraction glyphshow /minute glyphshow
showpage
)";

// Turns UTF-8 into UTF-16 and drops everything up to and including the space, so line ends and
// gaps in the output of pdftotext do not disturb the comparison. The input is taken to be well
// formed.
std::u16string Utf16(const std::string& utf8) {
    std::u16string text;
    for (std::size_t i = 0; i < utf8.size();) {
        auto byte = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the number of bytes that follow, and the mask keeps its payload
        // bits. For D0 90 there is one more byte: D0 & 1F is 10 hex, shifted by 6 and joined with
        // 10 hex gives U+0410.
        int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
        std::uint32_t scalar = extra ? byte & (0x3F >> extra) : byte;
        for (int k = 1; k <= extra && i + k < utf8.size(); ++k) {
            scalar = scalar << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        i += extra + 1;
        // Scalars above the 16-bit range become a surrogate pair. For U+1F600 the rest is F600
        // hex, whose upper part 3D gives D83D and whose lower ten bits, 200, give DE00.
        if (scalar >= 0x10000) {
            text.push_back(static_cast<char16_t>(0xD800 + ((scalar - 0x10000) >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + ((scalar - 0x10000) & 0x3FF)));
        } else if (scalar > ' ') {
            text.push_back(static_cast<char16_t>(scalar));
        }
    }
    return text;
}

// Both members are filled code by code in the order shown: the text from the /ToUnicode map, and
// the result of MapCode, with exactly one entry per code.
struct ShownText {
    std::u16string unicode;
    std::vector<std::uint16_t> standard;
};

// The text shown in Identity-H fonts by the page's content stream, through the fonts' maps.
ShownText ShowIdentityText(PdfDocument& document) {
    ShownText shown;
    std::unique_ptr<PdfDirectObj> page = document.GetPageObj(0);
    PdfDirectObj* fonts = (*page)["/Resources"].GetRefObject(PdfDirectObj::kDocumentView);
    fonts = (*fonts)["/Font"].GetRefObject(PdfDirectObj::kDocumentView);
    std::map<std::string, std::unique_ptr<PdfFontEncoding>> encodings;
    for (const auto& [name, value] : fonts->GetEntries()) {
        PdfDirectObj* font = value->GetRefObject(PdfDirectObj::kDocumentView);
        PdfDirectObj* base = font->Get("/Encoding");
        // Simple fonts get no entry, and a Tf that selects one sets the current encoding to null
        // below. That keeps the word "Directory" out of the result.
        if (!base || base->GetText() != "/Identity-H") continue;
        auto encoding = std::make_unique<PdfFontEncoding>();
        encoding->InitToUnicode((*font)["/ToUnicode"].GetRefObject(PdfDirectObj::kDocumentView));
        encodings[name] = std::move(encoding);
    }
    PdfDirectObj* contents = (*page)["/Contents"].GetRefObject(PdfDirectObj::kDocumentView);
    std::istringstream in(contents->GetStream());
    PdfFontEncoding* current = nullptr;
    PdfDirectObj::Elements operands;
    while (in.peek() != std::char_traits<char>::eof()) {
        auto value = std::make_unique<PdfDirectObj>();
        value->Read(in);
        if (value->GetKind() != PdfDirectObj::kKeyword) {
            operands.push_back(std::move(value));
            continue;
        }
        // Operands pile up until a keyword arrives and are cleared after it, so the front one is
        // the font name of this Tf and not a leftover.
        if (value->IsKeyword("Tf") && !operands.empty()) {
            auto it = encodings.find(operands.front()->GetText());
            current = it == encodings.end() ? nullptr : it->second.get();
        }
        // Only strings shown by Tj are collected. Codes are read 16 bits at a time, as Identity-H
        // uses two bytes for each.
        if (value->IsKeyword("Tj") && current && !operands.empty()) {
            PdfDirectObj& codes = *operands.back();
            for (std::size_t i = 0; i < codes.GetHexCode16Count(); ++i) {
                std::uint32_t code = codes.GetHexCode16(i);
                shown.unicode += current->GetUnicode(code);
                shown.standard.push_back(current->MapCode(code));
            }
        }
        operands.clear();
    }
    return shown;
}

TEST(PdfFontEncodingCairo, IdentityFontsMapTheirCodesAsPdftotextReadsThem) {
    if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    ScratchDir dir;
    auto ps = dir.Write("text.ps", kPostScript);
    auto made = dir / "made.pdf";
    auto cairo = dir / "cairo.pdf";
    VAROLIS_REQUIRE_PROGRAMS("gs", "pdftocairo", "pdftotext");
    // Ghostscript turns the PostScript into a PDF, and pdftocairo then rewrites it so that the
    // fonts and their maps are the ones cairo writes. The text and the maps are both read from
    // that second file.
    RunTool("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -sOutputFile=" +
            ShellQuote(made.string()) + " " + ShellQuote(ps.string()) + " 2>&1");
    RunTool("pdftocairo -pdf " + ShellQuote(made.string()) + " " + ShellQuote(cairo.string()));
    std::string extracted = RunTool("pdftotext " + ShellQuote(cairo.string()) + " -");
    PdfDocument document;
    ASSERT_TRUE(document.Init(cairo.string(), false, 4));
    ShownText shown = ShowIdentityText(document);

    // pdftotext's line is the plain text shown in a simple font followed by ours.
    const std::u16string expected = u"\u0410\u0431\u0435";
    std::u16string line = Utf16(extracted);
    ASSERT_EQ(shown.unicode.size(), 8u) << extracted;
    ASSERT_GE(line.size(), shown.unicode.size());
    // "Directory" takes up units 0 to 8, as its trailing space was dropped, so the eight glyphs
    // shown by name start at 9.
    EXPECT_EQ(line.substr(0, 9), u"Directory");
    EXPECT_EQ(line.substr(9), shown.unicode);
    EXPECT_EQ(shown.unicode.substr(0, 3), expected);
    // The three Cyrillic letters, the Omega and the arrow map to 0, while the minus, fraction and
    // minute signs fold to ASCII characters.
    const std::vector<std::uint16_t> standard = {0, 0, 0, 0, 0, '-', '/', '\''};
    EXPECT_EQ(shown.standard, standard);
}

}  // namespace
