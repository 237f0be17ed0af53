// The PDF page control on a 50-page book made of corpus pages (the letter and A4 pages the
// render tests find in agreement with the peers, repeated), at fit width in a 1280 × 1024
// window, next to pdftoppm rendering the same pages at the same resolution in the same run.
// Reports per page turn the time from the turn to the painted control (the control's paint
// routine into a surface of the window's size, as its paint handler paints), with and without
// the next page rendered ahead at idle; the time of a 300-pixel scroll step repainted from
// the picture cache; and peak memory: this process's peak resident size before and after the
// pages, and pdftoppm's peak, with the process's resident, anonymous and heap figures and the
// kept pictures after each step. The memory goal is read twice, for the whole process and for
// the growth due to the pages (the window's toolkit, WebKit and fonts are there before any
// page and are no part of pdftoppm). pdftoppm's time includes starting it and opening the book.
// Needs a display: run it under xvfb-run.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench_page_view [corpus folder]
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/panel.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "book/BookFactory.h"
#include "indexes/Libraries.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDocument.h"
#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"
#include "ui/controls/page/PdfCtrl.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using MFC_Controls::PdfCtrl;

constexpr int kPages = 50;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

long PeakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A line of a /proc file in KB (VmRSS, VmHWM of status; Anonymous of smaps_rollup).
long ProcKb(const char* file, const std::string& field) {
    std::ifstream status(file);
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    }
    return 0;
}

long StatusKb(const std::string& field) { return ProcKb("/proc/self/status", field); }

// Where this process's memory is at a step: resident now and at its peak, of it the anonymous
// memory (heap, mappings of the allocator and the pictures; the rest is libraries and fonts
// mapped from files), the heap blocks in use (what the allocator has handed out and not had
// back), what the allocator holds free, and the control's kept pictures (mapped apart from
// the heap).
void PrintMemory(const char* step, const PdfCtrl& control) {
    const struct mallinfo2 heap = mallinfo2();
    std::printf("memory %-24s resident %4ld MB  peak %4ld MB  anonymous %4ld MB  heap in use %3zu MB  "
                "heap free %3zu MB  pictures %3zu MB\n",
                step, StatusKb("VmRSS") / 1024, StatusKb("VmHWM") / 1024,
                ProcKb("/proc/self/smaps_rollup", "Anonymous") / 1024, (heap.uordblks + heap.hblkhd) >> 20,
                heap.fordblks >> 20, control.GetPictures().GetBytes() >> 20);
}

// The pages the render tests agree on, from the manifest beside them.
std::vector<fs::path> AgreeingPages(const fs::path& corpus) {
    std::ifstream manifest(varolis::testing::SourceDir() / "tests/pdf/devices/corpus/render_agreement.tsv");
    std::vector<fs::path> files;
    std::string line;
    while (std::getline(manifest, line)) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos || line.compare(tab + 1, 5, "agree") != 0) continue;
        const fs::path file = corpus / line.substr(0, tab);
        PdfDocument document;
        if (!fs::exists(file) || !document.Init(file.string(), false, 3)) continue;
        const v5r::Rect box = document.GetPage(0)->GetPageRect();
        if (box.width >= 500 && box.width <= 700 && box.height >= 700 && box.height <= 900) files.push_back(file);
    }
    return files;
}

fs::path MakeBook(const std::vector<fs::path>& pages, const fs::path& folder) {
    std::vector<std::string> command{"qpdf", "--empty", "--pages"};
    for (int i = 0; i < kPages; ++i) {
        command.push_back(pages[static_cast<std::size_t>(i) % pages.size()].string());
        command.push_back("1");
    }
    const fs::path book = folder / "book.pdf";
    command.push_back("--");
    command.push_back(book.string());
    const int status = varolis::testing::RunProgram(command);
    if (status != 0 && status != 3) return {};
    return book;
}

struct PeerRun {
    double ms = 0;
    long peakKb = 0;
};

// The high-water mark of a running process's resident size, in KB; 0 once it has ended.
long HighWaterKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

// pdftoppm on one page, its wall time and peak resident size. The size is read from the
// running process (its own high-water mark), since the resource usage a parent collects
// counts what the child had before it started the program, the parent's size.
PeerRun Pdftoppm(const fs::path& book, int page, double resolution, const fs::path& prefix) {
    std::vector<std::string> args{"pdftoppm", "-q", "-r", std::to_string(resolution), "-f", std::to_string(page),
                                  "-l", std::to_string(page), "-singlefile", book.string(), prefix.string()};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    PeerRun run;
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "pdftoppm", nullptr, nullptr, argv.data(), environ) != 0) return run;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        run.peakKb = std::max(run.peakKb, HighWaterKb(pid));
        usleep(500);
    }
    run.ms = Ms(Clock::now() - start);
    return run;
}

// Paints the control as its paint handler does, into a surface of the window's size.
double TimedPaint(PdfCtrl& control, cairo_surface_t* surface) {
    cairo_t* cr = cairo_create(surface);
    const Clock::time_point start = Clock::now();
    control.PaintTo(cr);
    cairo_surface_flush(surface);
    const double ms = Ms(Clock::now() - start);
    cairo_destroy(cr);
    return ms;
}

