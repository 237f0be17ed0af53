// A toolkit assertion as the program meets it: the builds users run write it to the error
// output and go on, no dialog opening; the program built with the tests stops on it.
#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/toplevel.h>

#include <string>

#include "ui/app/ToolkitAssertions.h"

namespace {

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

TEST(ToolkitAssertions, TheProgramBuiltWithTheTestsStopsOnOne) {
    EXPECT_EQ(ToolkitAssertions::OfThisBuild(), ToolkitAssertions::Outcome::kStop);
    EXPECT_DEATH(
        {
            ToolkitAssertions::Install(ToolkitAssertions::OfThisBuild());
            FailAnAssertion();
        },
        "Toolkit assertion failed in FailAnAssertion.*bad filter index");
}

}  // namespace
