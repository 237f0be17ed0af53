// Printing through the window device: a printer context over a Cairo PDF file, read back with
// pdftoppm.
#include <cairo-pdf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDocument.h"
#include "tests/pdf/devices/WinDevice.h"
#include "tests/testing/ImageFixtures.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/Peers.h"
#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
namespace images = varolis::testing::images;
using varolis::testing::PdfFixture;
using varolis::testing::ScratchDir;
using win_testing::WinDevice;

// One printed document of one page.
class PrintJob {
public:
    PrintJob(const fs::path& file, double widthPoints, double heightPoints, std::int32_t dpi)
        : surface_(cairo_pdf_surface_create(file.c_str(), widthPoints, heightPoints)),
          dc_(gdi::DeviceContext::CreatePrinter(surface_, widthPoints, heightPoints, dpi)) {}
    ~PrintJob() {
        dc_.reset();
        cairo_surface_destroy(surface_);
    }
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    gdi::DeviceContext& DC() { return *dc_; }
    // The viewport extent is `scale` times the window extent of the given size.
    void Map(std::int32_t width, std::int32_t height, std::int32_t scale) {
        dc_->SetMapMode(gdi::kMmAnisotropic);
        dc_->SetWindowExtEx(width, height);
        dc_->SetViewportExtEx(width * scale, height * scale);
    }
    void Finish() {
        dc_->EndPage();
        ASSERT_TRUE(dc_->EndDoc());
    }

private:
    cairo_surface_t* surface_;
    std::unique_ptr<gdi::DeviceContext> dc_;
};

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

class WinPrintedPage : public ::testing::Test {
protected:
    void SetUp() override {
        VAROLIS_REQUIRE_PROGRAMS("pdftoppm");
    }
    images::Pnm Rasterise(const fs::path& file, int dpi) {
        const fs::path prefix = scratch / "printed";
        EXPECT_EQ(varolis::testing::RunProgram({"pdftoppm", "-r", std::to_string(dpi),
                                                "-singlefile", file.string(), prefix.string()}),
                  0);
        return images::ReadPnm(prefix.string() + ".ppm");
    }
    static PdfRGB At(const images::Pnm& picture, int x, int y) {
        const std::size_t at = (static_cast<std::size_t>(y) * picture.width + x) * 3;
        return {picture.samples[at], picture.samples[at + 1], picture.samples[at + 2]};
    }
    ScratchDir scratch;
};

std::string PageFile(const std::string& mediaBox, const std::string& content) {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox " + mediaBox + " >>");
    f.Add(3, "<< /Type /Page /Parent 2 0 R /Resources << >> /Contents 4 0 R >>");
    f.AddStream(4, "", content);
    f.SetTrailer("/Root 1 0 R");
    return f.Build();
}

constexpr PdfRGB kWhite{255, 255, 255}, kRed{255, 0, 0}, kBlue{0, 0, 255};

TEST_F(WinPrintedPage, ABandIsCopiedAtTheViewportScale) {
    const fs::path printed = scratch / "band.pdf";
    {
        PrintJob job(printed, 100, 100, 72);
        job.Map(50, 50, 2);
        WinDevice device;
        device.SetDC(&job.DC());
        // A printer's device rectangle is its viewport; the clip box is in logical units.
        v5r::Rect rect;
        EXPECT_EQ(device.GetDeviceRect(rect), v5r::Rect(0, 0, 100, 100));
        EXPECT_EQ(device.GetClipBox(rect), v5r::Rect(0, 0, 50, 50));
        device.BeginPage();
        EXPECT_EQ(device.GetScaleX(), 2.0);
        EXPECT_EQ(device.GetScaleY(), 2.0);
        PdfPath square;
        square.MoveTo(10, 10);
        square.LineTo(20, 10);
        square.LineTo(20, 20);
        square.LineTo(10, 20);
        square.ClosePath();
        PdfGraphicsState& state = device.GetEngine()->GetState();
        state.fillSpace = device.GetDefaultColorSpace();
        state.fillColor = PdfColor{{255, 0, 0, 0, 0}};
        state.path = &square;
        device.FillPath();
        // The copy made the mapping one to one; the page end gives the old mapping back.
        EXPECT_EQ(job.DC().GetWindowExt(), (gdi::SizeL{100, 100}));
        device.EndPage();
        EXPECT_EQ(job.DC().GetWindowExt(), (gdi::SizeL{50, 50}));
        job.Finish();
    }
    const images::Pnm picture = Rasterise(printed, 72);
    ASSERT_EQ(picture.width, 100);
    struct Probe {
        int x, y;
        PdfRGB color;
    };
    // The square covers device pixels 20 to 39. pdftoppm smooths images it enlarges less
    // than four times, which blurs the edge pixels; the probes keep one pixel off the edges.
    const Probe probes[] = {
        {21, 21, kRed},   {38, 38, kRed},   {21, 38, kRed},   {30, 30, kRed},   {18, 30, kWhite},
        {41, 30, kWhite}, {30, 18, kWhite}, {30, 41, kWhite}, {10, 10, kWhite}, {60, 60, kWhite},
    };
    for (const Probe& p : probes) EXPECT_EQ(At(picture, p.x, p.y), p.color) << p.x << "," << p.y;
}

