// The program binary from start to end on the sample catalogue, driven with the mouse and keys
// as a person drives it: a first start with a book and section asked for, another section
// chosen in the View tab's section list, a link followed on its page, facing pages switched on,
// the program closed with its close button; the profile then says the first run is over and
// holds the zoom the facing button stored, and a second start reads it back. The place the
// first run moved to is not kept: the second start shows the asked-for section's first page
// again, as the first start did.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <wx/uiaction.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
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

// The pointer moved to the point and the left button clicked there; the caller waits for what
// the click changes.
void ClickAt(int x, int y) {
    wxUIActionSimulator mouse;
    mouse.MouseMove(x, y);
    mouse.MouseClick();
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

// Without a window manager the window stands centred on the screen at 1088 x 870. In it: the
// View tab's section list at (18, 147), 215 x 25; the inside of the page label box at (626, 20),
// 36 x 16, between the page-turn buttons (whose looks follow the pointer and the focus); the
// toolbar row laid out from the logo's right edge (236),
// with the facing button at 326, and the close button ending 6 pixels from the right edge.
const wxRect kSectionList(18, 147, 215, 25);
const wxRect kPageLabel(626, 20, 36, 16);
// The next-page button, right of the page label box.
const wxPoint kNextPage(672, 28);

// What the window shows of the place: the section list and the page label.
struct Place {
    wxImage section;
    wxImage label;
};

Place PlaceShown(const wxPoint& origin) {
    return {varolis::testing::GrabScreen(
                wxRect(origin + kSectionList.GetPosition(), kSectionList.GetSize())),
            varolis::testing::GrabScreen(
                wxRect(origin + kPageLabel.GetPosition(), kPageLabel.GetSize()))};
}

bool Alike(const wxImage& shown, const wxImage& expected) {
    const auto difference = varolis::testing::ComparePictures(shown, expected);
    return difference.sameSize && difference.differingFraction < 0.01;
}

// Waits until the rectangle of the screen shows the same twice a second apart; its picture then.
wxImage StillPicture(const wxRect& rect) {
    wxImage last = varolis::testing::GrabScreen(rect);
    WaitFor(
        [&] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const wxImage now = varolis::testing::GrabScreen(rect);
            const bool still = Alike(now, last);
            last = now;
            return still;
        },
        std::chrono::seconds(60));
    return last;
}

// Starts the program on the sample's yellow pages, waits for its first paint and for its window
// to stand still on the screen, and turns from the cover to the first page; the window's
// rectangle, empty when it did not show or did not turn.
wxRect StartOnYellowPages(const ScratchDir& dir, const std::string& name, pid_t& pid) {
    const std::string painted = (dir / (name + ".txt")).string();
    pid = varolis::testing::StartProgram({VAROLIS_PROGRAM, "-d", VAROLIS_SAMPLE_DIR, "-b", "yel",
                                          "-s", "Yellow Pages", "--timings=" + painted},
                                         dir / (name + ".log"));
    // A busy machine running the sanitizer build may take minutes to start the program.
    if (!WaitFor([&] { return fs::exists(painted); }, std::chrono::seconds(180))) return {};
    wxRect window;
    if (!WaitFor([&] { return !(window = varolis::testing::ShownWindowOf(pid)).IsEmpty(); },
                 std::chrono::seconds(30))) {
        return {};
    }
    StillPicture(window);
    // The program starts on the book's cover; the next-page button turns to the first page,
    // whose label the box then shows.
    const wxRect label(window.GetPosition() + kPageLabel.GetPosition(), kPageLabel.GetSize());
    const wxImage onCover = varolis::testing::GrabScreen(label);
    ClickAt(window.x + kNextPage.x, window.y + kNextPage.y);
    if (!WaitFor([&] { return !Alike(varolis::testing::GrabScreen(label), onCover); },
                 std::chrono::seconds(30))) {
        return {};
    }
    // The pointer leaves the button, whose hover look and tooltip would differ between starts.
    wxUIActionSimulator().MouseMove(window.x + kSectionList.x, window.GetBottom() - 20);
    StillPicture(window);
    return window;
}

// The caller waits for what the key changes.
void PressKey(int key) {
    wxUIActionSimulator keys;
    keys.Char(key);
}

