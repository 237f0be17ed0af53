// The converter's Type 1 output against FreeType's own reading of the source program: every
// glyph's advance and rendered outline, for full fonts, subsets made by Ghostscript and
// CID-keyed programs from real-world files.

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CID_H
#include FT_FONT_FORMATS_H

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "pdf/content/page/PdfPage.h"
#include "pdf/devices/CffConverter.h"
#include "platform/dtype/DType.h"
#include "support/core/FontEncoding.h"
#include "tests/pdf/devices/PeerRendering.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using varolis::testing::RunTool;
using varolis::testing::ShellQuote;

// A file that can't be opened gives an empty vector and no error; CffTable then throws
// std::out_of_range at its first at().
Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The 'CFF ' table of an OpenType font.
Bytes CffTable(const Bytes& otf) {
    // Reads n bytes at a position as one big-endian number, so 00 0B gives 11. at() throws when
    // the position lies past the end of the font.
    const auto be = [&](std::size_t at, int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = v << 8 | otf.at(at + static_cast<std::size_t>(i));
        return v;
    };
    const std::uint32_t tables = be(4, 2);
    for (std::uint32_t t = 0; t < tables; ++t) {
        // The table directory starts after the 12-byte font header, in records of 16 bytes: tag,
        // checksum, offset, length. The second record therefore starts at byte 28, and the offset
        // and length read below lie 8 and 12 bytes into a record.
        const std::size_t record = 12 + 16 * static_cast<std::size_t>(t);
        if (std::memcmp(&otf.at(record), "CFF ", 4) == 0) {
            const std::uint32_t offset = be(record + 8, 4);
            const std::uint32_t length = be(record + 12, 4);
            return Bytes(otf.begin() + offset, otf.begin() + offset + length);
        }
    }
    // An empty result means the font has no such table, which callers have to tell apart from a
    // program before converting it.
    return {};
}

// The /FontFile3 streams of a PDF file, decoded by qpdf from its plain rewrite.
std::vector<Bytes> FontFile3Streams(const std::filesystem::path& pdf) {
    varolis::testing::ScratchDir dir;
    const auto plain = dir / "plain.pdf";
    // The QDF form without object streams leaves dictionaries as readable text, which the search
    // below depends on. Warnings about a damaged but readable input don't change qpdf's exit code.
    RunTool("qpdf --warning-exit-0 --no-warn --qdf --object-streams=disable " + ShellQuote(pdf.string()) + " " +
            ShellQuote(plain.string()));
    const std::string objects = varolis::testing::ScratchDir::Read(plain);
    // Several font descriptors can point at the same program, and the set keeps each object number
    // once. Numbers are sorted as text, so "10" comes before "9" and the order of the result isn't
    // that of the file.
    std::set<std::string> numbers;
    const std::regex reference("/FontFile3 ([0-9]+) 0 R");
    for (auto it = std::sregex_iterator(objects.begin(), objects.end(), reference);
         it != std::sregex_iterator(); ++it) {
        numbers.insert((*it)[1]);
    }
    std::vector<Bytes> streams;
    for (const auto& number : numbers) {
        // The object numbers belong to the rewritten file, so the stream is fetched from there and
        // not from the original PDF.
        const std::string data = RunTool("qpdf --show-object=" + number +
                                         " --filtered-stream-data " + ShellQuote(plain.string()));
        streams.emplace_back(data.begin(), data.end());
    }
    return streams;
}

// A glyph's picture, copied out of the face because its glyph slot is overwritten by the next
// load. The left and top values place the bitmap relative to the glyph origin, with top counted
// upwards. Pixels are packed row by row without padding, and ink is the sum of their grey values,
// 255 for a fully covered pixel.
struct Rendered {
    FT_Fixed advance = 0;
    int left = 0;
    int top = 0;
    unsigned width = 0;
    unsigned rows = 0;
    std::vector<std::uint8_t> pixels;
    long ink = 0;
};

Rendered Render(FT_Face face, FT_UInt index) {
    Rendered r;
    // Hinting is off so that the outlines themselves are compared, not the way each font driver
    // moves them to the pixel grid.
    EXPECT_EQ(FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_RENDER), 0);
    r.advance = face->glyph->metrics.horiAdvance;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    r.left = face->glyph->bitmap_left;
    r.top = face->glyph->bitmap_top;
    r.width = bitmap.width;
    r.rows = bitmap.rows;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        // The pitch can be wider than the row, and negative when rows are stored upwards. The cast
        // keeps the product signed; an unsigned row times a negative pitch would wrap.
        const unsigned char* line = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
        r.pixels.insert(r.pixels.end(), line, line + bitmap.width);
        for (unsigned x = 0; x < bitmap.width; ++x) r.ink += line[x];
    }
    return r;
}

