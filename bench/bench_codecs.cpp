// Decoding speed of the PDF image codecs over pictures made by the public tools: a 4:2:0 JPEG
// (cjpeg), a Group 4 fax page (tiffcp) and GIF LZW data (our encoder).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "pdf/document/CCITTFaxDecoder.h"
#include "pdf/document/GifLzwEncoder.h"
#include "pdf/document/JpegDecoder.h"
#include "pdf/document/LZW_Filter.h"
#include "tests/testing/ImageFixtures.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace images = varolis::testing::images;

// The inputs of all four benchmarks, kept in memory as bytes, so no file is read and no tool runs
// while a decoder is timed. The scratch folder is needed only during construction.
struct Fixtures {
    images::Bytes jpeg;
    images::Bytes fax;
    images::Bytes gif;
    images::Bytes picture;

    Fixtures() {
        varolis::testing::ScratchDir dir;
        const images::Pnm colour = images::DrawPicture(1600, 1200, 3);
        images::WritePnm(dir / "picture.ppm", colour);
        images::WritePnm(dir / "page.pbm", images::DrawBilevel(2480, 3508));
        // The commands are chained with &&, so one failing tool fails the whole chain and the
        // program aborts instead of timing a missing picture. The tiffcp option -r 3508 puts all
        // rows of the page in one strip, which makes the fax data a single run for the decoder.
        const bool made =
            images::RunTool("cjpeg -quality 85 -outfile " + images::Quote(dir / "picture.jpg") +
                            " " + images::Quote(dir / "picture.ppm") + " && ppm2tiff -c none " +
                            images::Quote(dir / "page.pbm") + " " +
                            images::Quote(dir / "page.tif") + " && tiffcp -c g4 -r 3508 " +
                            images::Quote(dir / "page.tif") + " " + images::Quote(dir / "fax.tif"));
        if (!made) std::abort();
        jpeg = images::ReadFile(dir / "picture.jpg");
        fax = images::ReadTiff(dir / "fax.tif").data;
        picture = colour.samples;
        GifLzwEncoder encoder;
        encoder.Begin(gif);
        for (std::uint8_t b : picture) encoder.Put(b);
        encoder.End();
    }
};

// Built at the first call and shared afterwards. The benchmarks call it before their loops, so
// making the pictures is not timed.
const Fixtures& Data() {
    static const Fixtures fixtures;
    return fixtures;
}

void BM_JpegDecode420(benchmark::State& state) {
    const images::Bytes& jpeg = Data().jpeg;
    for (auto _ : state) {
        JpegDecoder decoder;
        decoder.Start(jpeg.data(), jpeg.size());
        std::size_t sum = 0;
        // A negative value ends the data. The bytes are summed and the sum handed to
        // DoNotOptimize, so the compiler cannot drop the decoding.
        for (int b; (b = decoder.GetByte()) >= 0;) sum += static_cast<std::size_t>(b);
        benchmark::DoNotOptimize(sum);
    }
    // Speed is counted in decoded bytes, not in the size of the JPEG: 1600 x 1200 x 3 = 5,760,000
    // for each iteration.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 1600 * 1200 * 3);
}
BENCHMARK(BM_JpegDecode420)->Unit(benchmark::kMillisecond);

void BM_FaxDecodeG4Page(benchmark::State& state) {
    const images::Bytes& fax = Data().fax;
    for (auto _ : state) {
        CCITTFaxDecoder decoder;
        // The width and height repeat those of the page drawn in Fixtures and must change together
        // with them.
        decoder.Start(fax.data(), fax.size(), -1, false, false, 2480, 3508, true, true);
        std::size_t count = 0;
        while (decoder.GetByte() >= 0) ++count;
        benchmark::DoNotOptimize(count);
    }
    // A row of 2480 pixels at one bit each takes 310 bytes, so a page counts as 310 x 3508 =
    // 1,087,480 bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 310 * 3508);
}
BENCHMARK(BM_FaxDecodeG4Page)->Unit(benchmark::kMillisecond);

void BM_LzwDecodeGif(benchmark::State& state) {
    const images::Bytes& gif = Data().gif;
    for (auto _ : state) {
        LZW_Filter filter;
        // Decoding starts at the second byte: GIF image data opens with the minimum code size,
        // which is not part of the LZW codes.
        filter.Start(gif.data() + 1, gif.size() - 1, LZW_Filter::Layout::Gif);
        std::size_t count = 0;
        while (filter.ReadByte() >= 0) ++count;
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Data().picture.size()));
}
BENCHMARK(BM_LzwDecodeGif)->Unit(benchmark::kMillisecond);

void BM_GifLzwEncode(benchmark::State& state) {
    const images::Bytes& picture = Data().picture;
    images::Bytes out;
    for (auto _ : state) {
        out.clear();
        GifLzwEncoder encoder;
        encoder.Begin(out);
        for (std::uint8_t b : picture) encoder.Put(b);
        benchmark::DoNotOptimize(encoder.End());
    }
    // Counts the samples put in, not the smaller or larger output.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * picture.size()));
}
BENCHMARK(BM_GifLzwEncode)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
