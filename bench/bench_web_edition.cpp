// Publishing a 100-page directory section as the HTML web edition at three zoom sizes (600,
// 800 and 1000 pixels wide), in pages per second and bytes written, next to pdftoppm rendering
// the same pages at the same three sizes as PNG files (a process per size, start-up counted).
// Every page has two listing columns and a display ad as article beads under a header strip
// shared by all pages, so each page is cut into four pieces.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "book/Book.h"
#include "book/BookFactory.h"
#include "book/sections/SectionPDF.h"
#include "export/WebEditionExport.h"
#include "indexes/Libraries.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::PdfFixture;
using varolis::testing::RunTool;
using varolis::testing::ShellQuote;

constexpr int kPages = 100;
// The second number of each pair is the width in pixels; BM_PdftoppmThreeSizes reads the same
// list, so both sides render the same sizes.
const ZoomSizes kZooms = {{0, 600}, {0, 800}, {0, 1000}};

// The header bar fills y 742 to 792. The 58 rows step down by 12 from 720 to 36, each placed by an
// absolute Tm, so no row depends on the one before. The red box is painted last, over the lower
// rows of the right column, and lies within the ad's bead, which ends at 170.
std::string Listings(int page) {
    std::string content = "0.1 0.1 0.5 rg 0 742 612 50 re f 1 1 1 rg BT /F1 20 Tf 20 760 Td (Directory page " +
                          std::to_string(page + 1) + ") Tj ET 0 0 0 rg BT /F1 9 Tf\n";
    for (int line = 0; line < 58; ++line) {
        content += "1 0 0 1 30 " + std::to_string(720 - line * 12) + " Tm (SMITH John 12 Main St .... 555-0100) Tj\n";
        content += "1 0 0 1 320 " + std::to_string(720 - line * 12) + " Tm (JONES Ann 4 Oak Ave ..... 555-0199) Tj\n";
    }
    return content + "ET 0.8 0.1 0.1 rg 330 40 240 120 re f\n";
}

// Page i is object 3 + 10 i (its content and beads follow it), its threads 100000 + 10 i.
std::string SectionPdf() {
    // Objects of page i start at 3 + 10 i: the page, its content, then three beads. For i = 7
    // these are 73, 74 and 75 to 77, with threads 100070 to 100072. The last page ends at 997,
    // well below the threads, and those end at 100992, below the header's 900000, so no numbers
    // collide.
    PdfFixture pdf;
    std::string kids, threads;
    for (int i = 0; i < kPages; ++i) {
        kids += std::to_string(3 + 10 * i) + " 0 R ";
        for (int t = 0; t < 3; ++t) threads += std::to_string(100000 + 10 * i + t) + " 0 R ";
    }
    // The page size and the font sit on the Pages node and are inherited, which is why the page
    // objects below name neither.
    pdf.Add(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) +
                   " /MediaBox [0 0 612 792] /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 "
                   "/BaseFont /Helvetica >> >> >> >>");
    const char* const titles[] = {"(Listings A)", "(Listings B)", "(** DISPLAY AD **)"};
    // In the order of the titles: left column, right column, ad. With the header strip above 742
    // they cover the 612 by 792 page without gap or overlap.
    const char* const rects[] = {"0 170 306 742", "306 170 612 742", "0 0 612 170"};
    for (int i = 0; i < kPages; ++i) {
        const int page = 3 + 10 * i;
        std::string beads;
        for (int t = 0; t < 3; ++t) {
            const int thread = 100000 + 10 * i + t, bead = page + 2 + t;
            beads += std::to_string(bead) + " 0 R ";
            pdf.Add(thread, "<< /Type /Thread /F " + std::to_string(bead) + " 0 R /I << /Title " + titles[t] + " >> >>");
            // The beads of a thread form a ring, so the single bead of a thread names itself as
            // both next (N) and previous (V).
            pdf.Add(bead, "<< /Type /Bead /T " + std::to_string(thread) + " 0 R /P " + std::to_string(page) +
                              " 0 R /R [" + rects[t] + "] /N " + std::to_string(bead) + " 0 R /V " +
                              std::to_string(bead) + " 0 R >>");
        }
        pdf.Add(page, "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(page + 1) + " 0 R /B [" + beads + "] >>");
        pdf.AddStream(page + 1, "", Listings(i));
    }
    // The header strip of every page.
    pdf.Add(1, "<< /Type /Catalog /Pages 2 0 R /Threads [900000 0 R " + threads + "] >>");
    pdf.Add(900000, "<< /Type /Thread /F 900001 0 R /I << /Title (** ALL **) >> >>");
    pdf.Add(900001, "<< /Type /Bead /T 900000 0 R /P 3 0 R /R [0 742 612 792] /N 900001 0 R /V 900001 0 R >>");
    pdf.SetTrailer("/Root 1 0 R");
    return pdf.Build();
}

