// Memory and time a page of a huge document costs: page 1 of generated files of 1,000 and
// 70,000 pages (each page one object sharing the content stream, font and media box of a flat
// page tree) rendered at 72 dpi by render_page, pdftoppm and mutool draw, each as its own
// process, the tools in turns. The memory a page costs is the growth of the process's peak
// resident memory between the two files over the growth in pages, the CPU growth the CPU time
// at 70,000 pages less that at 1,000; the median of the rounds is printed per tool, and ours
// over pdftoppm's, which is the goal (no more than pdftoppm's).
//
//   bench_huge_document [rounds]     (5 when not given)
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "bench/ProcessRun.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using varolis::bench::Measure;

constexpr int kSmallPages = 1000;
constexpr int kLargePages = 70000;

// A PDF of the given number of pages written object by object, its cross-reference table
// from the offsets met. It goes straight to the file: a child process starts with its parent's
// peak resident size, which must stay below what the tools measured need.
void WriteDocument(const fs::path& path, int pages) {
    std::ofstream out(path, std::ios::binary);
    std::vector<std::size_t> offsets;
    const auto object = [&](const std::string& body) {
        offsets.push_back(static_cast<std::size_t>(out.tellp()));
        out << offsets.size() << " 0 obj\n" << body << "\nendobj\n";
    };
    const std::string content = "BT /F1 12 Tf 72 720 Td (Page) Tj ET";
    out << "%PDF-1.4\n";
    object("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int i = 0; i < pages; ++i) kids += std::to_string(5 + i) + " 0 R ";
    object("<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [" + kids +
           "] /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> >>");
    object("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
           "\nendstream");
    object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (int i = 0; i < pages; ++i) object("<< /Type /Page /Parent 2 0 R /Contents 3 0 R >>");
    const std::size_t xref = static_cast<std::size_t>(out.tellp());
    out << "xref\n0 " << offsets.size() + 1 << "\n0000000000 65535 f \n";
    char line[32];
    for (std::size_t offset : offsets) {
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out << line;
    }
    out << "trailer\n<< /Size " << offsets.size() + 1 << " /Root 1 0 R >>\nstartxref\n"
        << xref << "\n%%EOF\n";
}

struct Tool {
    std::string name;
    std::vector<std::string> (*command)(const std::string& file, const std::string& prefix);
    std::vector<double> kilobytesPerPage;
    std::vector<double> smallMegabytes;
    std::vector<double> largeMegabytes;
    std::vector<double> smallCpu;
    std::vector<double> largeCpu;
};

std::vector<std::string> Ours(const std::string& file, const std::string& prefix) {
    return {VAROLIS_RENDER_PAGE, file, "1", "72", prefix + ".ppm"};
}

std::vector<std::string> Poppler(const std::string& file, const std::string& prefix) {
    return {"pdftoppm", "-r", "72", "-f", "1", "-l", "1", "-singlefile", file, prefix};
}

std::vector<std::string> MuPdf(const std::string& file, const std::string& prefix) {
    return {"mutool", "draw", "-q", "-r", "72", "-c", "rgb", "-o", prefix + ".ppm", file, "1"};
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    varolis::testing::ScratchDir scratch;
    const fs::path small = scratch / "small.pdf";
    const fs::path large = scratch / "large.pdf";
    WriteDocument(small, kSmallPages);
    WriteDocument(large, kLargePages);
    const std::string prefix = (scratch / "page").string();
    std::vector<Tool> tools{
        {"render_page", Ours, {}, {}, {}, {}, {}},
        {"pdftoppm", Poppler, {}, {}, {}, {}, {}},
        {"mutool", MuPdf, {}, {}, {}, {}, {}}};
    for (int round = 0; round < rounds; ++round) {
        for (Tool& tool : tools) {
            const auto before = Measure(tool.command(small.string(), prefix));
            const auto after = Measure(tool.command(large.string(), prefix));
            if (!before.ok || !after.ok) {
                std::cerr << tool.name << " failed on a generated file\n";
                return 1;
            }
            tool.smallMegabytes.push_back(before.megabytes);
            tool.largeMegabytes.push_back(after.megabytes);
            tool.smallCpu.push_back(before.cpu);
            tool.largeCpu.push_back(after.cpu);
            tool.kilobytesPerPage.push_back((after.megabytes - before.megabytes) * 1024 /
                                            (kLargePages - kSmallPages));
        }
    }
    std::cout << "peak memory a page costs and CPU, medians of " << rounds << " rounds:\n";
    for (const Tool& tool : tools) {
        std::vector<double> growth;
        for (std::size_t i = 0; i < tool.largeCpu.size(); ++i)
            growth.push_back(tool.largeCpu[i] - tool.smallCpu[i]);
        std::cout << "  " << tool.name << "\t" << Median(tool.kilobytesPerPage) << " KB a page\t(peak "
                  << Median(tool.smallMegabytes) << " MB at " << kSmallPages << " pages, "
                  << Median(tool.largeMegabytes) << " MB at " << kLargePages << ")\tCPU "
                  << Median(tool.smallCpu) << " s and " << Median(tool.largeCpu)
                  << " s, growth " << Median(growth) << " s\n";
    }
    const Tool& ours = tools[0];
    const Tool& poppler = tools[1];
    std::cout << "ours / pdftoppm (goal at most 1): memory a page "
              << Median(ours.kilobytesPerPage) / Median(poppler.kilobytesPerPage)
              << ", CPU at " << kLargePages << " pages "
              << Median(ours.largeCpu) / Median(poppler.largeCpu) << "\n";
    return 0;
}
