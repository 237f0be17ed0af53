// The program killed while the rasterize tool edits a PDF: a second run of this test program
// shows a copy of the sample's white pages in a page control and rasterizes areas, one saved
// edit after another, until the test kills it at a random moment, twice. Each time the file is
// the last edit saved or the one before it, qpdf finds nothing wrong with it, it opens again,
// and the next run goes on editing it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>

#include "tests/pdf/document/SavedFileChecks.h"
#include "tests/testing/Peers.h"
#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/production/ScriptedHost.h"

namespace {

using namespace page_testing;
using MFC_Controls::ProductionTool;

constexpr const char* kFileVariable = "VAROLIS_KILLED_EDIT_FILE";
constexpr const char* kProgressVariable = "VAROLIS_KILLED_EDIT_PROGRESS";

// The page areas the edits take in turn (PDF units).
const v5r::Rect kAreas[] = {{72, 560, 300, 150}, {72, 200, 200, 60}, {320, 380, 200, 100}};

void Note(const std::string& progress, char mark) {
    std::ofstream(progress, std::ios::app | std::ios::binary) << mark << '\n';
}

// The file's text; empty while it does not exist.
std::string TextOf(const fs::path& file) { return fs::exists(file) ? varolis::testing::ScratchDir::Read(file) : ""; }

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

class Editor {
public:
    explicit Editor(const fs::path& file) : doc_(file) {
        control().SetPage(doc_.Page(0));
        control().SetZoom(1.0);
        control().SetProductionHost(&host_);
        Grab(control());
    }
    ~Editor() { control().SetPage(nullptr); }

    void Rasterize(const v5r::Rect& area) {
        host_.tool = ProductionTool::kRasterize;
        ASSERT_TRUE(control().RasterizeInPlace(ClientRect(area))) << (host_.told.empty() ? "" : host_.told.back());
    }
private:
    PdfCtrl& control() { return *frame_->control; }
    wxRect ClientRect(const v5r::Rect& area) {
        v5r::Rect client = control().PageToDeviceRect(area);
        client.Normalize();
        return wxRect(static_cast<int>(client.x), static_cast<int>(client.y), static_cast<int>(client.width),
                      static_cast<int>(client.height));
    }
    FrameHolder frame_;
    OpenDocument doc_;
    ScriptedHost host_;
};

// The second run's work: edits until it is killed, noting "S" after each saved edit. Run only
// by the test below.
TEST(KilledEditRun, DISABLED_EditsUntilKilled) {
    const char* file = std::getenv(kFileVariable);
    const char* progress = std::getenv(kProgressVariable);
    ASSERT_TRUE(file && progress);
    Editor editor(file);
    for (int step = 0;; ++step) {
        const v5r::Rect& area = kAreas[step % std::size(kAreas)];
        ASSERT_NO_FATAL_FAILURE(editor.Rasterize(area));
        Note(progress, 'S');
    }
}

// Starts the second run on the file; its pid once it has saved its first edit (or after two
// minutes).
pid_t StartEditing(const fs::path& file, const fs::path& progress, const fs::path& log) {
    fs::remove(progress);
    ::setenv(kFileVariable, file.c_str(), 1);
    ::setenv(kProgressVariable, progress.c_str(), 1);
    const pid_t pid = varolis::testing::StartProgram(
        {"/proc/self/exe", "--gtest_also_run_disabled_tests", "--gtest_filter=KilledEditRun.*"}, log);
    for (const char* name : {kFileVariable, kProgressVariable}) ::unsetenv(name);
    for (int i = 0; i < 2400 && Count(TextOf(progress), "S") == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return pid;
}

TEST(KilledEdits, AKilledRasterizeLeavesTheLastSavedFileOrTheOneBefore) {
    VAROLIS_REQUIRE_PROGRAMS("qpdf");
    std::mt19937 random(11);
    varolis::testing::ScratchDir scratch;
    fs::create_directories(scratch / "BOOK26");
    const fs::path file = scratch / "BOOK26" / "white.pdf";
    fs::copy_file(kWhitePages, file);
    const fs::path progress = scratch / "progress.txt";
    const fs::path log = scratch / "run.log";
    std::size_t revisions = Count(varolis::testing::ScratchDir::Read(file), "startxref");
    std::size_t saved = 0;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t pid = StartEditing(file, progress, log);
        const bool editing = Count(TextOf(progress), "S") > 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 4000));
        ::kill(pid, SIGKILL);
        EXPECT_EQ(varolis::testing::WaitProgram(pid), -1) << "the run ended by itself:\n"
                                                          << TextOf(log);
        ASSERT_TRUE(editing) << TextOf(log);
        const std::size_t edits = Count(TextOf(progress), "S");
        saved += edits;
        const std::size_t now = Count(varolis::testing::ScratchDir::Read(file), "startxref");
        EXPECT_TRUE(now == revisions + edits || now == revisions + edits + 1)
            << now << " revisions after " << revisions << " and " << edits << " saved edits";
        revisions = now;
        EXPECT_TRUE(varolis::testing::QpdfChecks(file));
        OpenDocument reopened(file);
        EXPECT_NE(reopened.Page(0), nullptr);
    }
    EXPECT_GE(saved, 2u);
}

}  // namespace
