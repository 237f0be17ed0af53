// The costliest cover pictures: how long the window's thread decodes each of the progressive
// JPEGs an outsider can put in a book as its cover, all at the decoder's pixel limit or past
// it, made by cjpeg:
//   RealCover          4096x4096 RGB, cjpeg's own progression: decoded, the largest real one
//   RepeatedLastScan   the same with its last scan repeated to 500 scans: given up at the first
//                      repeat, which libjpeg warns of as damage
//   ManyValidScans     4096x4096 RGB in 66 valid scans (each coefficient of the luminance in a
//                      scan of its own; cjpeg takes scripts of at most 100 scans): given up at
//                      the bound on the work
//   DeepRefinement     4096x4096 RGB whose coefficients come in eleven bit planes (a first scan
//                      and ten refinements per component, the most libjpeg's encoder allows): a
//                      valid progression of the costliest scans, given up at the bound
//   GreyPastTheLimit   8192x8192 grey, 500 scans: four times the pixel limit, refused at its
//                      header (the frame a limit in bytes once let through)
// Each reports whether the picture was decoded; the times are the window's worst moments.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "book/sections/PictureDecoder.h"
#include "tests/testing/ImageFixtures.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace images = varolis::testing::images;

// The file with its last scan (from its last start-of-scan marker to the end-of-image marker)
// repeated until it holds `scans` scans.
images::Bytes RepeatLastScan(images::Bytes jpeg, int scans) {
    int have = 0;
    std::size_t last = 0;
    for (std::size_t at = 0; at + 1 < jpeg.size(); ++at) {
        if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xDA) {
            ++have;
            last = at;
        }
    }
    const images::Bytes scan(jpeg.begin() + static_cast<std::ptrdiff_t>(last), jpeg.end() - 2);
    for (; have < scans; ++have) {
        jpeg.insert(jpeg.end() - 2, scan.begin(), scan.end());
    }
    return jpeg;
}

std::string SingleCoefficientScans() {
    std::string scans = "0,1,2: 0-0, 0, 0;\n";
    for (int k = 1; k < 64; ++k) {
        scans += "0: " + std::to_string(k) + "-" + std::to_string(k) + ", 0, 0;\n";
    }
    return scans + "1: 1-63, 0, 0;\n2: 1-63, 0, 0;\n";
}

std::string DeepRefinementScans() {
    std::string scans = "0,1,2: 0-0, 0, 0;\n";
    for (int component = 0; component < 3; ++component) {
        const std::string c = std::to_string(component);
        scans += c + ": 1-63, 0, 10;\n";
        for (int bit = 10; bit > 0; --bit) {
            scans += c + ": 1-63, " + std::to_string(bit) + ", " + std::to_string(bit - 1) + ";\n";
        }
    }
    return scans;
}

struct Fixtures {
    images::Bytes realCover;
    images::Bytes repeatedLastScan;
    images::Bytes manyValidScans;
    images::Bytes deepRefinement;
    images::Bytes greyPastTheLimit;

    Fixtures() {
        varolis::testing::ScratchDir dir;
        images::WritePnm(dir / "cover.ppm", images::DrawPicture(4096, 4096, 3));
        images::WritePnm(dir / "grey.pgm", images::DrawPicture(8192, 8192, 1));
        const std::string scans = dir.Write("scans.txt", SingleCoefficientScans()).string();
        const std::string deep = dir.Write("deep.txt", DeepRefinementScans()).string();
        const std::string cjpeg = "cjpeg -quality 85 -sample 1x1 -progressive ";
        const bool made = images::RunTool(cjpeg + "-outfile " + images::Quote(dir / "cover.jpg") +
                                          " " + images::Quote(dir / "cover.ppm")) &&
                          images::RunTool(cjpeg + "-scans " + images::Quote(scans) + " -outfile " +
                                          images::Quote(dir / "scans.jpg") + " " +
                                          images::Quote(dir / "cover.ppm")) &&
                          images::RunTool(cjpeg + "-scans " + images::Quote(deep) + " -outfile " +
                                          images::Quote(dir / "deep.jpg") + " " +
                                          images::Quote(dir / "cover.ppm")) &&
                          images::RunTool("cjpeg -quality 85 -grayscale -progressive -outfile " +
                                          images::Quote(dir / "grey.jpg") + " " +
                                          images::Quote(dir / "grey.pgm"));
        if (!made) std::abort();
        realCover = images::ReadFile(dir / "cover.jpg");
        repeatedLastScan = RepeatLastScan(realCover, 500);
        manyValidScans = images::ReadFile(dir / "scans.jpg");
        deepRefinement = images::ReadFile(dir / "deep.jpg");
        greyPastTheLimit = RepeatLastScan(images::ReadFile(dir / "grey.jpg"), 500);
    }
};

const Fixtures& Data() {
    static const Fixtures fixtures;
    return fixtures;
}

void Decode(benchmark::State& state, const images::Bytes& jpeg) {
    bool decoded = false;
    for (auto _ : state) {
        decoded = Kv::PictureDecoder::Decode(jpeg.data(), jpeg.size()).has_value();
        benchmark::DoNotOptimize(decoded);
    }
    state.counters["decoded"] = decoded ? 1 : 0;
    state.counters["file_kb"] = static_cast<double>(jpeg.size()) / 1024;
}

void BM_RealCover(benchmark::State& state) { Decode(state, Data().realCover); }
void BM_RepeatedLastScan(benchmark::State& state) { Decode(state, Data().repeatedLastScan); }
void BM_ManyValidScans(benchmark::State& state) { Decode(state, Data().manyValidScans); }
void BM_DeepRefinement(benchmark::State& state) { Decode(state, Data().deepRefinement); }
void BM_GreyPastTheLimit(benchmark::State& state) { Decode(state, Data().greyPastTheLimit); }

BENCHMARK(BM_RealCover)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepeatedLastScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyValidScans)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeepRefinement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GreyPastTheLimit)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
