// The listing renderer: a sample page with every record kind drawn into an image surface and
// compared with reference images drawn independently (tools/make_kvf_references.py), the page
// rectangle, zoom changes and reloads, bitmap placement, the highlighted line, the printer's
// leader character and unreadable bitmaps.
#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "book/FontInstaller.h"
#include "book/sections/kvf/KvPage.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::ScratchDir;

std::filesystem::path ReferenceDir() {
    return varolis::testing::SourceDir() / "tests/book/sections/references/kvf_draw";
}

struct Surface {
    explicit Surface(int width, int height)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)) {
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    ~Surface() { cairo_surface_destroy(surface); }
    std::uint32_t Pixel(int x, int y) const {
        cairo_surface_flush(surface);
        const auto* row = cairo_image_surface_get_data(surface) +
                          static_cast<std::size_t>(y) * cairo_image_surface_get_stride(surface);
        return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
    }
    cairo_surface_t* surface;
};

// The share of pixels whose colour differs by more than a third of the range in a channel.
double DifferingShare(cairo_surface_t* a, cairo_surface_t* b) {
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    const int width = cairo_image_surface_get_width(a);
    const int height = cairo_image_surface_get_height(a);
    if (width != cairo_image_surface_get_width(b) || height != cairo_image_surface_get_height(b))
        return 1;
    std::size_t differing = 0;
    for (int y = 0; y < height; ++y) {
        const auto* ra = reinterpret_cast<const std::uint32_t*>(
            cairo_image_surface_get_data(a) +
            static_cast<std::size_t>(y) * cairo_image_surface_get_stride(a));
        const auto* rb = reinterpret_cast<const std::uint32_t*>(
            cairo_image_surface_get_data(b) +
            static_cast<std::size_t>(y) * cairo_image_surface_get_stride(b));
        for (int x = 0; x < width; ++x) {
            for (int shift = 0; shift < 24; shift += 8) {
                const int ca = static_cast<int>(ra[x] >> shift & 0xFF);
                const int cb = static_cast<int>(rb[x] >> shift & 0xFF);
                if (std::abs(ca - cb) > 85) {
                    ++differing;
                    break;
                }
            }
        }
    }
    return static_cast<double>(differing) / (static_cast<double>(width) * height);
}

class KvPageDraw : public ::testing::Test {
protected:
    void LoadSample(KVF::KvPage& page) {
        const std::filesystem::path dir = ReferenceDir();
        page.Load(7, (dir / "pages").string() + "/", (dir / "wp.fnt").string(),
                  (dir / "fonts").string() + "/", 1, 0);
    }
    // Draws the page at a zoom on a white surface of the reference's size and answers the
    // share of pixels that differ from the reference.
    double CompareWithReference(KVF::KvPage& page, const std::string& name) {
        cairo_surface_t* reference =
            cairo_image_surface_create_from_png((ReferenceDir() / name).string().c_str());
        EXPECT_EQ(cairo_surface_status(reference), CAIRO_STATUS_SUCCESS) << name;
        Surface drawn(cairo_image_surface_get_width(reference),
                      cairo_image_surface_get_height(reference));
        auto dc = gdi::DeviceContext::CreateForSurface(drawn.surface);
        page.Draw(*dc);
        const double share = DifferingShare(drawn.surface, reference);
        if (share > kTolerance) {
            const std::string out = ::testing::TempDir() + "drawn_" + name;
            cairo_surface_write_to_png(drawn.surface, out.c_str());
            ADD_FAILURE() << name << ": " << share << " of the pixels differ; drawn: " << out;
        }
        cairo_surface_destroy(reference);
        return share;
    }
    const KVF::PageItem* FindRun(const KVF::KvPage& page, const std::string& text) {
        for (const auto& block : page.GetBlocks()) {
            for (const auto& item : block.items) {
                if (item.Text() && item.Text()->text == text) return &item;
            }
        }
        return nullptr;
    }
    void TearDown() override { Kv::FontInstaller::Cleanup(); }

