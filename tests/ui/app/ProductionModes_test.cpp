/*
 * Tests the production modes on two levels. The hot key tests send key events through the
 * application's filter and read the flags back from the one ProductionModes that KvApp::Get()
 * holds, so the fixture must clear that shared state around each test. The mode table and log
 * tests use their own ProductionModes objects or its static path functions, with real files and
 * symbolic links in a scratch folder.
 */
#include "ui/view/ProductionModes.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>

#include <filesystem>

#include "tests/testing/ScratchDir.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "ui/app/KvApp.h"

namespace {

using varolis::testing::ModalAnswers;
using varolis::testing::ScratchDir;
using Flag = ProductionModes::Flag;

// Presses Ctrl+Shift and a letter through the application's key filter; the framework message
// the key shows (if any) is answered and its text returned.
class HotKeys : public ::testing::Test {
protected:
    // The application outlives a single test, so flags left on by an earlier one would turn the
    // next toggle into a switch-off.
    void SetUp() override { KvApp::Get().Production().ClearAll(); }
    void TearDown() override {
        KvApp::Get().Production().ClearAll();
        // An answer still pending means an expected message never appeared; it is reported first,
        // then dropped so that it cannot answer a dialog of a later test.
        EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
        ModalAnswers::Instance().Clear();
    }

    std::string Press(char letter, bool expectMessage = true) {
        std::string message;
        if (expectMessage) {
            // The answer is queued before the key is sent because the message is modal. It writes
            // to a local by reference, so the dialog has to come up within FilterEvent, before
            // this method returns.
            ModalAnswers::Instance().ExpectAnswered(wxID_OK, [&message](wxDialog& dialog) {
                if (auto* box = dynamic_cast<wxMessageDialog*>(&dialog)) {
                    message = box->GetMessage().utf8_string();
                }
            });
        }
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = letter;
        key.m_controlDown = true;
        key.m_shiftDown = true;
        // Checked for keys without effect too: a hot key is consumed whether or not it changes a
        // flag.
        EXPECT_EQ(KvApp::Get().FilterEvent(key), wxApp::Event_Processed);
        return message;
    }

    bool On(Flag flag) { return KvApp::Get().Production().Get(flag); }
    int CountOn() {
        int count = 0;
        // Relies on the flags being numbered from 0 without gaps; each one that is on adds 1.
        for (int flag = 0; flag < ProductionModes::kFlagCount; ++flag) count += On(Flag(flag));
        return count;
    }
};

TEST_F(HotKeys, ProductionToolsSwitchOnAndOffWithTheirMessages) {
    EXPECT_EQ(Press('P'), "Production Tools have been activated.");
    EXPECT_TRUE(On(ProductionModes::kTools));
    EXPECT_EQ(Press('P'), "Production Tools have been de-activated.");
    EXPECT_EQ(CountOn(), 0);
}

TEST_F(HotKeys, ModeKeysWithProductionOffAreSwallowedWithoutEffect) {
    for (char letter : {'I', 'T', 'O', 'R', 'U', 'W', 'D'}) Press(letter, false);
    EXPECT_EQ(CountOn(), 0);
}

TEST_F(HotKeys, ToolModesExcludeEachOtherAndOverlaysSurviveThem) {
    Press('P');
    // The two overlay keys show no message, so no answer may be queued for them.
    Press('I', false);
    Press('T', false);
    EXPECT_EQ(Press('R'), "Rasterize selection mode has been ACTIVATED.");
    // Rasterize is still on here; the one key press switches it off and URL mode on, with a single
    // message.
    EXPECT_EQ(Press('U'), "URL mode has been ACTIVATED.");
    EXPECT_TRUE(On(ProductionModes::kUrl));
    EXPECT_FALSE(On(ProductionModes::kRasterize));
    EXPECT_EQ(Press('U'), "URL mode has been DE-ACTIVATED.");
    EXPECT_EQ(Press('O'), "Online Display Ad mode has been ACTIVATED.");
    EXPECT_EQ(Press('W'), "Continuous URL mode has been ACTIVATED.");
    EXPECT_TRUE(KvApp::Get().IsContinuousUrlMode());
    EXPECT_FALSE(On(ProductionModes::kOnlineDisplayAd));
    EXPECT_EQ(Press('D'), "Display Ad Linking mode has been ACTIVATED.");
    EXPECT_TRUE(KvApp::Get().IsDisplayAdLinkingMode());
    EXPECT_EQ(Press('D'), "Display Ad Linking mode has been DE-ACTIVATED.");
    EXPECT_TRUE(KvApp::Get().Production().refreshPending);
    EXPECT_TRUE(On(ProductionModes::kOverlayA));
    EXPECT_TRUE(On(ProductionModes::kOverlayB));
    // Production tools and the two overlays are left. Switching the tools off then takes the
    // overlays along, so the count drops from 3 to 0.
    EXPECT_EQ(CountOn(), 3);
    Press('P');
    EXPECT_EQ(CountOn(), 0);
}

TEST_F(HotKeys, KeysWithoutBothModifiersAreNotHotKeys) {
    wxKeyEvent key(wxEVT_KEY_DOWN);
    // Control and shift stay false, so the filter must pass the key on instead of consuming it.
    key.m_keyCode = 'P';
    EXPECT_EQ(KvApp::Get().FilterEvent(key), wxApp::Event_Skip);
    EXPECT_EQ(CountOn(), 0);
}

struct ModeCase {
    int mode;
    // The complete set: a flag not listed must be off.
    std::vector<Flag> on;
};

class ProductionModeTable : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ProductionModeTable, SwitchesExactlyTheModesFlags) {
    ProductionModes modes;
    // Starting from mode 3 shows that SetMode replaces flags rather than adding to them: for mode
    // 0, kMode3 must be gone again.
    modes.SetMode(3);
    modes.SetMode(GetParam().mode);
    for (int flag = 0; flag < ProductionModes::kFlagCount; ++flag) {
        const bool expected = std::find(GetParam().on.begin(), GetParam().on.end(), Flag(flag)) !=
                              GetParam().on.end();
        EXPECT_EQ(modes.Get(Flag(flag)), expected)
            << "mode " << GetParam().mode << " flag " << flag;
    }
}

