// Page 1 of every file of a folder (the shared corpus by default) rendered at 150 dpi into a
// PPM picture by render_page (the off-screen image device), pdftoppm and mutool draw, each as
// a separate process per file, so that all three pay for starting, opening the file and
// writing the picture. Prints per tool the total time and the failures, and our time as a
// ratio to each peer's.
//
//   bench_render_corpus [folder]
#include <chrono>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Tool {
    std::string name;
    // The command for one file writing the picture under a scratch prefix.
    std::vector<std::string> (*command)(const std::string& file, const std::string& prefix);
    double seconds = 0;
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

}  // namespace

int main(int argc, char** argv) {
    const fs::path folder =
        argc > 1 ? fs::path(argv[1]) : varolis::testing::CorpusDir() / "pdf";
    if (!fs::is_directory(folder)) {
        std::cerr << "bench_render_corpus: no folder " << folder << "\n";
        return 2;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    varolis::testing::ScratchDir scratch;
    const std::string prefix = (scratch / "page").string();
    std::vector<Tool> tools{{"render_page", Ours}, {"pdftoppm", Poppler}, {"mutool", MuPdf}};
    for (const fs::path& file : files) {
        for (Tool& tool : tools) {
            const Clock::time_point start = Clock::now();
            const int status = varolis::testing::RunProgram(tool.command(file.string(), prefix));
            tool.seconds += std::chrono::duration<double>(Clock::now() - start).count();
            if (status != 0) ++tool.failures;
        }
    }
    std::cout << files.size() << " files, page 1 at 150 dpi\n" << std::fixed << std::setprecision(3);
    for (const Tool& tool : tools) {
        std::cout << std::left << std::setw(12) << tool.name << " total " << tool.seconds
                  << " s, failures " << tool.failures;
        if (&tool != &tools.front() && tool.seconds > 0)
            std::cout << ", ours / theirs " << tools.front().seconds / tool.seconds;
        std::cout << "\n";
    }
    return 0;
}
