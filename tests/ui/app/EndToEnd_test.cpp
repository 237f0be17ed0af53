// The program binary from start to end on the sample catalogue, driven with the mouse as a
// person drives it: a first start with a book asked for, the page turned from the cover, facing
// pages switched on, the program closed with its close button; the profile then says the first
// run is over and holds the zoom the facing button stored, and a second start reads it back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <wx/uiaction.h>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/testing/ScreenPixels.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::ScratchDir;

// Private home and desktop folders for the program, put back when the test ends.
class PrivateHome {
public:
    explicit PrivateHome(const fs::path& root) {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            saved_.emplace_back(value ? value : "", value != nullptr);
            const fs::path folder = root / name;
            fs::create_directories(folder);
            setenv(name, folder.c_str(), 1);
        }
    }
    ~PrivateHome() {
        for (std::size_t i = 0; i < std::size(kNames); ++i) {
            if (saved_[i].second) {
                setenv(kNames[i], saved_[i].first.c_str(), 1);
            } else {
                unsetenv(kNames[i]);
            }
        }
    }

private:
    static constexpr const char* kNames[] = {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                             "XDG_DATA_HOME"};
    std::vector<std::pair<std::string, bool>> saved_;
};

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        page_testing::PageFrame::Settle();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// The program's exit status once it ended by itself; -2 when it had to be killed.
int EndOf(pid_t pid, std::chrono::seconds limit) {
    int status = 0;
    const bool ended = WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, limit);
    if (ended) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -2;
}

void ClickAt(int x, int y) {
    wxUIActionSimulator mouse;
    mouse.MouseMove(x, y);
    page_testing::PageFrame::Settle();
    mouse.MouseClick();
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
}

// The top-left corner of the program's window: the first pixel that is not the black of the
// bare screen; wxDefaultPosition when none is found.
wxPoint WindowOrigin() {
    const wxImage screen = varolis::testing::GrabScreen(wxRect(0, 0, 1280, 1024));
    for (int y = 0; y < screen.GetHeight(); ++y) {
        for (int x = 0; x < screen.GetWidth(); ++x) {
            if (varolis::testing::PixelAt(screen, x, y) != *wxBLACK) return {x, y};
        }
    }
    return wxDefaultPosition;
}

// The profile's DEFAULTS group, as the program wrote it.
std::string ProfileText(const fs::path& config) {
    std::string text;
    const fs::path folder = config / "Morvant Software";
    if (!fs::is_directory(folder)) return text;
    for (const fs::directory_entry& file : fs::directory_iterator(folder)) {
        text += ScratchDir::Read(file.path());
    }
    return text;
}

TEST(EndToEnd, TheProfileWrittenAtCloseIsWhatTheNextStartReads) {
    ScratchDir dir;
    PrivateHome home(dir.path());
    const std::string painted = (dir / "first.txt").string();
    const pid_t first = varolis::testing::StartProgram(
        {VAROLIS_PROGRAM, "-d", VAROLIS_SAMPLE_DIR, "-b", "yel", "-s", "Yellow Pages",
         "--timings=" + painted},
        dir / "first.log");
    ASSERT_TRUE(WaitFor([&] { return fs::exists(painted); }, std::chrono::seconds(60)))
        << ScratchDir::Read(dir / "first.log");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // Without a window manager the window stands centred on the screen at 1088 x 870; the
    // toolbar row is laid out from the logo's right edge (236): the next-page button at 665,
    // the facing button at 326, and the close button ends 6 pixels from the right edge.
    const wxPoint origin = WindowOrigin();
    ASSERT_NE(origin, wxDefaultPosition);
    // The cover's red badge stands at (770, 530) of the window until the page is turned.
    const wxPoint badge(origin.x + 770, origin.y + 530);
    const auto red = [&] {
        return varolis::testing::PixelAt(varolis::testing::GrabScreen(wxRect(badge, wxSize(1, 1))), 0, 0);
    };
    const wxColour cover = red();
    EXPECT_GT(cover.Red(), 180);
    EXPECT_LT(cover.Green(), 90);
    ClickAt(origin.x + 672, origin.y + 28);
    EXPECT_NE(red(), cover) << "the next-page button did not leave the cover";
    ClickAt(origin.x + 236 + 3 * 26 + 12 + 13, origin.y + 28);
    ClickAt(origin.x + 1088 - 6 - 13, origin.y + 28);
    const int status = EndOf(first, std::chrono::seconds(30));
    ASSERT_EQ(status, 0) << ScratchDir::Read(dir / "first.log");
    const std::string profile = ProfileText(dir / "XDG_CONFIG_HOME");
    EXPECT_NE(profile.find("FIRST_RUN=0"), std::string::npos) << profile;
    EXPECT_NE(profile.find("ZOOM_SCALE=0"), std::string::npos) << profile;

    // The second start reads the profile and writes its defaults back as it ends: the zoom
    // stored by the facing button survives only when it was read.
    const std::string shot = (dir / "second.png").string();
    const pid_t second = varolis::testing::StartProgram(
        {VAROLIS_PROGRAM, "-d", VAROLIS_SAMPLE_DIR, "-b", "yel", "-s", "Yellow Pages",
         "--first-paint-quit", "--screenshot=" + shot},
        dir / "second.log");
    EXPECT_EQ(EndOf(second, std::chrono::seconds(60)), 0) << ScratchDir::Read(dir / "second.log");
    EXPECT_TRUE(fs::exists(shot));
    const std::string again = ProfileText(dir / "XDG_CONFIG_HOME");
    EXPECT_NE(again.find("FIRST_RUN=0"), std::string::npos) << again;
    EXPECT_NE(again.find("ZOOM_SCALE=0"), std::string::npos) << again;
}

}  // namespace