    // Anti-aliased glyph edges may differ between font library versions; a missing or moved
    // run, leader or bitmap differs in far more pixels.
    static constexpr double kTolerance = 0.0001;
};

TEST_F(KvPageDraw, EveryRecordKindMatchesTheReferenceAtZoom100And150) {
    KVF::KvPage page;
    LoadSample(page);
    page.Prepare(100);
    CompareWithReference(page, "zoom100.png");
    page.Prepare(150);
    CompareWithReference(page, "zoom150.png");
}

TEST_F(KvPageDraw, SelectedLineIsWhiteOnABlackColumnWideRectangle) {
    KVF::KvPage page;
    LoadSample(page);
    page.Layout();
    const KVF::PageItem* line = FindRun(page, "Jones Ann");
    ASSERT_NE(line, nullptr);
    page.SetSelectedItem(line);
    CompareWithReference(page, "zoom100_selected.png");

    Surface surface(640, 280);
    auto dc = gdi::DeviceContext::CreateForSurface(surface.surface);
    const gdi::RectL rect = page.GetItemRect(*dc, line);
    EXPECT_EQ(rect.left, 40);
    EXPECT_EQ(rect.right, 300);
    EXPECT_EQ(rect.bottom, 126);
    EXPECT_GT(rect.bottom - rect.top, 15);
    page.Draw(*dc);
    EXPECT_EQ(surface.Pixel(rect.left, rect.top), 0x000000U);
    EXPECT_EQ(surface.Pixel(rect.right - 1, rect.top), 0x000000U);
    EXPECT_EQ(surface.Pixel(rect.left - 1, rect.top), 0xFFFFFFU);
    EXPECT_EQ(surface.Pixel(rect.right, rect.top), 0xFFFFFFU);
    EXPECT_EQ(page.GetItemRect(*dc, nullptr), gdi::RectL{});
}

TEST_F(KvPageDraw, PrinterLeadersAreAlwaysHyphens) {
    ScratchDir dir;
    const std::filesystem::path ref = ReferenceDir();
    std::string header = ScratchDir::Read(ref / "wp.fnt") + ". LD\r\n";
    dir.Write("wp.fnt", header);
    dir.Write("pages/00/wp0001.kvf",
              "1 10 COL\r\n40 20 (f1:10) C(0) |Listings| T\r\n"
              "40 40 (f1:10) C(0) |Dots Ann..... 555-1234| T\r\n");
    KVF::KvPage page;
    page.Load(7, (dir / "pages").string() + "/", (dir / "wp.fnt").string(), "", 1, 0);
    const std::string pdf = (dir / "printer.pdf").string();
    int leaders = 0;
    cairo_surface_t* surface = cairo_pdf_surface_create(pdf.c_str(), 612, 792);
    {
        auto dc = gdi::DeviceContext::CreatePrinter(surface, 612, 792, 72);
        ASSERT_TRUE(dc);
        page.Draw(*dc);
        // The whole leaders that fit between the name and its blank and the phone number
        // ending at the column's right edge (x 40 + 260) after its blank.
        dc->SelectFont(page.GetFont(1, 10));
        const auto width = [&](const char* text) {
            gdi::SizeL size;
            dc->GetTextExtentPoint32(text, &size);
            return size.cx;
        };
        const std::int32_t from = 40 + width("Dots Ann") + width(" ");
        const std::int32_t to = 300 - width(" 555-1234") - width(" ");
        leaders = static_cast<int>((to - from) / (width("----------") * 0.1));
        dc->SelectFont(nullptr);
        dc->EndPage();
        dc->EndDoc();
    }
    cairo_surface_destroy(surface);
    const std::string command = "pdftotext -layout '" + pdf + "' - 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) GTEST_SKIP() << "pdftotext cannot be started";
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    if (pclose(pipe) != 0) GTEST_SKIP() << "pdftotext is missing or failed";
    EXPECT_NE(text.find("Dots Ann"), std::string::npos) << text;
    EXPECT_NE(text.find("555-1234"), std::string::npos) << text;
    EXPECT_EQ(text.find(".."), std::string::npos) << text;
    const std::size_t start = text.find("Dots Ann");
    ASSERT_NE(start, std::string::npos);
    const std::string line = text.substr(start, text.find('\n', start) - start);
    ASSERT_GT(leaders, 3);
    EXPECT_EQ(std::count(line.begin(), line.end(), '-'), leaders + 1) << line;
}

