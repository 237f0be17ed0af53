// Exporting one directory page (Letter, 61 lines of Helvetica, one red box, a number) to a JPEG picture
// 1200 pixels wide through PdfPageImageExport::ExportPageJpeg, in pages per second, next to
// `pdftoppm -jpeg` making the same picture of the same page (run as a process, so its start-up
// is counted). The page is made by ghostscript and qpdf when the benchmark starts.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/DirectoryPagesPdf.h"
#include "pdf/content/page/PdfPage.h"
#include "indexes/Libraries.h"
#include "pdf/content/page/PdfPageUse.h"
#include "pdf/devices/PdfPageImageExport.h"
#include "pdf/document/PdfDocument.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::RunTool;
using varolis::testing::ShellQuote;

// A Letter page is pictured 1200 pixels wide: 72 * 1200 / 612 dots per inch.
constexpr const char* kPictureResolution = "141.18";

struct Files {
    varolis::testing::ScratchDir scratch;
    fs::path page = scratch / "page.pdf";

    Files() { varolis::bench::MakeDirectoryPagesPdf(page, 1); }
};

const Files& TheFiles() {
    static const Files files;
    return files;
}

void BM_ExportPageJpeg(benchmark::State& state) {
    PdfDocument document;
    if (!document.Init(TheFiles().page.string(), false, 3)) {
        state.SkipWithError("the page does not open");
        return;
    }
    v5r::Rect crop;
    {
        PdfPageUse page(document, 0);
        crop = page.get()->GetCropBox();
    }
    const std::string out = (TheFiles().scratch / "page.jpg").string();
    for (auto _ : state)
        PdfPageImageExport::ExportPageJpeg(document, out, 1200 / 612.0, 0, crop, 150, 75);
    state.counters["pages_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PdftoppmPageJpeg(benchmark::State& state) {
    const std::string out = (TheFiles().scratch / "pdftoppm").string();
    for (auto _ : state) {
        RunTool(std::string("pdftoppm -jpeg -jpegopt quality=75 -singlefile -r ") +
                kPictureResolution + " " + ShellQuote(TheFiles().page.string()) + " " +
                ShellQuote(out));
    }
    state.counters["pages_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ExportPageJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PdftoppmPageJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    Kv::Libraries::Start();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
