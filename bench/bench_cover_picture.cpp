// The costliest cover pictures: how long the window's thread takes over each of the JPEGs an
// outsider can put in a book as its cover, at the decoders' pixel limits or past them, made by
// cjpeg (and by ImageMagick for CMYK).
//
// A picture cover, decoded by the book's picture decoder (limit 4096x4096 pixels):
//   RealCover          4096x4096 RGB, cjpeg's own progression: decoded, the largest real one
//   RepeatedLastScan   4096x4096 RGB of flat blocks in cjpeg's progression, its last scan
//                      repeated to 500 scans (250 KB): given up at the first repeat, which
//                      libjpeg warns of as damage
//   ManyValidScans     4096x4096 RGB in 66 valid scans (each coefficient of the luminance in a
//                      scan of its own; cjpeg takes scripts of at most 100 scans): given up at
//                      the bound on the work
//   DeepRefinement     4096x4096 RGB whose coefficients come in eleven bit planes (a first scan
//                      and ten refinements per component, the most libjpeg's encoder allows): a
//                      valid progression of the costliest scans, given up at the bound
//   GreyPastTheLimit   8192x8192 grey of flat blocks, its last scan repeated to 500 scans
//                      (360 KB): four times the pixel limit, refused at its header
//
// The one image of a PDF cover (a one-page PDF file, as the white pages' cover is), decoded as
// image data of a document (limit: a legal page at 300 dpi, 2550x4200 pixels):
//   LegalRgb, LegalCmyk, LegalCmykProgressive   a page at the limit in cjpeg's progression with
//                      full-size chroma, and in CMYK as ImageMagick writes it (baseline and
//                      progressive): decoded, the costliest real ones
//   LegalRepeatedLastScan   the repeated scan at the limit: decoded to what the scans before
//                      its first repeat give
//   LegalManyValidScans, LegalDeepRefinement   the valid costly progressions at the limit:
//                      given up at the work bound
//   RealCover, GreyPastTheLimit   past the limit: refused at their headers
//   LetterScan, A4ScanGrey   scanned pages at 300 dpi: a letter page (2550x3300) in RGB and an
//                      A4 page (2480x3508) in grey, baseline
// The window's thread decodes the image twice as the first window shows the cover:
// BM_PdfCoverPage/<picture> draws the page as the page control draws it (612 x 792 pixels),
// BM_PdfCoverLogo/<picture> the cover on the logo button; BM_PdfImageData/<picture> is the
// decode alone.
//
// Each reports whether the picture was decoded (a PDF cover: whether its image shows); the
// times are the window's worst moments.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "book/sections/ImagePDF.h"
#include "book/sections/PictureDecoder.h"
#include "indexes/Libraries.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/devices/PdfDevice_for_DType_Image.h"
#include "pdf/document/JpegImageData.h"
#include "pdf/document/PdfDocument.h"
#include "tests/testing/ImageFixtures.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace images = varolis::testing::images;

// The skin's logo button, where the toolbar shows the book's cover.
constexpr int kLogoWidth = 236;
constexpr int kLogoHeight = 57;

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

struct Jpeg {
    images::Bytes bytes;
    int width = 0;
    int height = 0;
    int components = 0;
};

// How a picture is made: drawn (or of flat blocks), compressed by cjpeg with the options (or by
// ImageMagick into CMYK), and its last scan repeated to `scans` scans when not 0.
struct Recipe {
    const char* name;
    int width;
    int height;
    int components;
    bool flat;
    std::string options;
    int scans = 0;
};

// A PDF cover holding one picture, drawn over the whole page.
struct PdfCover {
    std::string name;
    const Jpeg* picture;
    std::filesystem::path file;
};

class Fixtures {
public:
    std::map<std::string, Jpeg> pictures;
    std::vector<PdfCover> pdfCovers;

    Fixtures() {
        const std::string progressive = "-quality 85 -sample 1x1 -progressive ";
        const std::string scans = Script("scans.txt", images::SingleCoefficientScans(3));
        const std::string deep = Script("deep.txt", DeepRefinementScans());
        const std::string cmyk = "-colorspace CMYK -quality 85 ";
        const Recipe recipes[] = {
            {"RealCover", 4096, 4096, 3, false, progressive},
            {"RepeatedLastScan", 4096, 4096, 3, true, progressive, 500},
            {"ManyValidScans", 4096, 4096, 3, false, progressive + scans},
            {"DeepRefinement", 4096, 4096, 3, false, progressive + deep},
            {"GreyPastTheLimit", 8192, 8192, 1, true, "-quality 85 -grayscale -progressive ", 500},
            {"LegalRgb", 2550, 4200, 3, false, progressive},
            {"LegalCmyk", 2550, 4200, 4, false, cmyk},
            {"LegalCmykProgressive", 2550, 4200, 4, false, cmyk + "-interlace JPEG "},
            {"LegalRepeatedLastScan", 2550, 4200, 3, true, progressive, 500},
            {"LegalManyValidScans", 2550, 4200, 3, false, progressive + scans},
            {"LegalDeepRefinement", 2550, 4200, 3, false, progressive + deep},
            {"LetterScan", 2550, 3300, 3, false, "-quality 85 "},
            {"A4ScanGrey", 2480, 3508, 1, false, "-quality 85 -grayscale "},
        };
        for (const Recipe& recipe : recipes) pictures[recipe.name] = Make(recipe);
        for (const char* name :
             {"LegalRgb", "LegalCmyk", "LegalCmykProgressive", "LegalRepeatedLastScan",
              "LegalManyValidScans", "LegalDeepRefinement", "RealCover", "GreyPastTheLimit",
              "LetterScan", "A4ScanGrey"}) {
            const Jpeg& picture = pictures.at(name);
            varolis::testing::JpegOnPage page;
            page.jpeg.assign(picture.bytes.begin(), picture.bytes.end());
            page.width = picture.width;
            page.height = picture.height;
            page.components = picture.components;
            const std::filesystem::path file =
                dir_.Write(std::string(name) + ".pdf", varolis::testing::PageWithJpeg(page));
            pdfCovers.push_back({name, &picture, file});
        }
    }

private:
    std::string Script(const char* name, const std::string& scans) const {
        return "-scans " + images::Quote(dir_.Write(name, scans)) + " ";
    }

