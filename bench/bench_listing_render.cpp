// Drawing of page-description pages: 100 generated listing pages (two columns of listings with
// leaders, headings, rules and a panel) are loaded, laid out and drawn at screen resolution
// into an image surface, as the page control does; the rate is reported as pages per second.
// The zoom argument is the page control's zoom in percent.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "indexes/Libraries.h"
#include "book/sections/kvf/KvPage.h"
#include "platform/gdi/DeviceContext.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPages = 100;
constexpr int kLinesPerColumn = 40;

const char* const kHeader =
    "1 10 1.0 |Arial| FT\n"
    "2 12 1.0 |Times New Roman| FT\n"
    "600 2 20 40 320 0 0 0 260 20 10 10 20 20 PD\n";

std::string Phone(int page, int line) {
    char text[16];
    std::snprintf(text, sizeof text, "555-%02d%02d", page % 100, line % 100);
    return text;
}

// One page: a full-width heading panel, then two columns of listings with leaders, a rule
// under every tenth listing.
std::string ListingPage(int page) {
    std::string text = "0 0 COL\n20 40 620 40 620 64 20 64 0 3 P\n";
    text += "-1 60 (f2:12) C(0) |SPRINGFIELD  White Pages  " + std::to_string(page) + "| H\n";
    for (int column = 1; column <= 2; ++column) {
        const int x = column == 1 ? 40 : 320;
        text += std::to_string(column) + " 70 COL\n";
        for (int line = 0; line < kLinesPerColumn; ++line) {
            const int y = 90 + line * 18;
            const std::string name =
                "Listing " + std::to_string(page) + "-" + std::to_string(column * 100 + line);
            text += std::to_string(x) + " " + std::to_string(y) + " (f1:10) C(0) |" + name +
                    "----- " + Phone(page, column * kLinesPerColumn + line) + "| T\n";
            if (line % 10 == 9) {
                text += std::to_string(x) + " " + std::to_string(y + 4) + " " +
                        std::to_string(x + 260) + " " + std::to_string(y + 4) + " 1 0 L\n";
            }
        }
    }
    return text;
}

class ListingBook {
public:
    ListingBook() {
        std::ofstream(dir_ / "wp.fnt") << kHeader;
        for (int page = 1; page <= kPages; ++page) {
            char name[32];
            std::snprintf(name, sizeof name, "%02d/wp%04d.kvf", page / 100, page % 100);
            fs::create_directories((dir_ / "pages" / name).parent_path());
            std::ofstream(dir_ / "pages" / name) << ListingPage(page);
        }
    }
    std::string Prefix() const { return (dir_ / "pages").string() + "/"; }
    std::string Header() const { return (dir_ / "wp.fnt").string(); }
    std::string Fonts() const { return dir_.path().string() + "/"; }

private:
    varolis::testing::ScratchDir dir_;
};

void BM_DrawListingPages(benchmark::State& state) {
    Kv::Libraries::Start();
    const ListingBook book;
    const auto zoom = static_cast<std::int32_t>(state.range(0));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1600, 2200);
    auto dc = gdi::DeviceContext::CreateForSurface(surface);
    KVF::KvPage page;
    for (auto _ : state) {
        for (int number = 1; number <= kPages; ++number) {
            page.Load(7, book.Prefix(), book.Header(), book.Fonts(), number, 0);
            page.Prepare(zoom);
            page.Draw(*dc);
        }
    }
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kPages,
                                                   benchmark::Counter::kIsRate);
    dc.reset();
    cairo_surface_destroy(surface);
    Kv::Libraries::Stop();
}
BENCHMARK(BM_DrawListingPages)->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
