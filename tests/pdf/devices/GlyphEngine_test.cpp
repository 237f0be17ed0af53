// What the raster device leaves in the font manager's shared glyph engine: typefaces go with
// the device font that made them, glyph draws leave none of the device's planes selected, and
// font programs with impossible declared lengths are never copied.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "pdf/content/page/PdfPage.h"
#include "pdf/devices/DTypeMgr.h"
#include "pdf/document/PdfDocument.h"
#include "platform/dtype/DTypeEngine.h"
#include "support/core/V5R_Exception.h"
#include "tests/pdf/devices/PixelDevice.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

using raster_testing::PixelDevice;
using varolis::testing::PdfFixture;
using varolis::testing::ScratchDir;

const char kTrueTypeFont[] = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A page of text in a standard font (drawn with a substitute face) and, as /F2, a TrueType
// font with the program and the declared lengths given.
// The first line lies under a URI link.
std::string TextPage(const std::string& program, const std::string& declaredLengths,
                     const std::string& programKey = "/FontFile2") {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 200] >>");
    f.Add(3, "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 10 0 R /F2 11 0 R >> >> "
             "/Contents 4 0 R /Annots [<< /Type /Annot /Subtype /Link /Rect [0 140 200 200] "
             "/Border [0 0 0] /A << /S /URI /URI (http://example.com/) >> >>] >>");
    f.AddStream(4, "", "BT /F1 24 Tf 10 150 Td (Glyphs) Tj /F2 12 Tf 0 -40 Td (More) Tj ET");
    f.Add(10, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    f.Add(11, "<< /Type /Font /Subtype /TrueType /BaseFont /Declared /FirstChar 32 /LastChar 126 "
              "/FontDescriptor 12 0 R >>");
    f.Add(12,
          "<< /Type /FontDescriptor /FontName /Declared /Flags 32 " + programKey + " 13 0 R >>");
    f.AddStream(13, declaredLengths, program);
    f.SetTrailer("/Root 1 0 R");
    return f.Build();
}

class GlyphEngine : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kTrueTypeFont)) GTEST_SKIP() << kTrueTypeFont << " is missing";
        const std::string program = ReadFile(kTrueTypeFont);
        const auto path = scratch_.Write(
            "text.pdf", TextPage(program, "/Length1 " + std::to_string(program.size())));
        ASSERT_TRUE(document_.Init(path.string(), false, 3));
        if (DTypeMgr::Instance()->GetSubstitute(DTypeMgr::kSansRegular).path.empty())
            GTEST_SKIP() << "no substitute face (Liberation Sans) is installed";
    }
    static platform::dtype::DTypeEngine& Engine() { return *DTypeMgr::Instance()->GetEngine(); }
    PdfView* Page() { return document_.GetPage(0); }

    ScratchDir scratch_;
    PdfDocument document_;
};

// Devices come and go while another holds the same fonts: each gives its typefaces back, so
// the engine holds no more than before, and repainting makes none.
TEST_F(GlyphEngine, TypefacesGoWithTheirDeviceFont) {
    const std::size_t fontsBefore = Engine().FontCount();
    const std::size_t typefacesBefore = Engine().TypefaceCount();
    {
        PixelDevice holder(200, 200);
        holder.AttachPage(Page());
        holder.Render(0);
        const std::size_t typefaces = Engine().TypefaceCount();
        EXPECT_GT(typefaces, typefacesBefore);
        holder.Render(0);
        EXPECT_EQ(Engine().TypefaceCount(), typefaces);
        for (int i = 0; i < 5; ++i) {
            PixelDevice device(200, 200);
            device.AttachPage(Page());
            device.Render(0);
            device.AttachPage(nullptr);
        }
        EXPECT_EQ(Engine().TypefaceCount(), typefaces);
        holder.AttachPage(nullptr);
    }
    EXPECT_EQ(Engine().FontCount(), fontsBefore);
    EXPECT_EQ(Engine().TypefaceCount(), typefacesBefore);
}