    Jpeg Make(const Recipe& recipe) const {
        const int channels = recipe.components == 1 ? 1 : 3;
        const std::filesystem::path source = dir_ / (channels == 1 ? "source.pgm" : "source.ppm");
        const std::filesystem::path made = dir_ / "made.jpg";
        images::WritePnm(source, recipe.flat
                                     ? images::FlatBlocks(recipe.width, recipe.height, channels)
                                     : images::DrawPicture(recipe.width, recipe.height, channels));
        const std::string command =
            recipe.components == 4
                ? "convert " + images::Quote(source) + " " + recipe.options + images::Quote(made)
                : "cjpeg " + recipe.options + "-outfile " + images::Quote(made) + " " +
                      images::Quote(source);
        if (!images::RunTool(command)) std::abort();
        Jpeg jpeg{images::ReadFile(made), recipe.width, recipe.height, recipe.components};
        if (recipe.scans > 0) jpeg.bytes = images::RepeatLastScan(jpeg.bytes, recipe.scans);
        return jpeg;
    }

    varolis::testing::ScratchDir dir_;
};

const Fixtures& Data() {
    static const Fixtures fixtures;
    return fixtures;
}

void Decode(benchmark::State& state, const Jpeg& jpeg) {
    bool decoded = false;
    for (auto _ : state) {
        decoded = Kv::PictureDecoder::Decode(jpeg.bytes.data(), jpeg.bytes.size()).has_value();
        benchmark::DoNotOptimize(decoded);
    }
    state.counters["decoded"] = decoded ? 1 : 0;
    state.counters["file_kb"] = static_cast<double>(jpeg.bytes.size()) / 1024;
}

// Whether pixels of the picture show the image: the cover is white where it is missing.
bool ShowsTheImage(const std::uint8_t* pixels, std::size_t bytes) {
    return std::any_of(pixels, pixels + bytes, [](std::uint8_t value) { return value != 255; });
}

// The decode alone, as drawing the cover decodes its image.
void DecodePdfImage(benchmark::State& state, const PdfCover& cover) {
    const images::Bytes& bytes = cover.picture->bytes;
    bool decoded = false;
    for (auto _ : state) {
        decoded = !JpegImageData::Decode(bytes.data(), bytes.size()).samples.empty();
        benchmark::DoNotOptimize(decoded);
    }
    state.counters["decoded"] = decoded ? 1 : 0;
    state.counters["file_kb"] = static_cast<double>(bytes.size()) / 1024;
}

// The cover page drawn as the page control draws it in the first window (612 x 792 pixels);
// its middle row tells whether the image shows.
void DrawCoverPage(benchmark::State& state, const PdfCover& cover) {
    bool shown = false;
    for (auto _ : state) {
        PdfDocument document;
        if (!document.Init(cover.file.string(), false, 1)) std::abort();
        PdfDevice_for_DType_Image device;
        device.AttachPage(document.GetPage(0));
        const auto [width, height] = device.PictureSize();
        std::int32_t row = 0;
        device.RenderPictureRows(0, [&](const std::uint8_t* rgb) {
            if (row++ == height / 2) shown = ShowsTheImage(rgb, std::size_t{3} * width);
        });
        device.AttachPage(nullptr);
    }
    state.counters["decoded"] = shown ? 1 : 0;
}

// The cover drawn on the logo button, as the toolbar draws it beside the page.
void DrawCoverLogo(benchmark::State& state, const PdfCover& cover) {
    Kv::ImagePDF image(cover.file.string(), "");
    bool shown = false;
    for (auto _ : state) {
        const std::optional<Kv::Picture> picture = image.RenderPicture(kLogoWidth, kLogoHeight);
        shown = picture && ShowsTheImage(picture->rgba.data(), picture->rgba.size());
        benchmark::DoNotOptimize(shown);
    }
    state.counters["decoded"] = shown ? 1 : 0;
}

void BM_RealCover(benchmark::State& state) { Decode(state, Data().pictures.at("RealCover")); }
void BM_RepeatedLastScan(benchmark::State& state) {
    Decode(state, Data().pictures.at("RepeatedLastScan"));
}
void BM_ManyValidScans(benchmark::State& state) {
    Decode(state, Data().pictures.at("ManyValidScans"));
}
void BM_DeepRefinement(benchmark::State& state) {
    Decode(state, Data().pictures.at("DeepRefinement"));
}
void BM_GreyPastTheLimit(benchmark::State& state) {
    Decode(state, Data().pictures.at("GreyPastTheLimit"));
}

BENCHMARK(BM_RealCover)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepeatedLastScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyValidScans)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeepRefinement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GreyPastTheLimit)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Kv::StartedLibraries libraries;
    for (const PdfCover& cover : Data().pdfCovers) {
        benchmark::RegisterBenchmark(("BM_PdfImageData/" + cover.name).c_str(), DecodePdfImage,
                                     cover)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_PdfCoverPage/" + cover.name).c_str(), DrawCoverPage,
                                     cover)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_PdfCoverLogo/" + cover.name).c_str(), DrawCoverLogo,
                                     cover)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