// Sums the absolute grey differences over the area covered by both boxes together. Pixels are
// matched by their place relative to the origin, so a glyph with the right shape in the wrong
// position still counts as different.
long Difference(const Rendered& a, const Rendered& b) {
    const auto at = [](const Rendered& r, int x, int y) -> int {
        const int column = x - r.left;
        // Heights grow upwards and rows downwards: with top 10, height 8 is row 2.
        const int row = r.top - y;
        if (column < 0 || row < 0 || column >= static_cast<int>(r.width) ||
            row >= static_cast<int>(r.rows)) {
            // Outside its bitmap a glyph is blank, so a pixel that just one of the two has counts
            // with its full value.
            return 0;
        }
        return r.pixels[static_cast<std::size_t>(row) * r.width + static_cast<std::size_t>(column)];
    };
    const int left = std::min(a.left, b.left);
    const int right = std::max(a.left + static_cast<int>(a.width), b.left + static_cast<int>(b.width));
    const int top = std::max(a.top, b.top);
    const int bottom = std::min(a.top - static_cast<int>(a.rows), b.top - static_cast<int>(b.rows));
    long total = 0;
    // The first y lies one below the lowest row, since the last row of a bitmap is at top - rows +
    // 1. It reads as blank in both glyphs and adds nothing.
    for (int y = bottom; y <= top; ++y) {
        for (int x = left; x < right; ++x) total += std::abs(at(a, x, y) - at(b, x, y));
    }
    return total;
}

// Holds the library for one scope. FT_Done_FreeType also closes faces that are still open, so a
// function may return early without closing its own.
class FreeType {
public:
    FreeType() { EXPECT_EQ(FT_Init_FreeType(&library_), 0); }
    ~FreeType() { FT_Done_FreeType(library_); }
    FT_Library get() const { return library_; }

private:
    FT_Library library_ = nullptr;
};

// Converts the program and compares every glyph with FreeType's reading of the source.
// Answers the number of glyphs with ink.
int CrossCheck(const Bytes& cff) {
    v5r::FontEncoding encoding;
    encoding.SetMode(v5r::FontEncoding::kWinAnsi);
    // Declared before the library so that it is destroyed after it: FreeType reads a memory face
    // from the caller's buffer for as long as the face is open.
    Bytes type1;
    std::array<double, 6> matrix{};
    EXPECT_EQ(ConvertCffToType1(encoding, cff.data(), cff.size(), type1, &matrix), 1);
    FreeType library;
    FT_Face source = nullptr;
    FT_Face converted = nullptr;
    EXPECT_EQ(FT_New_Memory_Face(library.get(), cff.data(), static_cast<FT_Long>(cff.size()), 0, &source), 0);
    EXPECT_EQ(FT_New_Memory_Face(library.get(), type1.data(), static_cast<FT_Long>(type1.size()), 0, &converted), 0);
    // The expectations above have already failed here. Answering 0 also misses the callers' lower
    // bounds, and the library closes a face that did open.
    if (!source || !converted) return 0;
    // FreeType picks the driver from the data, so this proves that the result is read as Type 1
    // and not as another format.
    EXPECT_STREQ(FT_Get_Font_Format(converted), "Type 1");
    // Both faces need the same size before their pixels can be compared. At 64 pixels to the em,
    // an advance of 500 units out of 1000 is 32 pixels, or 2048 in 26.6.
    FT_Set_Pixel_Sizes(source, 0, 64);
    FT_Set_Pixel_Sizes(converted, 0, 64);
    FT_Bool cidKeyed = 0;
    FT_Get_CID_Is_Internally_CID_Keyed(source, &cidKeyed);
    // FreeType reads a bare CID-keyed program by CID, up to the highest one.
    if (!cidKeyed) EXPECT_EQ(converted->num_glyphs, source->num_glyphs);
    int inked = 0;
    // A bare CID-keyed program is read by CID, so its glyphs are found from the converted
    // font's names "cid<CID>".
    const FT_Face walked = cidKeyed ? converted : source;
    // Glyph 0 is .notdef and is left out. Index 0 is also FreeType's answer for an unknown name,
    // which is why the looked-up index must differ from 0.
    for (FT_UInt glyph = 1; glyph < static_cast<FT_UInt>(walked->num_glyphs); ++glyph) {
        char name[256] = {};
        FT_Get_Glyph_Name(walked, glyph, name, sizeof name);
        FT_UInt sourceGlyph = glyph;
        if (cidKeyed) {
            EXPECT_EQ(std::strncmp(name, "cid", 3), 0) << name;
            // The digits after the prefix are the CID: "cid42" loads glyph 42 of the source.
            sourceGlyph = static_cast<FT_UInt>(std::atoi(name + 3));
        }
        SCOPED_TRACE(name);
        // A font with glyph names is matched by name, so the two programs may order their glyphs
        // differently. With CIDs the loop already walks the converted font, and its counter is the
        // index.
        const FT_UInt index = cidKeyed ? glyph : FT_Get_Name_Index(converted, name);
        EXPECT_NE(index, 0u);
        const Rendered expected = Render(source, sourceGlyph);
        const Rendered actual = Render(converted, index);
        // Advances in 26.6 pixels at 64 pixels to the em.
        EXPECT_NEAR(actual.advance, expected.advance, 2);
        // Allows four fully different pixels plus one percent of the ink: an ink of 100000 permits
        // 1020 + 1000 = 2020. The fixed part keeps small glyphs such as a period from failing on
        // edge rounding.
        EXPECT_LE(Difference(actual, expected), 255 * 4 + expected.ink / 100)
            << "ink " << expected.ink << " vs " << actual.ink;
        // Blank glyphs such as the space are compared but not counted, so the callers' lower
        // bounds speak of visible glyphs.
        inked += expected.ink > 0;
    }
    FT_Done_Face(source);
    FT_Done_Face(converted);
    return inked;
}

