// Throughput of reading and writing through V5R_Fstream by mode and file kind.
#include <benchmark/benchmark.h>

#include <string>

#include "support/streams/V5R_Fstream.h"
#include "tests/testing/ScratchDir.h"

namespace {

using std::ios_base;

// 8 MiB. The reading benchmarks and BM_WriteText count this nominal size per iteration, while the
// data really handled runs over it by part of a line.
constexpr std::size_t kFileSize = 8 << 20;

// Repeats a 34-byte line until the size is reached, never cutting one: 246,724 lines make
// 8,388,616 bytes, 8 more than kFileSize.
std::string Lines() {
    std::string text;
    while (text.size() < kFileSize) text += "SMITH JOHN|123 MAIN ST|555-0100|\r\n";
    return text;
}

// The kind has to go to the buffer before open, hence the default-constructed stream instead of
// the opening constructor.
void Write(const std::string& path, const std::string& bytes, V5R_Filebuf::FileKind kind) {
    V5R_Fstream out;
    out.rdbuf()->SetOutputKind(kind);
    out.open(path, ios_base::out | ios_base::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
}

// Writing the file and allocating the chunk stay outside the timed loop; opening and closing the
// stream are inside it.
void ReadWhole(benchmark::State& state, ios_base::openmode mode, V5R_Filebuf::FileKind kind) {
    varolis::testing::ScratchDir dir;
    const std::string path = (dir / "data").string();
    Write(path, Lines(), kind);
    std::string chunk(65536, '\0');
    for (auto _ : state) {
        V5R_Fstream in(path, mode);
        std::size_t total = 0;
        // A short last read sets failbit yet still delivers bytes, so gcount keeps the loop going
        // for them; the next read on the failed stream yields 0 and ends it.
        while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount()) {
            total += static_cast<std::size_t>(in.gcount());
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

void BM_ReadBinary(benchmark::State& s) {
    ReadWhole(s, ios_base::in | ios_base::binary, V5R_Filebuf::kPlain);
}
void BM_ReadText(benchmark::State& s) { ReadWhole(s, ios_base::in, V5R_Filebuf::kPlain); }
// Only the writer is told the kind; the reader gets just the path and mode, as for a plain file.
void BM_ReadEnciphered(benchmark::State& s) {
    ReadWhole(s, ios_base::in | ios_base::binary, V5R_Filebuf::kEnciphered);
}

void BM_GetlineText(benchmark::State& state) {
    varolis::testing::ScratchDir dir;
    const std::string path = (dir / "data").string();
    Write(path, Lines(), V5R_Filebuf::kPlain);
    for (auto _ : state) {
        V5R_Fstream in(path, ios_base::in);
        std::string line;
        std::size_t lines = 0;
        while (std::getline(in, line)) ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

void BM_RandomSeeks(benchmark::State& state) {
    varolis::testing::ScratchDir dir;
    const std::string path = (dir / "data").string();
    Write(path, Lines(), V5R_Filebuf::kPlain);
    V5R_Fstream in(path, ios_base::in | ios_base::binary);
    std::uint64_t offset = 1;
    for (auto _ : state) {
        // Unsigned wraparound and a fixed seed give the same offsets in every run.
        offset = (offset * 6364136223846793005ULL + 1442695040888963407ULL);
        // The remainder is below kFileSize, and the file is slightly longer, so every seek lands
        // on an existing byte.
        in.seekg(static_cast<std::streamoff>(offset % kFileSize));
        benchmark::DoNotOptimize(in.get());
    }
}

void BM_WriteText(benchmark::State& state) {
    varolis::testing::ScratchDir dir;
    const std::string path = (dir / "out").string();
    const std::string line = "SMITH JOHN|123 MAIN ST|555-0100|\n";
    for (auto _ : state) {
        V5R_Fstream out(path, ios_base::out);
        for (std::size_t n = 0; n < kFileSize; n += line.size()) out << line;
        // Closed within the timed loop, so that writing out what is still buffered counts too.
        out.close();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

}  // namespace

BENCHMARK(BM_ReadBinary);
BENCHMARK(BM_ReadText);
BENCHMARK(BM_ReadEnciphered);
BENCHMARK(BM_GetlineText);
BENCHMARK(BM_RandomSeeks);
BENCHMARK(BM_WriteText);
BENCHMARK_MAIN();
