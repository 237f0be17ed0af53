// Start-up of the program binary on the sample catalogue under Xvfb, several runs in turns: the
// time from exec to the toolkit ready, to the catalogue and book open, and to the program's first
// paint (its first page or cover shown; the program writes its milestones with --timings and
// quits after the first paint), with the processor time (user and system) and the peak memory
// (resident set) of each run. Two starts: the white pages, which open on a PDF cover drawn by the
// page control (the logo beside the toolbar shows it too), and the yellow pages, which open on a
// picture cover shown by the web view. Beside each start of the white pages, pdftoppm renders
// their cover page at the size the window showed it (the program writes that size with its
// milestones). Without a display the benchmark starts itself again under xvfb-run.
// VAROLIS_BENCH_PROGRAM names another build of the program to time (a release build);
// VAROLIS_BENCH_BEFORE names a build to time against it, start by start in turns on the same
// sample (the one first in even runs, the other in odd ones), each build with settings of its
// own, with the ratios of their figures run by run.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"

namespace {

using Clock = std::chrono::system_clock;
using varolis::testing::ScratchDir;
using varolis::testing::StartProgram;

constexpr int kRuns = 7;

long long NowMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
        .count();
}

std::map<std::string, long long> ReadTimings(const std::filesystem::path& file) {
    std::map<std::string, long long> timings;
    std::ifstream in(file);
    std::string name;
    long long value = 0;
    while (in >> name >> value) timings[name] = value;
    return timings;
}

// A finished run: its exit status (-1 when killed by a signal), the processor time it took in
// ms (user and system) and its peak resident set in MB.
struct Run {
    int status = -1;
    double cpuMs = 0;
    double peakMb = 0;
};

double Milliseconds(const timeval& time) { return time.tv_sec * 1000.0 + time.tv_usec / 1000.0; }

Run RunMeasured(const std::vector<std::string>& argv, const std::filesystem::path& log = {}) {
    const pid_t pid = StartProgram(argv, log);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) return {};
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime), usage.ru_maxrss / 1024.0};
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void Report(const char* name, const std::vector<double>& values, const char* unit = "ms") {
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    std::printf("%-34s median %7.1f %s   min %7.1f %s   max %7.1f %s\n", name, Median(values), unit,
                values.empty() ? 0 : *low, unit, values.empty() ? 0 : *high, unit);
}

// The figures of one build's starts of one book.
struct Figures {
    std::vector<double> toolkit, open, paint, cpu, peak;
};

struct Start {
    const char* name;
    const char* book;
    const char* section;
};

// A build of the program, started with settings folders of its own.
struct Build {
    std::string program;
    std::filesystem::path settings;
    std::vector<Figures> starts;
};