TEST_F(WinPrintedPage, APageLandsAtTheScaleAndOffsetAtThePrinterResolution) {
    const fs::path file = scratch.Write(
        "page.pdf",
        PageFile("[0 0 200 200]", "1 0 0 rg 20 20 80 60 re f 0 0 1 rg 120 120 60 60 re f"));
    PdfDocument document;
    ASSERT_TRUE(document.Init(file.string(), false, 3));
    const fs::path printed = scratch / "printed.pdf";
    std::int32_t bands = 0;
    {
        // 300 points of paper at 144 dpi: 600 device pixels, the page drawn at 72 dpi and
        // copied at twice its size.
        PrintJob job(printed, 300, 300, 144);
        job.Map(300, 300, 2);
        WinDevice device;
        device.SetDC(&job.DC());
        device.AttachPage(document.GetPage(0));
        device.SetZoom(1);
        device.SetOrigin(10, 20);
        device.Render(PdfEngine::kNoViewUpdate);
        bands = device.GetBandCount();
        device.AttachPage(nullptr);
        job.Finish();
    }
    const images::Pnm picture = Rasterise(printed, 144);
    ASSERT_EQ(picture.width, 600);
    ASSERT_EQ(picture.height, 600);
    // The red rectangle spans logical x 30 to 110 and y 140 to 200; the blue one x 130 to 190
    // and y 40 to 100; device pixels are twice that.
    struct Probe {
        int x, y;
        PdfRGB color;
    };
    const Probe probes[] = {
        {61, 281, kRed},    {218, 398, kRed},   {140, 340, kRed},   {57, 340, kWhite},
        {223, 340, kWhite}, {140, 277, kWhite}, {140, 403, kWhite}, {261, 81, kBlue},
        {378, 198, kBlue},  {257, 150, kWhite}, {383, 150, kWhite}, {300, 203, kWhite},
    };
    for (const Probe& p : probes) EXPECT_EQ(At(picture, p.x, p.y), p.color) << p.x << "," << p.y;
    // One copy of the one band, its 200 x 200 pixels compressed.
    const std::string bytes = ScratchDir::Read(printed);
    EXPECT_EQ(bands, 1);
    EXPECT_EQ(Count(bytes, "/Subtype /Image"), 1u);
    EXPECT_LT(bytes.size(), 200u * 200u * 3u / 20u);
}

TEST_F(WinPrintedPage, EachBandIsCopiedOnceAndCompressed) {
    const fs::path file = scratch.Write(
        "tall.pdf", PageFile("[0 0 1000 3000]",
                             "0 0 1 rg 100 100 800 2800 re f 1 0 0 rg 300 150 400 2700 re f"));
    PdfDocument document;
    ASSERT_TRUE(document.Init(file.string(), false, 3));
    const fs::path printed = scratch / "printed.pdf";
    std::int32_t bands = 0;
    {
        PrintJob job(printed, 1000, 3000, 72);
        job.Map(1000, 3000, 1);
        WinDevice device;
        device.SetDC(&job.DC());
        device.AttachPage(document.GetPage(0));
        device.Render(PdfEngine::kNoViewUpdate);
        bands = device.GetBandCount();
        device.AttachPage(nullptr);
        job.Finish();
    }
    const std::string bytes = ScratchDir::Read(printed);
    EXPECT_EQ(bands, 2);
    EXPECT_EQ(Count(bytes, "/Subtype /Image"), static_cast<std::size_t>(bands));
    EXPECT_LT(bytes.size(), 1000u * 3000u * 3u / 100u);
    const images::Pnm picture = Rasterise(printed, 36);
    ASSERT_EQ(picture.height, 1500);
    // Rows of every band: blue margin, red centre.
    for (const int y : {200, 1000, 1400}) {
        EXPECT_EQ(At(picture, 100, y), kBlue) << y;
        EXPECT_EQ(At(picture, 250, y), kRed) << y;
        EXPECT_EQ(At(picture, 20, y), kWhite) << y;
    }
}

}  // namespace
