// Decoding and placing the images of the shared corpus: the image XObjects of the first pages of
// every file are collected once as read (dictionary and filtered data), then each iteration decodes
// them through their filters, reads them into PdfImage and transforms them to their own size,
// upright and turned by 30 degrees; time per megapixel of samples. pdfimages extracts the
// images of the same pages in the same run, for comparison.

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pdf/content/engine/PdfCmd_Do.h"
#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/image/PdfImage.h"
#include "pdf/content/page/PdfPage.h"
#include "indexes/Libraries.h"
#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/V5R_Exception.h"
#include "tests/testing/ImageFixtures.h"
#include "tests/testing/NullDevice.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace images = varolis::testing::images;

constexpr std::int32_t kPages = 20;

struct Corpus {
    // The documents stay open: the copies below resolve references through their tables.
    std::vector<std::unique_ptr<PdfDocument>> documents;
    // Copies of the image streams as read, so each iteration decodes them afresh.
    std::vector<std::unique_ptr<PdfDirectObj>> streams;
    std::set<std::string> files;
    double megapixels = 0;

    Corpus() {
        Kv::Libraries::Start();
        const std::filesystem::path folder = varolis::testing::CorpusDir() / "pdf";
        if (varolis::testing::CorpusDir().empty() || !std::filesystem::is_directory(folder)) return;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) Collect(entry.path());
    }

    void Collect(const std::filesystem::path& file) {
        auto document = std::make_unique<PdfDocument>();
        try {
            if (!document->Init(file.string(), true, 3)) return;
            for (std::int32_t i = 0; i < document->GetPageCount() && i < kPages; ++i) {
                PdfPage* page = document->GetPage(i);
                document->AddRefPage(page);
                varolis::testing::NullDevice device;
                device.AttachPage(page);
                // Without drawing images, so that their streams stay as read.
                device.Render(PdfEngine::kNoXObjects);
                for (auto& command : *device.GetCommands())
                    Take(dynamic_cast<PdfCmd_Do*>(command.get()), file);
            }
        } catch (const V5R_EXCEPTION&) {
        }
        documents.push_back(std::move(document));
    }

    void Take(PdfCmd_Do* draw, const std::filesystem::path& file) {
        if (!draw) return;
        PdfDirectObj* xObject = draw->GetXObj();
        PdfDirectObj* subtype = xObject->Get("/Subtype");
        if (!subtype || subtype->GetText() != "/Image" || xObject->IsConverted()) return;
        PdfDirectObj* width = xObject->Get("/Width");
        PdfDirectObj* height = xObject->Get("/Height");
        if (!width || !height || !width->IsNumber() || !height->IsNumber()) return;
        megapixels += static_cast<double>(width->GetInteger()) * height->GetInteger() / 1e6;
        files.insert(file.string());
        streams.push_back(std::make_unique<PdfDirectObj>(*xObject));
    }
};

const Corpus& Data() {
    static const Corpus corpus;
    return corpus;
}

void Report(benchmark::State& state, double megapixels) {
    state.counters["Mpx"] = benchmark::Counter(megapixels * static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
    state.counters["s/Mpx"] =
        benchmark::Counter(megapixels * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Angle 0 places each image upright at its own size; 30 turns it by shears.
void BM_DecodeAndTransform(benchmark::State& state) {
    const Corpus& corpus = Data();
    if (corpus.streams.empty()) {
        state.SkipWithError("no corpus images");
        return;
    }
    const double radians = static_cast<double>(state.range(0)) * M_PI / 180;
    varolis::testing::NullDevice device;
    for (auto _ : state) {
        for (const auto& stream : corpus.streams) {
            PdfDirectObj copy(*stream);
            PdfImage image;
            try {
                image.Init(&device, &copy, copy.GetStream());
                const double w = image.GetWidth();
                const double h = image.GetHeight();
                image.Transform(1, 1,
                                PdfMatrix(w * std::cos(radians), -w * std::sin(radians),
                                          h * std::sin(radians), -h * std::cos(radians), 0, h));
            } catch (const V5R_EXCEPTION&) {
            }
            benchmark::DoNotOptimize(image.GetRGB());
        }
    }
    Report(state, corpus.megapixels);
}
BENCHMARK(BM_DecodeAndTransform)->Arg(0)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();

// pdfimages writing the images of the same pages as PNM files.
void BM_Pdfimages(benchmark::State& state) {
    const Corpus& corpus = Data();
    if (corpus.files.empty() || !images::RunTool("command -v pdfimages >/dev/null")) {
        state.SkipWithError("no corpus images or no pdfimages");
        return;
    }
    varolis::testing::ScratchDir scratch;
    for (auto _ : state) {
        for (const std::string& file : corpus.files) {
            images::RunTool("pdfimages -l " + std::to_string(kPages) + " " + images::Quote(file) +
                            " " + images::Quote(scratch / "im") + " 2>/dev/null");
        }
    }
    Report(state, corpus.megapixels);
}
BENCHMARK(BM_Pdfimages)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
