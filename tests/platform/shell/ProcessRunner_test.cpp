// Outside programs run from an argument vector: arguments reach the program verbatim (no
// shell reads them), the exit status comes back, the working folder is honoured, a program
// that cannot start is reported, and a timeout ends the program (and, for a program run as a
// tree, everything it started).

#include "platform/shell/ProcessRunner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/testing/ScratchDir.h"

using platform::shell::ProcessOutcome;
using platform::shell::RunProcess;
using platform::shell::RunProcessTree;
using varolis::testing::ScratchDir;

TEST(ShellProcessRunner, ExitStatusComesBack) {
    struct Case {
        std::vector<std::string> argv;
        int status;
    };
    const Case cases[] = {
        {{"true"}, 0},
        {{"false"}, 1},
        {{"/bin/sh", "-c", "exit 7"}, 7},
    };
    for (const Case& c : cases) {
        const ProcessOutcome outcome = RunProcess(c.argv, {});
        EXPECT_TRUE(outcome.started) << c.argv[0];
        EXPECT_EQ(outcome.exitStatus, c.status) << c.argv[0];
        EXPECT_EQ(outcome.Succeeded(), c.status == 0) << c.argv[0];
    }
}

TEST(ShellProcessRunner, ArgumentsAreNeverReadByAShell) {
    ScratchDir scratch;
    const std::vector<std::string> names = {"a b", "$(touch pwned)", "x; touch pwned", "'q'\"",
                                            "*",   "-- lead"};
    for (const std::string& name : names) {
        const ProcessOutcome outcome = RunProcess({"touch", "--", name}, scratch.path());
        ASSERT_TRUE(outcome.Succeeded()) << name << ": " << outcome.error;
        EXPECT_TRUE(std::filesystem::exists(scratch / name)) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(scratch / "pwned"));
}

TEST(ShellProcessRunner, RunsInTheWorkingFolder) {
    ScratchDir scratch;
    std::filesystem::create_directory(scratch / "work");
    ASSERT_TRUE(RunProcess({"touch", "made-here"}, scratch / "work").Succeeded());
    EXPECT_TRUE(std::filesystem::exists(scratch / "work" / "made-here"));
}

TEST(ShellProcessRunner, AProgramThatCannotStartIsReported) {
    ScratchDir scratch;
    const std::filesystem::path notExecutable = scratch.Write("plain.txt", "text");
    const std::vector<std::vector<std::string>> cases = {
        {"/nonexistent/program", "x"},
        {"varolis-no-such-program-on-path"},
        {notExecutable.string()},
        {""},
    };
    for (const auto& argv : cases) {
        const ProcessOutcome outcome = RunProcess(argv, {});
        EXPECT_FALSE(outcome.started) << argv[0];
        EXPECT_FALSE(outcome.Succeeded()) << argv[0];
        EXPECT_EQ(outcome.error.rfind("CreateProcess failed: process=" + argv[0] + " dir=", 0), 0u)
            << outcome.error;
    }
    const ProcessOutcome missingFolder = RunProcess({"true"}, scratch / "no-such-folder");
    EXPECT_FALSE(missingFolder.Succeeded());
}

TEST(ShellProcessRunner, TheProgramInheritsNoOtherFiles) {
    ScratchDir scratch;
    const std::filesystem::path file = scratch.Write("open.txt", "x");
    const int descriptor = open(file.c_str(), O_RDONLY);
    ASSERT_GE(descriptor, 3);
    const std::string probe = "test -e /proc/self/fd/" + std::to_string(descriptor);
    EXPECT_EQ(RunProcess({"/bin/sh", "-c", probe}, {}).exitStatus, 1);
    EXPECT_EQ(RunProcess({"/bin/sh", "-c", "test -e /proc/self/fd/2"}, {}).exitStatus, 0);
    close(descriptor);
}

TEST(ShellProcessRunner, ATimeoutEndsTheProgram) {
    const ProcessOutcome outcome = RunProcess({"sleep", "60"}, {}, std::chrono::milliseconds(50));
    EXPECT_TRUE(outcome.started);
    EXPECT_TRUE(outcome.timedOut);
    EXPECT_FALSE(outcome.Succeeded());
}

namespace {

// True when the process is gone or only a zombie waiting for its new parent.
bool ChildEnded(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return true;
    const std::size_t close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() || text[close + 2] == 'Z' ||
           text[close + 2] == 'X';
}

}  // namespace

// A wrapper's own children go with it, those that stay in its group and those that leave it
// (setsid, and a daemon that forks again behind it): when it is stopped at its time limit, and
// when it ends and leaves them running in the background. They have ended when the call
// returns.
TEST(ShellProcessRunner, AProgramRunAsATreeLeavesNothingRunning) {
    struct Case {
        std::string script;
        std::optional<std::chrono::milliseconds> timeout;
        bool timedOut;
        int status;
    };
    // The background process writes its id once it runs; the wrapper waits for that.
    const std::string escape =
        "setsid sh -c 'echo $$ > child.tmp && mv child.tmp child.pid; exec sleep 300' & "
        "while [ ! -e child.pid ]; do sleep 0.05; done; ";
    const std::string daemon =
        "setsid sh -c '(echo $$ > child.tmp && mv child.tmp child.pid; exec sleep 300) &' & "
        "while [ ! -e child.pid ]; do sleep 0.05; done; ";
    const Case cases[] = {
        {"sleep 300 & echo $! > child.pid; sleep 300", std::chrono::seconds(5), true, -1},
        {"sleep 300 & echo $! > child.pid; exit 4", std::nullopt, false, 4},
        {escape + "sleep 300", std::chrono::seconds(3), true, -1},
        {escape + "exit 4", std::nullopt, false, 4},
        {daemon + "exit 0", std::nullopt, false, 0},
    };
    for (const Case& c : cases) {
        ScratchDir scratch;
        const ProcessOutcome outcome =
            RunProcessTree({"/bin/sh", "-c", c.script}, scratch.path(), c.timeout);
        EXPECT_TRUE(outcome.started) << c.script;
        EXPECT_EQ(outcome.timedOut, c.timedOut) << c.script;
        EXPECT_EQ(outcome.exitStatus, c.status) << c.script;
        const std::string pid = ScratchDir::Read(scratch / "child.pid");
        ASSERT_FALSE(pid.empty()) << c.script;
        const std::string child = pid.substr(0, pid.find('\n'));
        const bool ended = ChildEnded(child);
        EXPECT_TRUE(ended) << c.script;
        if (!ended) kill(std::stoi(child), SIGKILL);
    }
}

// A program that cannot be started is told as with RunProcess; nothing is left waiting.
TEST(ShellProcessRunner, ATreeWhoseProgramCannotStartSaysWhy) {
    const ProcessOutcome outcome = RunProcessTree({"/no/such/program"}, {}, std::chrono::seconds(5));
    EXPECT_FALSE(outcome.started);
    EXPECT_EQ(outcome.error.rfind("CreateProcess failed: process=/no/such/program", 0), 0u) << outcome.error;
}

