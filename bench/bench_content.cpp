// Parsing and playing every page of the shared corpus into a device that draws nothing: MB of
// decoded content per second and the time per page. Each iteration binds every page afresh, so
// every page is parsed and played in one sweep, as a first render does.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "pdf/content/engine/PdfDevice.h"
#include "tests/testing/NullDevice.h"
#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/page/PdfPage.h"
#include "indexes/Libraries.h"
#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/V5R_Exception.h"
#include "tests/testing/ScratchDir.h"

namespace {

// Draws nothing, but still fetches the pattern when a path is filled with one, so that the
// engine's work for it counts in the time.
class NullDevice : public varolis::testing::NullDevice {
public:
    NullDevice() : varolis::testing::NullDevice(kRasterKind) {}
    void FillPath() override {
        if (GetEngine()->GetState().fillPattern) GetEngine()->GetPattern();
    }
};

// Size of a page's decoded content, whose entry may be one stream or an array of them. References
// are resolved first, for the entry and for each element. An array of streams of 300 and 200 bytes
// gives 500; a missing entry, or one of another kind, gives 0.
std::size_t ContentBytes(PdfPage& page) {
    PdfDirectObj* contents = page.GetPageObjects().contents;
    if (!contents) return 0;
    contents = contents->GetRefObject(page.GetViewId());
    if (contents->GetKind() == PdfDirectObj::kStream) return contents->GetStream().size();
    std::size_t bytes = 0;
    // The kind is tested before the element count is asked for, so anything but an array ends the
    // loop at once.
    for (std::size_t i = 0; contents->GetKind() == PdfDirectObj::kArray && i < contents->GetElementCount(); ++i) {
        PdfDirectObj* stream = (*contents)[static_cast<int>(i)].GetRefObject(page.GetViewId());
        if (stream->GetKind() == PdfDirectObj::kStream) bytes += stream->GetStream().size();
    }
    return bytes;
}

struct Corpus {
    std::vector<std::unique_ptr<PdfDocument>> documents;
    std::vector<PdfPage*> pages;
    std::size_t bytes = 0;

    Corpus() {
        Kv::Libraries::Start();
        const std::filesystem::path folder = varolis::testing::CorpusDir() / "pdf";
        // With no corpus folder the page list stays empty, which the benchmark reports as skipped.
        if (varolis::testing::CorpusDir().empty() || !std::filesystem::is_directory(folder)) return;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            auto document = std::make_unique<PdfDocument>();
            try {
                if (!document->Init(entry.path().string(), true, 3)) continue;
                // Takes at most the first 500 pages of a document, so that one long file does not
                // dominate the sweep.
                for (std::int32_t i = 0; i < document->GetPageCount() && i < 500; ++i) {
                    PdfPage* page = document->GetPage(i);
                    document->AddRefPage(page);
                    // The trial comes before the bytes are added, so a refused page counts neither
                    // in the size nor in the time.
                    if (!Plays(*page)) continue;
                    bytes += ContentBytes(*page);
                    pages.push_back(page);
                }
            } catch (const V5R_EXCEPTION&) {
                continue;
            }
            documents.push_back(std::move(document));
        }
    }

    // Pages that refuse to play are left out of the timing.
    static bool Plays(PdfPage& page) {
        // Each trial has its own device, so one that an exception stopped halfway is not used for
        // another page.
        NullDevice device;
        try {
            device.AttachPage(&page);
            device.Render(0);
            return true;
        } catch (const V5R_EXCEPTION&) {
            return false;
        }
    }
};

void BM_ParseAndPlayCorpus(benchmark::State& state) {
    // Static, so the documents are loaded and tried once even when the library calls this function
    // again with another iteration count.
    static Corpus corpus;
    if (corpus.pages.empty()) {
        state.SkipWithError("no corpus pages");
        return;
    }
    NullDevice device;
    for (auto _ : state) {
        for (PdfPage* page : corpus.pages) {
            device.AttachPage(page);
            device.Render(0);
            // Detaches the page after its turn; with a corpus of one page, the next sweep would
            // otherwise attach the page the device already holds.
            device.AttachPage(nullptr);
        }
    }
    const auto iterations = static_cast<double>(state.iterations());
    // The corpus size is that of one sweep, so it is multiplied by the number of sweeps.
    state.SetBytesProcessed(static_cast<std::int64_t>(corpus.bytes) * state.iterations());
    state.SetItemsProcessed(static_cast<std::int64_t>(corpus.pages.size()) * state.iterations());
    state.counters["pages"] = static_cast<double>(corpus.pages.size());
    // The rate is pages per second, and kInvert turns it into seconds per page: 10 sweeps of 200
    // pages in 4 seconds are 500 pages per second, reported as 0.002.
    state.counters["time_per_page"] = benchmark::Counter(iterations * static_cast<double>(corpus.pages.size()),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParseAndPlayCorpus)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
