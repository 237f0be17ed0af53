// An index export's file: written beside its target and put in its place whole, never a half
// file, and what a writer killed part-way left beside the target goes with its next writer.
#include "indexes/ExportFile.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/core/V5R_Exception.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::ScratchDir;

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ExportFile, ReplacesItsTargetWholeOrLeavesItAsItWas) {
    const ScratchDir dir;
    const fs::path target = dir.Write("s01index1.out", "earlier\n");
    {
        Kv::ExportFile dropped(target.string());
        dropped.Out() << "half";
    }
    EXPECT_EQ(ScratchDir::Read(target), "earlier\n");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"s01index1.out"});
    {
        Kv::ExportFile file(target.string());
        file.Out() << "new\n";
        file.Commit();
    }
    EXPECT_EQ(ScratchDir::Read(target), "new\n");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"s01index1.out"});
    // Told as the publishing tool prints it: the file, in the program's words.
    const std::string missing = (dir / "missing/s01index1.out").string();
    try {
        Kv::ExportFile file(missing);
        ADD_FAILURE() << "made in a missing folder";
    } catch (const V5R_EXCEPTION& failure) {
        EXPECT_EQ(std::string(failure.what()), "cannot write " + missing);
    }
}

// A writer killed (SIGKILL) while it writes leaves its file; the next writer of the same target
// clears it once it is older than any live writer's could be.
TEST(ExportFile, WhatAKilledWriterLeftGoesWithTheNextWriter) {
    const ScratchDir dir;
    const fs::path target = dir.Write("s01index1.out", "earlier\n");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        ::close(ready[0]);
        try {
            Kv::ExportFile file(target.string());
            file.Out() << "half of an export" << std::flush;
            const char written = 1;
            if (::write(ready[1], &written, 1) == 1) ::pause();
        } catch (...) {
        }
        ::_exit(1);
    }
    ::close(ready[1]);
    char written = 0;
    // Returns when the writer has written, or with nothing when it ended first.
    const ssize_t got = ::read(ready[0], &written, 1);
    ::close(ready[0]);
    ::kill(writer, SIGKILL);
    int status = 0;
    ::waitpid(writer, &status, 0);
    ASSERT_EQ(got, 1) << "the writer ended before it wrote";
    std::vector<std::string> left = Names(dir.path());
    ASSERT_EQ(left.size(), 2u) << ::testing::PrintToString(left);
    const fs::path leftOver = dir / (left[0] == "s01index1.out" ? left[1] : left[0]);
    EXPECT_EQ(ScratchDir::Read(leftOver), "half of an export");
    fs::last_write_time(leftOver, fs::file_time_type::clock::now() - std::chrono::hours(1));
    {
        Kv::ExportFile next(target.string());
        next.Out() << "new\n";
        next.Commit();
    }
    EXPECT_EQ(ScratchDir::Read(target), "new\n");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"s01index1.out"});
}

}  // namespace