// -1 and 7 lie just outside the modes 0 to 6 and clear everything, even the kTools that mode 3 had
// set.
INSTANTIATE_TEST_SUITE_P(
    Modes, ProductionModeTable,
    ::testing::Values(
        ModeCase{0, {ProductionModes::kTools, ProductionModes::kDisplayAdLinking}},
        ModeCase{1, {ProductionModes::kTools, ProductionModes::kUrl, ProductionModes::kOverlayB}},
        ModeCase{2, {ProductionModes::kTools, ProductionModes::kRasterize}},
        ModeCase{3, {ProductionModes::kTools, ProductionModes::kMode3}},
        ModeCase{4, {ProductionModes::kTools, ProductionModes::kOverlayB, ProductionModes::kMode4}},
        ModeCase{5, {ProductionModes::kTools, ProductionModes::kMode5}},
        ModeCase{6, {ProductionModes::kTools, ProductionModes::kMode6}}, ModeCase{-1, {}},
        ModeCase{7, {}}));

TEST(ProductionLog, TheStatusLineTellsWhetherTheRangeIsDone) {
    ScratchDir dir;
    ProductionModes modes;
    modes.logPath = (dir / "book.log").string();
    modes.total = 10;
    // 3 of 10 done gives "INCOMPLETE|3|10"; 10 of 10 gives "COMPLETE", appended below the first
    // line.
    modes.done = 3;
    modes.AppendStatusLine();
    modes.done = 10;
    modes.AppendStatusLine();
    EXPECT_EQ(ScratchDir::Read(dir / "book.log"), "INCOMPLETE|3|10\nCOMPLETE\n");
    // With its folder missing, the log is not written and the folder is not created.
    modes.logPath = (dir / "missing" / "book.log").string();
    modes.AppendStatusLine();
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST(ProductionLog, TheLogIsConfinedToTheBooksFolder) {
    ScratchDir dir;
    const std::string book = (dir / "book").string();
    std::filesystem::create_directories(dir / "book" / "logs");
    // This link inside the book's folder leads to its parent, so "out/run.log" looks confined but
    // resolves outside.
    std::filesystem::create_symlink(dir.path(), dir / "book" / "out");
    EXPECT_EQ(ProductionModes::ConfinedPath(book, "logs\\run.log"),
              (dir / "book/logs/run.log").string());
    EXPECT_EQ(ProductionModes::ConfinedPath(book, "run.log"), (dir / "book/run.log").string());
    for (const char* outside :
         {"..\\run.log", "logs/../../run.log", "/etc/passwd", "out/run.log", ""}) {
        EXPECT_FALSE(ProductionModes::ConfinedPath(book, outside)) << outside;
    }
    EXPECT_EQ(ProductionModes::CommentPathOf("/b/logs/run.log"), "/b/logs/run.cmt");
    // The only dot belongs to the folder name; a log without an extension has no comment path.
    EXPECT_EQ(ProductionModes::CommentPathOf("/b/logs.d/run"), "");
}

// The error and comment files beside the log are written too: a link of their name that leads
// out of the log's folder, or to nothing, is refused like the log itself.
TEST(ProductionLog, TheLogsSiblingsStayInItsFolder) {
    ScratchDir dir;
    std::filesystem::create_directories(dir / "book");
    dir.Write("keep.txt", "keep");
    std::filesystem::create_symlink(dir / "keep.txt", dir / "book" / "run.err");
    std::filesystem::create_symlink(dir / "keep.txt", dir / "book" / "run.cmt");
    std::filesystem::create_symlink(dir / "nowhere.txt", dir / "book" / "run.txt");
    dir.Write("book/real.err", "");
    // A link whose target stays in the log's folder is accepted, and SiblingOf returns the target,
    // real.err, not the link's name.
    std::filesystem::create_symlink(dir / "book" / "real.err", dir / "book" / "inner.err");
    const std::string log = (dir / "book" / "run.log").string();
    EXPECT_EQ(ProductionModes::SiblingOf(log, ".err"), "");
    EXPECT_EQ(ProductionModes::CommentPathOf(log), "");
    EXPECT_EQ(ProductionModes::SiblingOf(log, ".txt"), "");
    // No run.out exists: a sibling that is yet to be created is allowed.
    EXPECT_EQ(ProductionModes::SiblingOf(log, ".out"), (dir / "book" / "run.out").string());
    EXPECT_EQ(ProductionModes::SiblingOf((dir / "book" / "inner.log").string(), ".err"),
              (dir / "book" / "real.err").string());
    EXPECT_FALSE(std::filesystem::exists(dir / "nowhere.txt"));
}

}  // namespace
