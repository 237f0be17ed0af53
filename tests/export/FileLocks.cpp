/*
 * Tells from the kernel's lock table whether a process is blocked on a flock. One function scans
 * the table once; the other repeats the scan every 10 ms until it succeeds, running() answers
 * false or the limit passes.
 */
#include "tests/export/FileLocks.h"

#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace varolis::testing::web {

bool WaitsForLock(pid_t pid) {
    // A waiting lock's line: "1: -> FLOCK  ADVISORY  WRITE <pid> <dev>:<inode> 0 EOF".
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, arrow, kind, advice, mode;
        pid_t holder = 0;
        // A held lock's line has no arrow, so its fields shift by one and the "->" test rejects
        // it.
        if (fields >> number >> arrow >> kind >> advice >> mode >> holder && arrow == "->" &&
            kind == "FLOCK" && holder == pid)
            return true;
    }
    return false;
}

bool WaitForLockWait(pid_t pid, const std::function<bool()>& running, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (WaitsForLock(pid)) return true;
        if (!running()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace varolis::testing::web