TEST_F(KvPageDraw, PageRectangleByShape) {
    struct Case {
        int width;
        int height;
        double rectWidth;
        double rectHeight;
    };
    const Case cases[] = {
        {600, 800, 600, 800},
        {800, 600, 800, 800 * 1.2941176470588236},
        {800, 800, 800, 800 * 1.2941176470588236},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        // Content width and margins make the width; the lowest item and V1 + V2 the height.
        dir.Write("wp.fnt", "1 10 1.0 |Arial| FT\r\n" + std::to_string(c.width - 20) +
                                " 1 0 10 0 0 0 0 100 0 5 5 10 10 PD\r\n");
        dir.Write("pages/00/wp0001.kvf",
                  "1 0 COL\r\n10 " + std::to_string(c.height - 10) + " (f1:10) C(0) |Last| LT\r\n");
        KVF::KvPage page;
        page.Load(7, (dir / "pages").string() + "/", (dir / "wp.fnt").string(), "", 1, 0);
        const v5r::Rect rect = page.GetPageRect();
        EXPECT_FALSE(page.IsLayoutPending());
        EXPECT_DOUBLE_EQ(rect.x, 0);
        EXPECT_DOUBLE_EQ(rect.y, 0);
        EXPECT_DOUBLE_EQ(rect.width, c.rectWidth) << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(rect.height, c.rectHeight) << c.width << "x" << c.height;
    }
}

TEST_F(KvPageDraw, ZoomChangeFromAnotherZoomReloadsThePageFile) {
    ScratchDir dir;
    dir.Write("wp.fnt", ScratchDir::Read(ReferenceDir() / "wp.fnt"));
    dir.Write("pages/00/wp0001.kvf", "1 10 COL\r\n40 40 (f1:10) C(0) |First| LT\r\n");
    KVF::KvPage page;
    page.Load(7, (dir / "pages").string() + "/", (dir / "wp.fnt").string(), "", 1, 0);
    page.Prepare(150);
    ASSERT_NE(FindRun(page, "First"), nullptr);
    EXPECT_EQ(FindRun(page, "First")->x, 60);
    // A file changed on disk shows that 150 -> 200 reads the page again, and the coordinates
    // are scaled from the file's, not from those at 150.
    dir.Write("pages/00/wp0001.kvf", "1 10 COL\r\n41 40 (f1:10) C(0) |Second| LT\r\n");
    page.Prepare(200);
    EXPECT_EQ(FindRun(page, "First"), nullptr);
    ASSERT_NE(FindRun(page, "Second"), nullptr);
    EXPECT_EQ(FindRun(page, "Second")->x, 82);
    EXPECT_EQ(FindRun(page, "Second")->y, 80);
    EXPECT_EQ(page.GetZoom(), 200);
    EXPECT_EQ(page.GetHeader().columnWidth, 520);
}