struct Stats {
    std::vector<double> values;
    double Mean() const {
        double sum = 0;
        for (double v : values) sum += v;
        return values.empty() ? 0 : sum / static_cast<double>(values.size());
    }
    double Median() const {
        if (values.empty()) return 0;
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
    double Max() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
};

void Print(const char* name, const Stats& stats) {
    std::printf("%-42s mean %8.2f ms  median %8.2f ms  max %8.2f ms\n", name, stats.Mean(), stats.Median(),
                stats.Max());
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path corpus = argc > 1 ? fs::path(argv[1]) : varolis::testing::CorpusDir() / "pdf";
    wxApp::SetInstance(new wxApp);
    int wxArgc = 1;
    if (!wxEntryStart(wxArgc, argv)) {
        std::cerr << "bench_page_view: no display (run it under xvfb-run)\n";
        return 2;
    }
    auto factory = std::make_unique<Kv::Factory_for_Windows>();
    Kv::Libraries::Start();
    int result = 0;
    {
        const std::vector<fs::path> pages = AgreeingPages(corpus);
        varolis::testing::ScratchDir scratch;
        const fs::path book = pages.empty() ? fs::path() : MakeBook(pages, scratch.path());
        if (book.empty()) {
            std::cerr << "bench_page_view: no corpus pages in " << corpus << "\n";
            result = 2;
        } else {
            PdfDocument document;
            document.Init(book.string(), false, 3);
            auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("bench"), wxPoint(0, 0));
            frame->SetClientSize(1280, 1024);
            auto* panel = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(1280, 1024));
            auto* control = new PdfCtrl(panel, 1000, wxPoint(0, 0), wxSize(1280, 1024));
            frame->Show();
            for (int i = 0; i < 20; ++i) wxYield();
            control->SetZoom(0);
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1280, 1024);
            const long startKb = PeakKb();
            PrintMemory("before the pages", *control);

            Stats cold;
            control->SetRenderAhead(false);
            for (int page = 0; page < kPages; ++page) {
                const Clock::time_point start = Clock::now();
                control->SetPage(document.GetPage(page));
                TimedPaint(*control, surface);
                cold.values.push_back(Ms(Clock::now() - start));
                // The window goes idle between turns, as it does when the user reads a page.
                wxIdleEvent idle;
                control->ProcessWindowEvent(idle);
            }
            PrintMemory("after the turns", *control);
            Stats scroll;
            control->SetPage(document.GetPage(0));
            TimedPaint(*control, surface);
            for (int step = 1; step <= 20; ++step) {
                const Clock::time_point start = Clock::now();
                control->ScrollTo(0, (step % 4) * MFC_Controls::PageCtrl::kWheelStep);
                TimedPaint(*control, surface);
                scroll.values.push_back(Ms(Clock::now() - start));
            }
            Stats ahead;
            control->SetRenderAhead(true);
            wxIdleEvent first;
            control->ProcessWindowEvent(first);
            for (int page = 1; page < kPages; ++page) {
                const Clock::time_point start = Clock::now();
                control->SetPage(document.GetPage(page));
                TimedPaint(*control, surface);
                ahead.values.push_back(Ms(Clock::now() - start));
                wxIdleEvent idle;
                control->ProcessWindowEvent(idle);
            }
            PrintMemory("after the turns ahead", *control);
            const long ourKb = PeakKb();
            const double resolution = 72.0 * control->GetScale();
            Stats peer;
            long peerKb = 0;
            for (int page = 1; page <= kPages; ++page) {
                const PeerRun run = Pdftoppm(book, page, resolution, scratch.path() / "peer");
                peer.values.push_back(run.ms);
                peerKb = std::max(peerKb, run.peakKb);
            }
            std::printf("bench_page_view: %d pages of %zu corpus files, fit width at %.1f dpi in 1280x1024\n",
                        kPages, pages.size(), resolution);
            Print("page turn, nothing rendered ahead", cold);
            Print("page turn to a page rendered ahead", ahead);
            Print("scroll step from the cache", scroll);
            Print("pdftoppm, one page (process, open, render)", peer);
            const long growthKb = ourKb - startKb;
            std::printf("peak memory: this process %ld MB (%ld MB before the pages), pictures kept %zu MB; "
                        "pdftoppm %ld MB\n",
                        ourKb / 1024, startKb / 1024, control->GetPictures().GetBytes() >> 20, peerKb / 1024);
            std::printf("memory goal (within 2x pdftoppm's peak, %ld MB): whole process %ld MB %s; "
                        "growth due to the pages %ld MB %s\n",
                        2 * peerKb / 1024, ourKb / 1024, ourKb <= 2 * peerKb ? "meets it" : "does not",
                        growthKb / 1024, growthKb <= 2 * peerKb ? "meets it" : "does not");
            cairo_surface_destroy(surface);
            control->SetPage(nullptr);
            frame->Destroy();
            for (int i = 0; i < 5; ++i) wxYield();
        }
    }
    Kv::Libraries::Stop();
    factory.reset();
    wxEntryCleanup();
    return result;
}