void UseSettingsOf(const Build& build) {
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
        setenv(name, (build.settings / name).c_str(), 1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY")) {
        std::vector<char*> again = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                                    const_cast<char*>("-s"),
                                    const_cast<char*>("-screen 0 1280x1024x24")};
        for (int i = 0; i < argc; ++i) again.push_back(argv[i]);
        again.push_back(nullptr);
        execvp("xvfb-run", again.data());
        std::perror("xvfb-run");
        return 1;
    }
    ScratchDir dir;
    setenv("NO_AT_BRIDGE", "1", 1);
    const Start starts[] = {{"white pages (PDF cover)", "WHP", "Residential"},
                            {"yellow pages (picture cover)", "yel", "Yellow Pages"}};
    std::vector<Build> builds;
    const char* chosen = std::getenv("VAROLIS_BENCH_PROGRAM");
    builds.push_back({chosen && *chosen ? chosen : VAROLIS_PROGRAM, dir / "program", {}});
    if (const char* before = std::getenv("VAROLIS_BENCH_BEFORE"); before && *before) {
        builds.push_back({before, dir / "before", {}});
    }
    for (Build& build : builds) build.starts.resize(std::size(starts));
    const std::string cover = std::string(VAROLIS_SAMPLE_DIR) + "/books/WHP26/banners/cover.pdf";
    std::vector<double> pdftoppm, pdftoppmPeak;
    std::string pictureSize;
    for (int run = 0; run < kRuns; ++run) {
        for (std::size_t s = 0; s < std::size(starts); ++s) {
            const Start& start = starts[s];
            std::vector<Build*> turns;
            for (Build& build : builds) turns.push_back(&build);
            if (run % 2 == 1) std::reverse(turns.begin(), turns.end());
            for (Build* turn : turns) {
                Build& build = *turn;
                UseSettingsOf(build);
                const auto timings = dir / ("timings" + std::to_string(run) + start.book);
                const long long began = NowMicroseconds();
                const Run started = RunMeasured(
                    {build.program, "-d", VAROLIS_SAMPLE_DIR, "-b", start.book, "-s", start.section,
                     "--first-paint-quit", "--timings=" + timings.string()},
                    dir / "program.log");
                if (started.status != 0) {
                    std::fprintf(stderr, "%s failed (%d); see %s\n", build.program.c_str(),
                                 started.status, (dir / "program.log").c_str());
                    return 1;
                }
                auto milestones = ReadTimings(timings);
                Figures& figures = build.starts[s];
                figures.toolkit.push_back((milestones["toolkit_ready_us"] - began) / 1000.0);
                figures.open.push_back((milestones["document_open_us"] - began) / 1000.0);
                figures.paint.push_back((milestones["first_paint_us"] - began) / 1000.0);
                figures.cpu.push_back(started.cpuMs);
                figures.peak.push_back(started.peakMb);
                if (&build != &builds.front() || start.book != std::string("WHP")) continue;
                const std::string width = std::to_string(milestones["first_page_width_px"]);
                const std::string height = std::to_string(milestones["first_page_height_px"]);
                pictureSize = width + " x " + height;
                const long long renderStart = NowMicroseconds();
                const Run rendered =
                    RunMeasured({"pdftoppm", "-scale-to-x", width, "-scale-to-y", height, "-f", "1",
                                 "-l", "1", "-png", cover, (dir / "page").string()});
                pdftoppm.push_back((NowMicroseconds() - renderStart) / 1000.0);
                pdftoppmPeak.push_back(rendered.peakMb);
            }
        }
    }
    for (const Build& build : builds) {
        std::printf("%s on the sample catalogue, %d runs of each (exec to milestone)\n",
                    build.program.c_str(), kRuns);
        for (std::size_t s = 0; s < std::size(starts); ++s) {
            const Figures& figures = build.starts[s];
            std::printf("%s\n", starts[s].name);
            Report("  toolkit ready", figures.toolkit);
            Report("  catalogue and book open", figures.open);
            Report("  first paint (page or cover)", figures.paint);
            Report("  processor time (user + system)", figures.cpu);
            Report("  peak memory", figures.peak, "MB");
        }
    }
    if (builds.size() > 1) {
        std::printf("the first build's figures in %% of the second's, run by run\n");
        for (std::size_t s = 0; s < std::size(starts); ++s) {
            std::vector<double> cpu, paint;
            for (int run = 0; run < kRuns; ++run) {
                cpu.push_back(100 * builds[0].starts[s].cpu[run] / builds[1].starts[s].cpu[run]);
                paint.push_back(100 * builds[0].starts[s].paint[run] /
                                builds[1].starts[s].paint[run]);
            }
            std::printf("%s\n", starts[s].name);
            Report("  processor time", cpu, "%");
            Report("  first paint", paint, "%");
        }
    }
    std::printf("pdftoppm, the white pages' cover at %s pixels\n", pictureSize.c_str());
    Report("  exec to exit", pdftoppm);
    Report("  peak memory", pdftoppmPeak, "MB");
    return 0;
}