// Draws every glyph through DrawGlyph, as the base device does; can drop the manager's fonts
// behind the device's back once its first font is made.
class GlyphByGlyphDevice : public PixelDevice {
public:
    GlyphByGlyphDevice() : PixelDevice(200, 200) {}
    ~GlyphByGlyphDevice() override { ReleaseEngine(); }
    void DrawText(PdfFont& font, const v5r::Rect& box, const std::vector<v5r::Point>& positions,
                  const std::vector<std::uint32_t>& codes) override {
        PdfDevice::DrawText(font, box, positions, codes);
    }
    void InitFont(PdfFont& font) override {
        PixelDevice::InitFont(font);
        if (dropFonts) DTypeMgr::Instance()->RemoveAllFonts();
    }
    bool dropFonts = false;
};

TEST_F(GlyphEngine, GlyphDrawsLeaveNoPlaneSelected) {
    for (const bool dropFonts : {false, true}) {
        SCOPED_TRACE(dropFonts ? "typeface gone" : "drawn");
        GlyphByGlyphDevice device;
        device.dropFonts = dropFonts;
        device.AttachPage(Page());
        try {
            device.Render(0);
        } catch (const V5R_EXCEPTION& e) {
            EXPECT_STREQ(e.what(), "PdfDevice_for_DType::TextDrawEmb1()");
        }
        EXPECT_FALSE(Engine().HasSurface());
        device.AttachPage(nullptr);
    }
}

// With the link-text switch on, glyphs over a URI link take the link-text colour and the
// others keep the text colour (black).
TEST_F(GlyphEngine, LinkTextTakesTheLinkColour) {
    PixelDevice device(200, 200);
    device.SetLinkText(1, PackRGB({0, 0, 255}));
    device.AttachPage(Page());
    device.Render(0);
    // Inked pixels (red well below white) of the first line: all of them blue.
    int ink = 0;
    int blue = 0;
    for (int y = 25; y < 55; ++y) {
        for (int x = 0; x < 200; ++x) {
            const PdfRGB p = device.At(x, y);
            if (p.red >= 128) continue;
            ++ink;
            blue += p.blue > 200 ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 50);
    EXPECT_EQ(blue, ink);
    device.AttachPage(nullptr);
    PixelDevice plain(200, 200);
    plain.AttachPage(Page());
    plain.Render(0);
    int dark = 0;
    for (int y = 25; y < 55; ++y) {
        for (int x = 0; x < 200; ++x) dark += plain.At(x, y).blue < 64 ? 1 : 0;
    }
    EXPECT_GT(dark, 50);
    plain.AttachPage(nullptr);
}

// Declared lengths are checked before the program is decoded and copied: a font whose
// lengths cannot be is drawn with a substitute, with a warning. A Type 1 program is passed over
// for its own markers, and refused only when it has none.
TEST(GlyphPrograms, ImpossibleDeclaredLengthsAreRefused) {
    struct Case {
        const char* lengths;
        const char* key;
        const char* program;
        const char* warning;
    };
    const Case cases[] = {
        {"/Length1 99999999999", "/FontFile2", "not really a TrueType program",
         "PdfFont::LoadFontProgram() - Font program too large (/Declared)"},
        {"/Length1 20 /Length2 40000000", "/FontFile2", "not really a TrueType program",
         "PdfFont::LoadFontProgram() - Font program too large (/Declared)"},
        {"/Length1 -5", "/FontFile2", "not really a TrueType program",
         "PdfFont::LoadFontProgram() - Invalid font program length (/Declared)"},
        {"/Length1 99999999999", "/FontFile", "%!PS-AdobeFont-1.0: no encrypted part",
         "PdfFont::LoadFontProgram() - Font program too large (/Declared)"},
        {"/Length1 10 /Length2 2000", "/FontFile", "not a Type 1 program, but eexec",
         "PdfFont::LoadFontProgram() - Invalid font program length (/Declared)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.lengths);
        ScratchDir scratch;
        PdfDocument document;
        ASSERT_TRUE(document.Init(
            scratch.Write("t.pdf", TextPage(c.program, c.lengths, c.key)).string(), false, 3));
        PixelDevice device(200, 200);
        device.SetWarnings(1);
        device.AttachPage(document.GetPage(0));
        device.Render(0);
        EXPECT_GE(device.GetMessageCount(c.warning), 1);
        device.AttachPage(nullptr);
    }
}

}  // namespace