TEST(EndToEnd, TheProfileWrittenAtCloseIsWhatTheNextStartReads) {
    ScratchDir dir;
    PrivateHome home(dir.path());
    pid_t first = 0;
    const wxRect window = StartOnYellowPages(dir, "first", first);
    ASSERT_FALSE(window.IsEmpty()) << ScratchDir::Read(dir / "first.log");
    const wxPoint origin = window.GetPosition();
    const Place started = PlaceShown(origin);
    // Facing pages on: the zoom becomes fit width and is stored as the default zoom. The
    // spread is drawn before anything else is pressed: a press abandons a drawing under way.
    const wxRect pageArea(origin + wxPoint(260, 70), wxSize(820, 790));
    const wxImage single = varolis::testing::GrabScreen(pageArea);
    ClickAt(origin.x + 236 + 3 * 26 + 12 + 13, origin.y + 28);
    ASSERT_TRUE(WaitFor([&] { return !Alike(varolis::testing::GrabScreen(pageArea), single); },
                        std::chrono::seconds(30)));
    StillPicture(pageArea);

    // Another section, the front matter: the list opened with a click, the section's first
    // letter typed and taken with Enter once the list has moved to it.
    const wxRect below(origin + wxPoint(kSectionList.x, kSectionList.GetBottom() + 2),
                       wxSize(kSectionList.width, 60));
    const wxImage closed = varolis::testing::GrabScreen(below);
    ClickAt(origin.x + 100, origin.y + 159);
    ASSERT_TRUE(WaitFor([&] { return !Alike(varolis::testing::GrabScreen(below), closed); },
                        std::chrono::seconds(30)))
        << "the section list did not open; the window is in "
        << varolis::testing::SaveForInspection(varolis::testing::GrabScreen(window),
                                               "end-to-end-list");
    const wxImage opened = StillPicture(below);
    PressKey('f');
    ASSERT_TRUE(WaitFor([&] { return !Alike(varolis::testing::GrabScreen(below), opened); },
                        std::chrono::seconds(30)))
        << "the section list did not move to the typed letter";
    const wxImage listed = StillPicture(below);
    PressKey(WXK_RETURN);
    ASSERT_TRUE(WaitFor([&] { return !Alike(varolis::testing::GrabScreen(below), listed); },
                        std::chrono::seconds(20)))
        << "the section list did not close";
    StillPicture(pageArea);
    const Place inSection = PlaceShown(origin);
    EXPECT_FALSE(Alike(inSection.section, started.section)) << "the section list did not move";
    // The front matter opens on the cover at fit width; its link "Need a plumber? Turn to
    // page Y-12" turns to that page.
    ClickAt(origin.x + 550, origin.y + 380);
    ASSERT_TRUE(WaitFor([&] { return !Alike(PlaceShown(origin).label, inSection.label); },
                        std::chrono::seconds(20)))
        << "the link did not turn the page";
    const Place moved = PlaceShown(origin);
    varolis::testing::SaveForInspection(varolis::testing::GrabScreen(window), "end-to-end-moved");
    ClickAt(window.GetRight() + 1 - 6 - 13, origin.y + 28);
    ASSERT_EQ(EndOf(first, std::chrono::seconds(30)), 0) << ScratchDir::Read(dir / "first.log");
    const std::string profile = ProfileText(dir / "XDG_CONFIG_HOME");
    EXPECT_NE(profile.find("FIRST_RUN=0"), std::string::npos) << profile;
    EXPECT_NE(profile.find("ZOOM_SCALE=0"), std::string::npos) << profile;

    // The second start reads the profile and writes its defaults back as it ends: the zoom
    // stored by the facing button survives only when it was read. The place is the asked-for
    // section's first page, as at the first start, not the page the first run moved to.
    pid_t second = 0;
    const wxRect secondWindow = StartOnYellowPages(dir, "second", second);
    ASSERT_FALSE(secondWindow.IsEmpty()) << ScratchDir::Read(dir / "second.log");
    const wxPoint again = secondWindow.GetPosition();
    const Place restarted = PlaceShown(again);
    varolis::testing::SaveForInspection(varolis::testing::GrabScreen(secondWindow),
                                        "end-to-end-second-start");
    EXPECT_TRUE(Alike(restarted.section, started.section));
    EXPECT_TRUE(Alike(restarted.label, started.label));
    EXPECT_FALSE(Alike(restarted.section, moved.section));
    EXPECT_FALSE(Alike(restarted.label, moved.label));
    ClickAt(secondWindow.GetRight() + 1 - 6 - 13, again.y + 28);
    EXPECT_EQ(EndOf(second, std::chrono::seconds(30)), 0) << ScratchDir::Read(dir / "second.log");
    const std::string written = ProfileText(dir / "XDG_CONFIG_HOME");
    EXPECT_NE(written.find("FIRST_RUN=0"), std::string::npos) << written;
    EXPECT_NE(written.find("ZOOM_SCALE=0"), std::string::npos) << written;
}

}  // namespace