const std::filesystem::path kOpenTypeFolder = "/usr/share/fonts/opentype/urw-base35";

TEST(CffCrossCheck, FullFontsWithSubroutinesKeepEveryGlyph) {
    for (const char* file : {"NimbusSans-Regular.otf", "C059-Italic.otf", "NimbusMonoPS-Bold.otf"}) {
        SCOPED_TRACE(file);
        const auto path = kOpenTypeFolder / file;
        // Skipping returns from the whole test, not just from this turn of the loop.
        if (!std::filesystem::exists(path)) GTEST_SKIP() << "font not installed: " << path;
        const Bytes cff = CffTable(ReadFile(path));
        ASSERT_FALSE(cff.empty());
        // Two blank renderings would agree perfectly; the lower bound makes sure that real
        // outlines were compared.
        EXPECT_GT(CrossCheck(cff), 300);
    }
}

TEST(CffCrossCheck, GhostscriptSubsetsKeepTheirGlyphs) {
    varolis::testing::ScratchDir dir;
    // The doubled backslashes reach PostScript as single ones, giving escaped parentheses and the
    // octal code 350.
    const auto script = dir.Write("text.ps",
        "/NimbusSans-Bold findfont 24 scalefont setfont 72 700 moveto (Hello World Ag) show\n"
        "/NimbusRoman-Italic findfont 24 scalefont setfont 72 600 moveto (Quick fox 123) show\n"
        "/URWBookman-Light findfont 24 scalefont setfont 72 500 moveto (\\(Jumps\\) \\350) show\n"
        "showpage\n");
    const auto pdf = dir / "text.pdf";
    // A failing RunTool throws, and here that skips the test. The qpdf calls further down are
    // outside the try block, so their failure fails it.
    try {
        RunTool("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -sOutputFile=" +
                ShellQuote(pdf.string()) + " " + ShellQuote(script.string()));
    } catch (const std::exception& e) {
        GTEST_SKIP() << "Ghostscript cannot make the fixture: " << e.what();
    }
    const auto streams = FontFile3Streams(pdf);
    ASSERT_EQ(streams.size(), 3u);
    // The shortest text has eight different visible characters: two parentheses, J, u, m, p, s and
    // the octal code. The others have nine and eleven.
    for (const Bytes& cff : streams) EXPECT_GE(CrossCheck(cff), 8);
}

TEST(CffCrossCheck, CidKeyedProgramsFromRealFilesKeepEveryGlyph) {
    const auto corpus = varolis::testing::CorpusDir();
    // Counts CID-keyed programs over all files. Other programs are passed over, so without the
    // final check the test could succeed having compared nothing.
    int programs = 0;
    for (const char* file : {"cid_cff.pdf", "text_clip_cff_cid.pdf", "bug898853.pdf", "issue9278.pdf"}) {
        SCOPED_TRACE(file);
        const auto path = corpus / "pdf" / file;
        if (corpus.empty() || !std::filesystem::exists(path)) GTEST_SKIP() << "corpus file missing: " << path;
        for (const Bytes& cff : FontFile3Streams(path)) {
            // This face is opened just to ask whether the program is CID-keyed; CrossCheck opens
            // its own.
            FreeType library;
            FT_Face face = nullptr;
            ASSERT_EQ(FT_New_Memory_Face(library.get(), cff.data(), static_cast<FT_Long>(cff.size()), 0, &face), 0);
            FT_Bool cidKeyed = 0;
            FT_Get_CID_Is_Internally_CID_Keyed(face, &cidKeyed);
            FT_Done_Face(face);
            if (!cidKeyed) continue;
            ++programs;
            EXPECT_GE(CrossCheck(cff), 1);
        }
    }
    EXPECT_GE(programs, 4);
}

