// Page 1 of every file of a folder (the shared corpus by default) rendered at 150 dpi into a
// PPM picture by render_page (the off-screen image device), pdftoppm and mutool draw, each as
// a separate process per file, so that all three pay for starting, opening the file and
// writing the picture. Each process is measured by its own resource use (CPU time and peak
// resident memory, from wait4) and by the wall clock.
//
// Prints per tool the totals and the failures, our total time as a ratio to each peer's, and
// every page over the bounds: more than 3 times the CPU time of the slower peer, or more than
// twice the peak memory of the peer that needs more. Only pages that we and at least one peer
// render are held to the bounds. Each process runs under `timeout` (120 s, as in the render
// tests; mutool loops on one file), whose own use counts with its child's.
//
//   bench_render_corpus [folder] [--all]     (--all also prints every page's figures)
#include <algorithm>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/ProcessRun.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using varolis::bench::Measure;
using varolis::bench::Run;

constexpr double kTimeBound = 3;
constexpr double kMemoryBound = 2;
constexpr const char kSeconds[] = "120";

struct Tool {
    std::string name;
    // The command for one file writing the picture under a scratch prefix.
    std::vector<std::string> (*command)(const std::string& file, const std::string& prefix);
    double cpu = 0;
    double wall = 0;
    int failures = 0;
};

std::vector<std::string> Ours(const std::string& file, const std::string& prefix) {
    return {VAROLIS_RENDER_PAGE, file, "1", "150", prefix + ".ppm"};
}

std::vector<std::string> Poppler(const std::string& file, const std::string& prefix) {
    return {"pdftoppm", "-r", "150", "-f", "1", "-l", "1", "-singlefile", file, prefix};
}

std::vector<std::string> MuPdf(const std::string& file, const std::string& prefix) {
    return {"mutool", "draw", "-q", "-r", "150", "-c", "rgb", "-o", prefix + ".ppm", file, "1"};
}

// The page's figures when ours is over a bound (or when every page is asked for), else empty.
std::string Judge(const std::string& name, const std::vector<Run>& runs, bool all) {
    const Run& ours = runs.front();
    double slowest = 0;
    double largest = 0;
    bool rated = false;
    for (std::size_t i = 1; i < runs.size(); ++i) {
        if (!runs[i].ok) continue;
        rated = true;
        slowest = std::max(slowest, runs[i].cpu);
        largest = std::max(largest, runs[i].megabytes);
    }
    if (!ours.ok || !rated) return all ? name + "\tnot rated\n" : "";
    const bool slow = ours.cpu > kTimeBound * slowest;
    const bool large = ours.megabytes > kMemoryBound * largest;
    if (!all && !slow && !large) return "";
    std::ostringstream line;
    line << std::fixed << std::setprecision(2) << name << "\tCPU s " << ours.cpu;
    for (std::size_t i = 1; i < runs.size(); ++i) line << " / " << runs[i].cpu;
    line << std::setprecision(1) << "\tpeak MB " << ours.megabytes;
    for (std::size_t i = 1; i < runs.size(); ++i) line << " / " << runs[i].megabytes;
    if (slow) line << "\tover the time bound";
    if (large) line << "\tover the memory bound";
    line << "\n";
    return line.str();
}

}  // namespace

int main(int argc, char** argv) {
    fs::path folder = varolis::testing::CorpusDir() / "pdf";
    bool all = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--all")
            all = true;
        else
            folder = arg;
    }
    if (!fs::is_directory(folder)) {
        std::cerr << "bench_render_corpus: no folder " << folder << "\n";
        return 2;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    varolis::testing::ScratchDir scratch;
    const std::string prefix = (scratch / "page").string();
    std::vector<Tool> tools{{"render_page", Ours}, {"pdftoppm", Poppler}, {"mutool", MuPdf}};
    std::cout << "page 1 at 150 dpi; CPU time and peak memory: ours / pdftoppm / mutool\n";
    int over = 0;
    for (const fs::path& file : files) {
        std::vector<Run> runs;
        for (Tool& tool : tools) {
            runs.push_back(Measure(tool.command(file.string(), prefix), kSeconds));
            tool.cpu += runs.back().cpu;
            tool.wall += runs.back().wall;
            if (!runs.back().ok) ++tool.failures;
        }
        const std::string line = Judge(file.filename().string(), runs, all);
        if (line.find("over the") != std::string::npos) ++over;
        std::cout << line << std::flush;
    }
    std::cout << files.size() << " files, " << over << " over a bound\n"
              << std::fixed << std::setprecision(3);
    for (const Tool& tool : tools) {
        std::cout << std::left << std::setw(12) << tool.name << " CPU " << tool.cpu << " s, wall "
                  << tool.wall << " s, failures " << tool.failures;
        if (&tool != &tools.front() && tool.cpu > 0)
            std::cout << ", ours / theirs (CPU) " << tools.front().cpu / tool.cpu;
        std::cout << "\n";
    }
    return 0;
}
