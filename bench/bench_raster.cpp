// Rendering the first pages of the shared corpus with the raster device at 150 dpi (vector
// content only: images and text are not drawn yet), against pdftoppm rendering the same files
// at the same resolution. Time per page; pdftoppm's time includes starting the program.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pdf/content/page/PdfPage.h"
#include "indexes/Libraries.h"
#include "pdf/devices/PdfDevice_for_DType.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/V5R_Exception.h"
#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"

namespace {

// Times drawing page 1 of each usable corpus file in this process, next to one pdftoppm process
// per file. Both benchmarks take their work from one shared Corpus, built on first use, which
// opens the files and keeps only pages that survive a trial render. Each page is drawn by
// Corpus::Render on a new SinkDevice, so device setup and teardown count in the timed loop, while
// opening the documents does not.
constexpr double kZoom = 150.0 / 72;

// Paints into its planes and copies nothing out.
class SinkDevice : public PdfDevice_for_DType {
public:
    SinkDevice(std::int32_t width, std::int32_t height) : width_(width), height_(height) {}
    // Released here because virtual calls still reach this class's overrides; once the base
    // destructor runs, they no longer do.
    ~SinkDevice() override { ReleaseEngine(); }
    v5r::Rect& GetDeviceRect(v5r::Rect& out) override {
        return out = v5r::Rect(0, 0, width_, height_);
    }
    v5r::Rect& GetClipBox(v5r::Rect& out) override { return out = clip_; }
    void SetClipRect(v5r::Rect rect) override { clip_ = rect; }
    void PrepareImageKeyed(PdfImage&) override {}
    void ReleaseImageKeyed(PdfImage&) override {}
    void DrawImage(PdfImage&, double, double) override {}
    void PrepareImage(PdfImage&) override {}
    void ReleaseImage(PdfImage&) override {}
    void DrawImageMask(PdfImage&, double, double, std::uint32_t) override {}
    void InitFont(PdfFont&) override {}
    void ReleaseFont(PdfFont&) override {}
    void Blit(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}

private:
    std::int32_t width_;
    std::int32_t height_;
    v5r::Rect clip_;
};

struct Page {
    std::string file;
    // Not owned: the page's document is held in Corpus::documents.
    PdfPage* page;
};

struct Corpus {
    std::vector<std::unique_ptr<PdfDocument>> documents;
    std::vector<Page> pages;

    Corpus() {
        Kv::Libraries::Start();
        const std::filesystem::path folder = varolis::testing::CorpusDir() / "pdf";
        // With an empty corpus path, folder would be the relative "pdf" and could match a
        // directory under the working directory, so emptiness is tested separately.
        if (varolis::testing::CorpusDir().empty() || !std::filesystem::is_directory(folder)) return;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            auto document = std::make_unique<PdfDocument>();
            try {
                if (!document->Init(entry.path().string(), true, 3) || document->GetPageCount() < 1)
                    continue;
                PdfPage* page = document->GetPage(0);
                document->AddRefPage(page);
                // A page that throws V5R_EXCEPTION is left out here, as the timed loop has no
                // handler; the document goes with it at the end of this pass.
                if (!Renders(*page)) continue;
                pages.push_back({entry.path().string(), page});
            } catch (const V5R_EXCEPTION&) {
                continue;
            }
            // Moving the unique_ptr leaves the document itself in place, so the page pointer
            // stored above stays good.
            documents.push_back(std::move(document));
        }
    }

    static bool Renders(PdfPage& page) {
        try {
            Render(page);
            return true;
        } catch (const V5R_EXCEPTION&) {
            return false;
        }
    }

    static void Render(PdfPage& page) {
        const v5r::Rect box = page.GetViewPageRect();
        // The cast truncates, so the added 1 leaves room for a partial last pixel: a width of 100
        // gives 208.33 + 1, hence 209.
        SinkDevice device(static_cast<std::int32_t>(box.width * kZoom + 1),
                          static_cast<std::int32_t>(box.height * kZoom + 1));
        device.SetZoom(kZoom);
        device.AttachPage(&page);
        device.Render(0);
    }
};

Corpus& TheCorpus() {
    static Corpus corpus;
    return corpus;
}

void BM_RasterDevice(benchmark::State& state) {
    // The first call loads the corpus, outside the timed loop.
    Corpus& corpus = TheCorpus();
    if (corpus.pages.empty()) {
        state.SkipWithError("no corpus pages");
        return;
    }
    for (auto _ : state) {
        for (const Page& page : corpus.pages) Corpus::Render(*page.page);
    }
    // One iteration covers the whole corpus, so items are pages: 20 iterations over 10 pages count
    // as 200.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(corpus.pages.size()));
}
BENCHMARK(BM_RasterDevice)->Unit(benchmark::kMillisecond);

void BM_Pdftoppm(benchmark::State& state) {
    Corpus& corpus = TheCorpus();
    if (corpus.pages.empty()) {
        state.SkipWithError("no corpus pages");
        return;
    }
    varolis::testing::ScratchDir scratch;
    // Every file writes to this same prefix, so each picture replaces the last.
    const std::string prefix = (scratch / "page").string();
    for (auto _ : state) {
        for (const Page& page : corpus.pages) {
            varolis::testing::RunProgram(
                {"pdftoppm", "-r", "150", "-f", "1", "-l", "1", "-singlefile", page.file, prefix});
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(corpus.pages.size()));
}
BENCHMARK(BM_Pdftoppm)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