// Korean syllables of a real CID-keyed program, whose CIDs lie far above 255, shown through a
// composite font on a page of their own and drawn as pdftoppm draws them.
TEST(CffCrossCheck, CidsAbove255OfACidKeyedProgramAreDrawn) {
    const auto path = varolis::testing::CorpusDir() / "pdf/bug1771477.pdf";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "corpus file missing: " << path;
    const std::vector<Bytes> programs = FontFile3Streams(path);
    ASSERT_EQ(programs.size(), 1u);
    varolis::testing::PdfFixture pdf;
    pdf.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 80] /Contents 4 0 R "
               "/Resources << /Font << /F1 5 0 R >> >> >>");
    // Identity-H takes two bytes for each CID: 0989 is CID 2441 and 059e is CID 1438, five in all.
    pdf.AddStream(4, "", "BT /F1 40 Tf 20 25 Td <0989059e0cde08c10a03> Tj ET\n");
    pdf.Add(5, "<< /Type /Font /Subtype /Type0 /BaseFont /Korean /Encoding /Identity-H "
               "/DescendantFonts [6 0 R] >>");
    // Without a /W array each glyph advances by /DW, 1000 units or 40 points at this size. Five
    // glyphs from x = 20 end at 220, inside the 300-point page.
    pdf.Add(6, "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /Korean /FontDescriptor 7 0 R "
               "/CIDSystemInfo << /Registry (Adobe) /Ordering (Korea1) /Supplement 0 >> /DW 1000 >>");
    pdf.Add(7, "<< /Type /FontDescriptor /FontName /Korean /Flags 4 /FontBBox [0 -200 1000 900] "
               "/ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 /FontFile3 8 0 R >>");
    pdf.AddStream(8, "/Subtype /CIDFontType0C", std::string(programs[0].begin(), programs[0].end()));
    pdf.SetTrailer("/Root 1 0 R");
    varolis::testing::ScratchDir dir;
    const auto file = dir.Write("korean.pdf", pdf.Build());
    const auto d = raster_testing::pictures::RenderAgainstPeer(dir.path(), file, "korean");
    EXPECT_LT(d.meanChannel, 3.0);
    EXPECT_LT(d.farShare, 0.01);
}

TEST(CffCrossCheck, ConvertedFontsLoadInTheGlyphEngine) {
    const auto path = kOpenTypeFolder / "NimbusSans-Regular.otf";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "font not installed: " << path;
    const Bytes cff = CffTable(ReadFile(path));
    v5r::FontEncoding encoding;
    encoding.SetMode(v5r::FontEncoding::kWinAnsi);
    Bytes type1;
    // The matrix argument is optional; null leaves it out.
    ASSERT_EQ(ConvertCffToType1(encoding, cff.data(), cff.size(), type1, nullptr), 1);
    namespace dt = platform::dtype;
    dt::Handle engine = nullptr;
    const std::uint8_t reserved[20] = {};
    ASSERT_EQ(dt::f_ini_min(&engine, 2048000, reserved), 1);
    int keep = 0;
    // The calls build on each other: the font from memory gives an id, the id and a size of 32
    // give a typeface, and the typeface has to be selected before characters are drawn.
    const dt::DtId font = dt::f_new_fnt_mem(engine, dt::kFormatType1, type1.data(), type1.size(), &keep);
    EXPECT_GE(font, 0);
    const dt::DtId typeface = dt::f_new_phy(engine, font, 32, 32, 0, 0, 0, 0);
    EXPECT_EQ(dt::f_set_phy(engine, 0, typeface, 0), 0);
    // The last two codes are accented letters in WinAnsi, the encoding given to the converter.
    // Adobe's StandardEncoding has nothing at 0xC0.
    for (const std::uint32_t code : {0x41u /* A */, 0x7Au /* z */, 0xE9u /* eacute */, 0xC0u /* Agrave */}) {
        dt::GlyphRecord glyph{};
        EXPECT_EQ(dt::f_chr_out(engine, code, 0, 0, &glyph), 0);
        EXPECT_NE(glyph.bitmap, nullptr) << code;
    }
    dt::f_exit(engine);
}

}  // namespace
