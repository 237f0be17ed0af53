// JPEG compression into the thread's kept buffer: the bytes are those libjpeg's own memory
// destination makes, for pictures that fit the first buffer and for ones that grow it, in any
// order on one thread and on threads side by side; djpeg reads them back to the picture's size.
#include "pdf/document/JpegEncoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/testing/PdfFixture.h"
#include "tests/testing/Peers.h"
#include "tests/testing/ScratchDir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Samples are interleaved by pixel with no padding between rows: width * height * components
// bytes.
struct Picture {
    std::int32_t width;
    std::int32_t height;
    std::int32_t components;
    std::vector<unsigned char> samples;
};

// Noise compresses badly, so a large picture needs more than the first buffer.
Picture Noise(std::int32_t width, std::int32_t height, std::int32_t components,
              std::uint32_t seed) {
    Picture picture{width, height, components, {}};
    picture.samples.resize(static_cast<std::size_t>(width) * height * components);
    for (unsigned char& sample : picture.samples) {
        // The sequence wraps modulo 2^32, which is defined for unsigned values, and a given seed
        // makes the same picture on every run. The top byte is taken because the low bits of such
        // a generator repeat after short periods.
        seed = seed * 1664525u + 1013904223u;
        sample = static_cast<unsigned char>(seed >> 24);
    }
    return picture;
}

// The job points into the picture's samples and does not copy them, so the picture must outlive
// the job. One component means grey; any other count is passed as RGB.
JpegEncodeJob Job(const Picture& picture) {
    JpegEncodeJob job;
    job.samples = picture.samples.data();
    job.width = picture.width;
    job.height = picture.height;
    job.components = picture.components;
    job.space = picture.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    job.resolution = 150;
    job.quality = 75;
    return job;
}

Bytes ThroughMallocBuffer(const JpegEncodeJob& job) {
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    EXPECT_TRUE(EncodeJpeg(job, &memory, &size));
    // The encoder's allocation is released with free, and it gets its owner before the copy so
    // that it is released even if the copy throws.
    std::unique_ptr<unsigned char, void (*)(void*)> owned(memory, std::free);
    return Bytes(memory, memory + size);
}

Bytes ThroughKeptBuffer(const JpegEncodeJob& job) {
    // Starts with three stray bytes, so an encoder that appended instead of replacing the contents
    // would fail the comparison.
    Bytes bytes{1, 2, 3};
    EXPECT_TRUE(EncodeJpeg(job, bytes));
    return bytes;
}

// Built once on first use, which the language makes safe between threads, and just read
// afterwards. Tests pick pictures by index, so the order matters; small ones follow large ones to
// show that nothing is left over from a longer result.
const std::vector<Picture>& Pictures() {
    static const std::vector<Picture> pictures = {
        Noise(64, 48, 3, 1),
        // About 1.5 MB of samples: several times the first buffer once compressed.
        Noise(1000, 500, 3, 2),
        Noise(200, 100, 1, 3),
        Noise(1500, 700, 3, 4),
        Noise(8, 8, 3, 5),
    };
    return pictures;
}

TEST(JpegEncoderKeptBuffer, BytesAreThoseOfLibjpegsMemoryDestinationInAnyOrder) {
    bool grew = false;
    for (const Picture& picture : Pictures()) {
        const Bytes expected = ThroughMallocBuffer(Job(picture));
        // Guards the test itself: if no result passed 262144 bytes, growing the buffer would go
        // untried while the comparisons still passed.
        grew = grew || expected.size() > 256 * 1024;
        const Bytes kept = ThroughKeptBuffer(Job(picture));
        EXPECT_EQ(kept.size(), expected.size()) << picture.width;
        EXPECT_TRUE(kept == expected) << picture.width;
    }
    EXPECT_TRUE(grew) << "no picture needed more than the first buffer";
}

TEST(JpegEncoderKeptBuffer, ThreadsSideBySideKeepTheirOwnBuffers) {
    std::vector<Bytes> expected;
    for (const Picture& picture : Pictures()) expected.push_back(ThroughMallocBuffer(Job(picture)));
    constexpr int kThreads = 3;
    std::vector<std::vector<Bytes>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The outer vector has its full size before the threads start and each writes its own
        // element, so no lock is needed. The index t is captured by value because the loop goes on
        // changing it.
        threads.emplace_back([t, &made] {
            // Each thread takes the pictures from a different one on.
            const std::size_t count = Pictures().size();
            made[t].resize(count);
            for (std::size_t k = 0; k < count; ++k) {
                // With five pictures, thread 2 takes 2, 3, 4, 0, 1. Results are stored under the
                // picture's index, so the order does not affect the comparison.
                const std::size_t n = (k + static_cast<std::size_t>(t)) % count;
                made[t][n] = ThroughKeptBuffer(Job(Pictures()[n]));
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
        for (std::size_t n = 0; n < expected.size(); ++n) {
            EXPECT_TRUE(made[t][n] == expected[n]) << t << " " << n;
        }
    }
}

TEST(JpegEncoderKeptBuffer, DjpegReadsThePictureBack) {
    VAROLIS_REQUIRE_PROGRAMS("djpeg");
    varolis::testing::ScratchDir dir;
    const Picture& picture = Pictures()[3];
    const Bytes bytes = ThroughKeptBuffer(Job(picture));
    const auto file = dir.Write("p.jpg", std::string(bytes.begin(), bytes.end()));
    // Fifteen bytes hold "P6", the size line and "255". The first twelve are compared: three for
    // the type line, which also tells colour from grey, and nine for "1500 700" with its line end.
    const std::string header = varolis::testing::RunTool(
        "djpeg -pnm " + varolis::testing::ShellQuote(file.string()) + " | head -c 15");
    EXPECT_EQ(header.substr(0, 12), "P6\n1500 700\n");
}

TEST(JpegEncoderKeptBuffer, ABadJobIsRefusedAndTheNextOneIsWhole) {
    JpegEncodeJob bad = Job(Pictures()[0]);
    bad.width = 0;
    Bytes bytes;
    EXPECT_FALSE(EncodeJpeg(bad, bytes));
    // Runs on the same thread as the refused job, so anything that job left in the kept buffer or
    // the compressor would show as a difference.
    EXPECT_TRUE(ThroughKeptBuffer(Job(Pictures()[1])) == ThroughMallocBuffer(Job(Pictures()[1])));
}

}  // namespace