struct Files {
    varolis::testing::ScratchDir scratch;
    // The initializer uses scratch, so scratch must stay declared before it.
    fs::path section = scratch.Write("B001/s01.pdf", SectionPdf());
};

const Files& TheFiles() {
    static const Files files;
    return files;
}

// Emptying the folder first keeps files of an earlier run out of BytesUnder. The name must not be
// B001, which holds the section itself.
fs::path OutFolder(const char* name) {
    const fs::path folder = TheFiles().scratch / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

double BytesUnder(const fs::path& folder) {
    double bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) bytes += static_cast<double>(entry.file_size());
    }
    return bytes;
}

// A page counts once although it is rendered at three sizes: 100 pages in 4 seconds give 25 pages
// per second. The bytes are those of the last iteration, not a sum.
void Count(benchmark::State& state, double bytes) {
    state.counters["pages"] = kPages;
    state.counters["pages_per_second"] =
        benchmark::Counter(static_cast<double>(kPages) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["bytes"] = bytes;
}

void BM_HtmlEdition(benchmark::State& state) {
    Kv::Book book("Bench", (TheFiles().scratch / "B001").string(), true);
    double bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path out = OutFolder("html");
        // The section and the exporter are made anew for each iteration while the clock is
        // stopped, so only the export itself is timed; the book is shared by all iterations.
        Kv::SectionPDF section("White", 1, &book, TheFiles().section.string(), "s01.pdf", 0, false);
        Kv::WebEditionExport exporter(section, {});
        state.ResumeTiming();
        if (!exporter.ExportWebEdition(out.string(), Kv::WebEditionExport::kHtml, kZooms, 0, -1, nullptr)) {
            state.SkipWithError("a page failed");
            return;
        }
        state.PauseTiming();
        bytes = BytesUnder(out);
        state.ResumeTiming();
    }
    Count(state, bytes);
}

void BM_PdftoppmThreeSizes(benchmark::State& state) {
    double bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // OutFolder calls TheFiles, so when this benchmark runs alone the sample PDF is built
        // here, outside the measured time.
        const fs::path out = OutFolder("pdftoppm");
        state.ResumeTiming();
        for (const auto& [dimension, pixels] : kZooms) {
            // The -scale-to option sets the longer side, here the height, so the width is
            // converted by the page's proportions: 600 becomes 776, 800 becomes 1035 and 1000
            // becomes 1294. The prefix carries the width, which keeps the three sizes apart in one
            // folder.
            RunTool("pdftoppm -png -scale-to " + std::to_string(pixels * 792 / 612) + " " +
                    ShellQuote(TheFiles().section.string()) + " " +
                    ShellQuote((out / ("p" + std::to_string(pixels))).string()));
        }
        state.PauseTiming();
        bytes = BytesUnder(out);
        state.ResumeTiming();
    }
    Count(state, bytes);
}

// Wall-clock time is used because pdftoppm works in child processes, whose processor time would
// not show in this process's own. It also makes the pages per second a wall-clock rate on both
// sides.
BENCHMARK(BM_HtmlEdition)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_PdftoppmThreeSizes)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The factory and the libraries are set up before any benchmark creates a book or section,
    // which is why main is written out here. The factory lives until main returns, after the last
    // benchmark.
    const Kv::Factory_for_Windows factory;
    Kv::Libraries::Start();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
