// A toolkit assertion as the program meets it: the program writes it to the error output and
// goes on, no dialog opening, whatever options it was built with; asked by its environment, as
// the tests that run it ask, it stops on it.
#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/toplevel.h>

#include <string>
#include <utility>

#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"
#include "ui/app/ToolkitAssertions.h"

namespace {

using varolis::testing::ScratchDir;

// Restores the handler the test program fails its tests with.
class HandlerKept {
public:
    HandlerKept() : kept_(wxSetAssertHandler(nullptr)) {}
    ~HandlerKept() { wxSetAssertHandler(kept_); }
    HandlerKept(const HandlerKept&) = delete;
    HandlerKept& operator=(const HandlerKept&) = delete;

private:
    wxAssertHandler_t kept_;
};

void FailAnAssertion() { wxFAIL_MSG("bad filter index returned by gtk+"); }

TEST(ToolkitAssertions, TheBuildsUsersRunWriteTheAssertionAndGoOn) {
    const std::size_t windows = wxTopLevelWindows.size();
    std::string written;
    {
        HandlerKept kept;
        ToolkitAssertions::Install(ToolkitAssertions::Outcome::kLog);
        ::testing::internal::CaptureStderr();
        FailAnAssertion();
        FailAnAssertion();
        written = ::testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(wxTopLevelWindows.size(), windows) << "a window opened";
    const std::string line = "Toolkit assertion failed in FailAnAssertion";
    const std::size_t first = written.find(line);
    ASSERT_NE(first, std::string::npos) << written;
    EXPECT_NE(written.find("bad filter index returned by gtk+\n", first), std::string::npos) << written;
    EXPECT_NE(written.find(line, first + line.size()), std::string::npos)
        << "the second assertion is written too: " << written;
}

TEST(ToolkitAssertions, AStopAskedForStopsOnOne) {
    EXPECT_DEATH(
        {
            ToolkitAssertions::Install(ToolkitAssertions::Outcome::kStop);
            FailAnAssertion();
        },
        "Toolkit assertion failed in FailAnAssertion.*bad filter index");
}

// The program as this build made it, given a toolkit module that fails an assertion as the
// toolkit starts: without being asked to stop it writes the assertion and goes on to its first
// paint; with VAROLIS_STOP_ON_TOOLKIT_ASSERTIONS=1 it stops there.
TEST(ToolkitAssertions, TheProgramGoesOnAfterOneUnlessItsEnvironmentAsksItToStop) {
    ScratchDir dir;
    const auto run = [&dir](const std::string& stop) {
        const std::string log = (dir / ("stop-" + stop + ".log")).string();
        const int status = varolis::testing::RunProgram(
            {"env", "VAROLIS_STOP_ON_TOOLKIT_ASSERTIONS=" + stop,
             std::string("LD_PRELOAD=") + VAROLIS_ASSERTION_AT_START, VAROLIS_PROGRAM, "-d",
             VAROLIS_SAMPLE_DIR, "-b", "WHP", "-s", "Residential", "--first-paint-quit"},
            log);
        return std::pair(status, ScratchDir::Read(log));
    };
    const std::string line = "Toolkit assertion failed in OnInit";
    const auto [status, written] = run("");
    EXPECT_EQ(status, 0) << written;
    EXPECT_NE(written.find(line), std::string::npos) << written;
    EXPECT_NE(written.find("an assertion the test made"), std::string::npos) << written;
    const auto [stopped, told] = run("1");
    EXPECT_EQ(stopped, -1) << "not killed by its abort: " << told;
    EXPECT_NE(told.find(line), std::string::npos) << told;
}

}  // namespace