TEST_F(KvPageDraw, BitmapsKeepTheirPlaceAtEveryZoom) {
    for (const int zoom : {50, 100, 150, 200, 300}) {
        KVF::KvPage page;
        LoadSample(page);
        page.Prepare(zoom);
        const double f = zoom * 0.01;
        const auto scaled = [f](int value) { return static_cast<int>(f * value + 0.5); };
        int bitmaps = 0;
        for (const auto& block : page.GetBlocks()) {
            for (const auto& item : block.items) {
                if (const auto* mono = std::get_if<KVF::MonoBitmapRecord>(&item.record)) {
                    ++bitmaps;
                    EXPECT_EQ(mono->x, scaled(330)) << zoom;
                    EXPECT_EQ(mono->y, scaled(140)) << zoom;
                    EXPECT_DOUBLE_EQ(mono->xScale, 2.0 * f);
                    EXPECT_EQ(item.y, static_cast<int>(scaled(140) + 8 * 2.0 * f)) << zoom;
                } else if (const auto* picture = std::get_if<KVF::PictureRecord>(&item.record)) {
                    ++bitmaps;
                    ASSERT_TRUE(picture->image) << zoom;
                    EXPECT_EQ(picture->y, scaled(190)) << zoom;
                    const double yScale = picture->width >= 0 ? 1.0 : 1.5 * f;
                    EXPECT_EQ(item.y, static_cast<int>(scaled(190) + 32 * yScale)) << zoom;
                }
            }
        }
        EXPECT_EQ(bitmaps, 3) << zoom;
    }
}

TEST_F(KvPageDraw, UnreadableBitmapIsReportedAndNotDrawn) {
    ScratchDir dir;
    dir.Write("wp.fnt", ScratchDir::Read(ReferenceDir() / "wp.fnt"));
    dir.Write("pages/00/wp0001.kvf",
              "1 10 COL\r\n40 40 2.0 2.0 C(0) |missing.txt| IMG\r\n"
              "40 80 1 1 C(0) |missing.bmp| D\r\n");
    std::vector<std::string> reports;
    KVF::KvPage::SetErrorReporter([&](const std::string& text) { reports.push_back(text); });
    KVF::KvPage page;
    const std::string prefix = (dir / "pages").string() + "/";
    page.Load(7, prefix, (dir / "wp.fnt").string(), "", 1, 0);
    Surface surface(200, 200);
    auto dc = gdi::DeviceContext::CreateForSurface(surface.surface);
    page.Draw(*dc);
    KVF::KvPage::SetErrorReporter(nullptr);
    ASSERT_EQ(reports.size(), 2U);
    EXPECT_NE(reports[0].find(prefix + "missing.txt"), std::string::npos) << reports[0];
    EXPECT_NE(reports[1].find(prefix + "missing.bmp"), std::string::npos) << reports[1];
    EXPECT_EQ(surface.Pixel(45, 45), 0xFFFFFFU);
}

TEST_F(KvPageDraw, FontFileNameCannotLeaveTheFontFolder) {
    const char* const system = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(system)) GTEST_SKIP() << "no DejaVu Sans font file";
    ScratchDir dir;
    dir.Write("wp.fnt",
              "1 10 1.0 ../evil.ttf |Varolis Sample Face| FT\r\n"
              "600 1 0 40 0 0 0 0 260 20 10 10 20 20 PD\r\n");
    dir.Write("pages/00/wp0001.kvf", "1 10 COL\r\n40 40 (f1:10) C(0) |Text| LT\r\n");
    std::filesystem::copy_file(system, dir / "evil.ttf");
    std::filesystem::create_directories(dir / "fonts");
    const std::string fonts = (dir / "fonts").string() + "/";
    {
        KVF::KvPage page;
        page.Load(7, (dir / "pages").string() + "/", (dir / "wp.fnt").string(), fonts, 1, 0);
        page.Layout();
        EXPECT_EQ(Kv::FontInstaller::CountEntries(), 0U)
            << "the file beside the font folder was used";
    }
    std::filesystem::copy_file(system, dir / "fonts" / "evil.ttf");
    KVF::KvPage page;
    page.Load(7, (dir / "pages").string() + "/", (dir / "wp.fnt").string(), fonts, 1, 0);
    page.Layout();
    EXPECT_EQ(Kv::FontInstaller::CountEntries(), 1U);
    EXPECT_FALSE(Kv::FontInstaller::CopyOf("Varolis Sample Face").empty());
}

}  // namespace
