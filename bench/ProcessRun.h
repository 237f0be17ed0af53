#pragma once
// One program run as a separate process and measured by its own resource use: CPU time and
// peak resident memory from wait4, and the wall clock around it. Each run goes under
// `timeout`, whose own use counts with its child's.
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "tests/testing/Process.h"

namespace varolis::bench {

struct Run {
    bool ok = false;
    double cpu = 0;
    double wall = 0;
    double megabytes = 0;
};

inline double Seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

inline Run Measure(std::vector<std::string> argv, const std::string& seconds = "120") {
    argv.insert(argv.begin(), {"timeout", seconds});
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = varolis::testing::StartProgram(argv);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) return {};
    }
    Run run;
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    run.megabytes = static_cast<double>(usage.ru_maxrss) / 1024;
    return run;
}

}  // namespace varolis::bench
