// The tear-page tree of the program's tear-pages tab as the user works it: labels renamed with
// F2, items deleted with the Delete key (confirmed or not), duplicated from the item menu, copied
// and moved by dragging with the mouse and choosing from the drop menu. After every step the
// catalogue file reads back as the tree shows it, and the tree of the next start shows the same.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "tests/testing/FileSizeLimit.h"
#include "tests/testing/Process.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/controls/TestSkin.h"
#include "tests/ui/tearpages/TearPageFixture.h"
#include "tests/ui/tearpages/TreeItems.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "tests/ui/testing/ResourceOverride.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "ui/controls/skin/SkinShadeCtrl.h"
#include "ui/tabs/TabCtrl.h"
#include "ui/tabs/tearpages/ShadeForBrochures.h"
#include "ui/tabs/tearpages/TPTreeCtrl.h"
#include "ui/tabs/tearpages/TabPageForTearPages.h"
#include "ui/view/KvView.h"

namespace {

namespace fs = std::filesystem;
using MFC_Controls::HTREEITEM;
using Tabs::TearPages::ShadeForBrochures;
using Tabs::TearPages::TabPageForTearPages;
using Tabs::TearPages::TearPageModel;
using Tabs::TearPages::TPTreeCtrl;
using varolis::testing::FindTreeItem;
using varolis::testing::ModalAnswers;
using varolis::testing::Outline;
using varolis::testing::Pump;
using varolis::testing::PumpUntil;
using varolis::testing::TearPageFixture;
using varolis::testing::TreeText;

class TearPageTreeTest : public ::testing::Test, public TearPageFixture {
protected:
    TearPageTreeTest() : TearPageFixture(Kept::kWhereTheProgramLooks) {}

    void SetUp() override {
        {
            Kv::Archive catalogue("TearPages", v5r::Version());
            TearPageModel model(catalogue, v5r::Version(), Folder().string());
            Kv::SectionPDF& a1 = TearPageModel::AddBrochure(model.AddPresentation("A"), "a1");
            for (int i = 0; i < 3; ++i)
                a1.AppendPage(Source(i), words[static_cast<std::size_t>(i)]);
            TearPageModel::AddBrochure(*model.Presentation(0), "a2").AppendPage(Source(3), "three");
            ASSERT_TRUE(model.Save());
        }
        OpenPane();
    }
    void TearDown() override {
        LetGoOfTheButton();
        EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
        ModalAnswers::Instance().Clear();
        ClosePane();
    }

    // The program started on the sample, which reads the tear pages from their file, with its
    // tear-pages tab chosen by a click: the brochures pane of that tab is the one worked.
    void OpenPane() {
        ClosePane();
        frame_ =
            varolis::testing::ShowSampleFrame(document_, "yel", "Yellow Pages", wxSize(1024, 768));
        ASSERT_NE(frame_, nullptr);
        catalogue_ = document_->GetTearPages();
        ASSERT_NE(catalogue_, nullptr);
        ViewTabs* tabs = frame_->GetView()->GetTabs();
        ASSERT_NE(tabs, nullptr);
        const int index = tabs->IndexOf(ViewTabs::kTearPages);
        ASSERT_GE(index, 0);
        auto& strip = dynamic_cast<MFC_Controls::TabCtrl&>(tabs->GetStrip());
        const wxRect tab = strip.GetItemRect(index);
        sim_.MouseMove(strip.ClientToScreen(tab.GetPosition() + tab.GetSize() / 2));
        Pump();
        sim_.MouseClick();
        ASSERT_TRUE(PumpUntil([&] { return tabs->GetCurSel() == index; }, "the tear-pages tab"));
        pane_ = dynamic_cast<TabPageForTearPages&>(*strip.GetPage(index)).GetBrochures();
        ASSERT_NE(pane_, nullptr);
        tree_ = pane_->GetTree();
        ASSERT_NE(tree_, nullptr);
        varolis::testing::Shown(*tree_);
    }
    void ClosePane() {
        pane_ = nullptr;
        tree_ = nullptr;
        if (frame_) frame_->Destroy();
        frame_ = nullptr;
        page_testing::PageFrame::Settle();
    }

    wxPoint OnLabel(const std::string& text) {
        const HTREEITEM item = FindTreeItem(*tree_, text);
        EXPECT_NE(item, 0u) << text;
        varolis::testing::Shown(*tree_);
        wxRect label;
        EXPECT_TRUE(tree_->GetItemPartRect(item, label, true)) << text;
        return tree_->ClientToScreen(label.GetPosition() + wxPoint(6, label.height / 2));
    }
    // A left click on a label selects the item and opens its tear page in the view, which
    // takes the keys; a click under the tree's rows gives them back to the tree. A right click
    // opens the item's menu (answered by AnswerMenu).
    void Click(const std::string& text, int button = wxMOUSE_BTN_LEFT) {
        sim_.MouseMove(OnLabel(text));
        Pump();
        sim_.MouseClick(button);
        if (button != wxMOUSE_BTN_LEFT) return;
        const HTREEITEM item = FindTreeItem(*tree_, text);
        PumpUntil([&] { return tree_->GetSelectedItem() == item; }, "the click selecting " + text);
        KvView& view = *frame_->GetView();
        PumpUntil([&] { return view.GetCurrentCatalogue() == catalogue_; },
                  "the view to show the tear page of " + text);
        page_testing::PageFrame::Settle();
        const wxSize size = tree_->GetClientSize();
        sim_.MouseMove(tree_->ClientToScreen(wxPoint(size.x / 2, size.y - 4)));
        Pump();
        sim_.MouseClick();
        PumpUntil([&] { return wxWindow::FindFocus() == tree_; }, "the keys back in the tree");
    }
    void Key(int key) {
        sim_.Char(key);
        Pump();
    }
    // F2 opens the label editor on the selected item.
    void StartRename() {
        Key(WXK_F2);
        PumpUntil([&] { return tree_->GetLabelEditor() != nullptr; }, "the label editor");
    }
    // Return takes the label.
    void EndRename() {
        Key(WXK_RETURN);
        PumpUntil([&] { return tree_->GetLabelEditor() == nullptr; }, "the label editor to close");
    }
    // Delete asks its question, which the test has queued the answer of.
    void Delete() {
        Key(WXK_DELETE);
        PumpUntil([] { return ModalAnswers::Instance().Pending() == 0; }, "the delete question");
    }
    // The next popup menu is answered with these keys once it has opened.
    void AnswerMenu(std::vector<int> keys) {
        menuOpened_ = false;
        tree_->Bind(wxEVT_MENU_OPEN, &TearPageTreeTest::OnMenuOpen, this);
        const auto end = std::chrono::steady_clock::now() + varolis::testing::kWindowWait;
        menuTimer_ = std::make_unique<wxTimer>();
        menuTimer_->Bind(wxEVT_TIMER, [this, keys, end](wxTimerEvent&) {
            if (!menuOpened_ && std::chrono::steady_clock::now() < end) return;
            EXPECT_TRUE(menuOpened_) << "no popup menu opened";
            menuTimer_->Stop();
            tree_->Unbind(wxEVT_MENU_OPEN, &TearPageTreeTest::OnMenuOpen, this);
            for (int key : keys) sim_.Char(key);
        });
        menuTimer_->Start(20);
    }
    void OnMenuOpen(wxMenuEvent& event) {
        menuOpened_ = true;
        event.Skip();
    }
    // Presses the button on one item and moves to the other until the tree shows it as the
    // drop target; the button stays down.
    void DragOver(const std::string& from, const std::string& to) {
        sim_.MouseMove(OnLabel(from));
        Pump();
        sim_.MouseDown();
        buttonDown_ = true;
        Pump();
        const wxPoint target = OnLabel(to);
        // Motions the toolkit finds queued together reach the tree as one: the drag starts on
        // the first, the drop target is taken from the next.
        sim_.MouseMove(target + wxPoint(0, 8));
        PumpUntil([&] { return tree_->IsDragging(); }, "the drag from " + from + " to start");
        sim_.MouseMove(target);
        const HTREEITEM item = FindTreeItem(*tree_, to);
        PumpUntil([&] { return tree_->GetDropItem() == item; }, to + " as the drop target");
    }
    void Drop() {
        sim_.MouseUp();
        buttonDown_ = false;
        Pump();
    }
    void Drag(const std::string& from, const std::string& to) {
        DragOver(from, to);
        Drop();
    }
    // A test that failed during a drag lets go of the button away from every item, so that no
    // drop menu opens and the next test's clicks are clicks.
    void LetGoOfTheButton() {
        if (!buttonDown_) return;
        sim_.MouseMove(frame_->GetScreenRect().GetBottomRight() + wxPoint(20, 20));
        Pump();
        Drop();
        PumpUntil([&] { return !tree_->IsDragging(); }, "the drag to end");
    }
    // The file reads back as the tree shows it, and a new tree on it shows the same.
    void ExpectSaved(const std::string& outline) {
        EXPECT_EQ(Outline(*catalogue_), outline);
        EXPECT_EQ(Reread(), outline);
    }

    std::unique_ptr<KvDoc> document_;
    KvFrame* frame_ = nullptr;
    Kv::Archive* catalogue_ = nullptr;
    ShadeForBrochures* pane_ = nullptr;
    TPTreeCtrl* tree_ = nullptr;
    wxUIActionSimulator sim_;
    std::unique_ptr<wxTimer> menuTimer_;
    bool menuOpened_ = false;
    bool buttonDown_ = false;
};

TEST_F(TearPageTreeTest, KeysRenameAndDelete) {
    EXPECT_EQ(TreeText(*tree_), "A\n  a1\n    zero\n    one\n    two\n  a2\n    three\n");
    Click("one");
    StartRename();
    ASSERT_NE(tree_->GetLabelEditor(), nullptr);
    sim_.Text("uno");
    EndRename();
    ExpectSaved("A{a1[zero,uno,two]a2[three]}");
    Click("a2");
    StartRename();
    sim_.Text("|second");
    EndRename();
    ExpectSaved("A{a1[zero,uno,two]-second[three]}");
    Click("uno");
    StartRename();
    Key(WXK_ESCAPE);
    ExpectSaved("A{a1[zero,uno,two]-second[three]}");

    std::string question;
    ModalAnswers::Instance().ExpectAnswered(wxID_NO, [&](wxDialog& dialog) {
        question = dynamic_cast<wxMessageDialog&>(dialog).GetMessage().utf8_string();
    });
    Click("two");
    Delete();
    EXPECT_EQ(question, "Are you sure you want to delete \"two\"?");
    ExpectSaved("A{a1[zero,uno,two]-second[three]}");
    ModalAnswers::Instance().ExpectAnswered(wxID_YES);
    Delete();
    ExpectSaved("A{a1[zero,uno]-second[three]}");
    EXPECT_EQ(tree_->GetItemText(tree_->GetSelectedItem()), "uno");
    ModalAnswers::Instance().ExpectAnswered(wxID_YES, [&](wxDialog& dialog) {
        question = dynamic_cast<wxMessageDialog&>(dialog).GetMessage().utf8_string();
    });
    Click("-second");
    Delete();
    EXPECT_EQ(question,
              "Are you sure you want to delete \"-second\" and all of the contents in "
              "this brochure?");
    ExpectSaved("A{a1[zero,uno]}");

    // The next start shows the same tree.
    OpenPane();
    EXPECT_EQ(TreeText(*tree_), "A\n  a1\n    zero\n    uno\n");
}

// A publisher's delete questions are never formats: the item's name takes the first %s, any
// other '%' shows as it is, and a long question shows whole.
TEST_F(TearPageTreeTest, ADeleteQuestionShowsThePublishersStringWhole) {
    const std::string tail = std::string(300, '.') + " Do you want to delete it?";
    const varolis::testing::ResourceOverride strings(varolis::testing::ResourceOverride::Strings{
        "160\tBrochure \"%s\", %s %n %d 100%\n161\tPresentation %s%s\n162\tPage \"%s\"" + tail +
        "\n"});
    struct Case {
        std::string item;
        std::string question;
    };
    const Case cases[] = {{"a1", "Brochure \"a1\", %s %n %d 100%"},
                          {"A", "Presentation A%s"},
                          {"one", "Page \"one\"" + tail}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        std::string question;
        ModalAnswers::Instance().ExpectAnswered(wxID_NO, [&](wxDialog& dialog) {
            question = dynamic_cast<wxMessageDialog&>(dialog).GetMessage().utf8_string();
        });
        Click(c.item);
        Delete();
        EXPECT_EQ(question, c.question);
    }
    ExpectSaved("A{a1[zero,one,two]a2[three]}");
}

// The tree takes every key but Tab: Tab and Shift+Tab move the keys on from the tree, as they
// leave the toolkit's own tree.
TEST_F(TearPageTreeTest, TabAndShiftTabLeaveTheTree) {
    for (const int modifiers : {wxMOD_NONE, wxMOD_SHIFT}) {
        SCOPED_TRACE(modifiers);
        Click("a1");
        sim_.Char(WXK_TAB, modifiers);
        EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() != tree_; },
                              "the keys to move on from the tree"));
    }
}

// A label shows each '&' of a name doubled, so that the tree draws it; the label editor, the
// delete question and the copy's name take the name as it was typed.
TEST_F(TearPageTreeTest, NamesWithAnAmpersandKeepItEverywhere) {
    Click("a1");
    StartRename();
    ASSERT_NE(tree_->GetLabelEditor(), nullptr);
    tree_->GetLabelEditor()->ChangeValue(wxS("Q&A"));
    EndRename();
    ExpectSaved("A{Q&A[zero,one,two]a2[three]}");
    EXPECT_EQ(TreeText(*tree_), "A\n  Q&&A\n    zero\n    one\n    two\n  a2\n    three\n");
    EXPECT_EQ(
        MFC_Controls::CCherryTree::LabelText(tree_->GetItemText(FindTreeItem(*tree_, "Q&&A"))),
        "Q&A");

    Click("Q&&A");
    StartRename();
    ASSERT_NE(tree_->GetLabelEditor(), nullptr);
    EXPECT_EQ(tree_->GetLabelEditor()->GetValue().utf8_string(), "Q&A");
    EndRename();

    std::string question;
    ModalAnswers::Instance().ExpectAnswered(wxID_NO, [&](wxDialog& dialog) {
        question = dynamic_cast<wxMessageDialog&>(dialog).GetMessage().utf8_string();
    });
    Click("zero");
    Click("Q&&A");
    Delete();
    EXPECT_EQ(question,
              "Are you sure you want to delete \"Q&A\" and all of the contents in this brochure?");

    // The item menu: Save As..., Delete, Rename, Duplicate.
    AnswerMenu({WXK_DOWN, WXK_DOWN, WXK_DOWN, WXK_DOWN, WXK_RETURN});
    Click("Q&&A", wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(PumpUntil([&] { return FindTreeItem(*tree_, "Copy of Q&&A") != 0; }));
    ExpectSaved("A{Q&A[zero,one,two]a2[three]Copy of Q&A[zero,one,two]}");
}

TEST_F(TearPageTreeTest, TheMouseDuplicatesCopiesAndMoves) {
    // The item menu: Save As..., Delete, Rename, Duplicate.
    AnswerMenu({WXK_DOWN, WXK_DOWN, WXK_DOWN, WXK_DOWN, WXK_RETURN});
    Click("a2", wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(PumpUntil([&] { return FindTreeItem(*tree_, "Copy of a2") != 0; }));
    ExpectSaved("A{a1[zero,one,two]a2[three]Copy of a2[three]}");

    // The drop menu: Copy Here, Move Here.
    AnswerMenu({WXK_DOWN, WXK_RETURN});
    Drag("zero", "Copy of a2");
    ASSERT_TRUE(
        PumpUntil([&] { return Outline(*catalogue_).find("[zero,three]") != std::string::npos; }));
    ExpectSaved("A{a1[zero,one,two]a2[three]Copy of a2[zero,three]}");

    AnswerMenu({WXK_DOWN, WXK_DOWN, WXK_RETURN});
    Drag("two", "three");
    ASSERT_TRUE(
        PumpUntil([&] { return Outline(*catalogue_).find("a1[zero,one]") != std::string::npos; }));
    ExpectSaved("A{a1[zero,one]a2[three,two]Copy of a2[zero,three]}");

    // Escape ends a drag without a menu; a drop onto the dragged item's own subtree does nothing.
    DragOver("a1", "one");
    Key(WXK_ESCAPE);
    EXPECT_TRUE(PumpUntil([&] { return !tree_->IsDragging(); }, "Esc to end the drag"));
    Drop();
    ExpectSaved("A{a1[zero,one]a2[three,two]Copy of a2[zero,three]}");
}

// Deleting a brochure's last page leaves the brochure without pages: no failure is told, the
// file reads back so, the changes after it are saved, and the brochure takes a dragged page.
TEST_F(TearPageTreeTest, ABrochureWhoseLastPageIsDeletedStaysAndTakesPagesAgain) {
    ModalAnswers::Instance().ExpectAnswered(wxID_YES);
    Click("three");
    Delete();
    EXPECT_EQ(TreeText(*tree_), "A\n  a1\n    zero\n    one\n    two\n  a2\n");
    ExpectSaved("A{a1[zero,one,two]a2[]}");

    Click("one");
    StartRename();
    ASSERT_NE(tree_->GetLabelEditor(), nullptr);
    sim_.Text("uno");
    EndRename();
    ExpectSaved("A{a1[zero,uno,two]a2[]}");

    // The drop menu: Copy Here, Move Here.
    AnswerMenu({WXK_DOWN, WXK_RETURN});
    Drag("zero", "a2");
    ASSERT_TRUE(
        PumpUntil([&] { return Outline(*catalogue_).find("a2[zero]") != std::string::npos; }));
    ExpectSaved("A{a1[zero,uno,two]a2[zero]}");

    OpenPane();
    EXPECT_EQ(TreeText(*tree_), "A\n  a1\n    zero\n    uno\n    two\n  a2\n    zero\n");
}

TEST_F(TearPageTreeTest, TheDragIsDrawnInsideTheTree) {
    DragOver("three", "a1");
    ASSERT_EQ(tree_->GetDropItem(), FindTreeItem(*tree_, "a1"));
    const wxImage during = varolis::testing::Shown(*tree_);
    wxRect label;
    ASSERT_TRUE(tree_->GetItemPartRect(FindTreeItem(*tree_, "a1"), label, true));
    const wxColour frame = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    EXPECT_EQ(varolis::testing::PixelAt(during, label.GetLeft(), label.GetTop() + label.height / 2),
              frame);
    Key(WXK_ESCAPE);
    PumpUntil([&] { return !tree_->IsDragging(); }, "Esc to end the drag");
    Drop();
    const wxImage after = varolis::testing::Shown(*tree_);
    EXPECT_NE(varolis::testing::PixelAt(after, label.GetLeft(), label.GetTop() + label.height / 2),
              frame);
}

TEST_F(TearPageTreeTest, AFailedWriteIsToldAndKeepsTheEarlierFile) {
    const std::string before = varolis::testing::ScratchDir::Read(CatalogueFile());
    std::string told;
    ModalAnswers::Instance().ExpectAnswered(wxID_OK, [&](wxDialog& dialog) {
        told = dynamic_cast<wxMessageDialog&>(dialog).GetMessage().utf8_string();
    });
    // Files may grow to no more than a few bytes while the change is written.
    {
        const varolis::testing::FileSizeLimit limit(16);
        Click("a1");
        StartRename();
        sim_.Text("renamed");
        EndRename();
        PumpUntil([] { return ModalAnswers::Instance().Pending() == 0; }, "the failure told");
    }
    EXPECT_NE(told.find("could not be saved"), std::string::npos) << told;
    EXPECT_EQ(varolis::testing::ScratchDir::Read(CatalogueFile()), before);
    EXPECT_EQ(Reread(), "A{a1[zero,one,two]a2[three]}");
}

// A change killed while it is written leaves the old catalogue or the new one. The child is
// this program started again (see main.cpp), changing the catalogue over and over.
TEST_F(TearPageTreeTest, AKilledChangeLeavesTheOldOrTheNewCatalogue) {
    const std::set<std::string> states{"A{a1[zero,one,two]a2[three]}",
                                       "A{a1[zero,one,two]a2[three]}B{b[zero]}"};
    const fs::path ran = Folder().parent_path() / "child-ran";
    const fs::path self = fs::read_symlink("/proc/self/exe");
    for (int delayMs : {0, 7, 19, 31, 43, 67, 97, 151, 211}) {
        SCOPED_TRACE(delayMs);
        fs::remove(ran);
        // The child's variable is set by env: this program's threads may read the environment.
        const pid_t child = varolis::testing::StartProgram(
            {"env", std::string(varolis::testing::kKillChildFolder) + "=" + Folder().string(),
             self.string()},
            dir_ / "child.log");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(ran) && std::chrono::steady_clock::now() < deadline &&
               waitpid(child, nullptr, WNOHANG) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const bool running = fs::exists(ran);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        kill(child, SIGKILL);
        const int status = varolis::testing::WaitProgram(child);
        ASSERT_TRUE(running) << "the child did not change the catalogue: "
                             << varolis::testing::ScratchDir::Read(dir_ / "child.log");
        // The child ran until it was killed.
        EXPECT_EQ(status, -1);
        const std::string reread = Reread();
        EXPECT_TRUE(states.count(reread)) << reread;
    }
}

// A drop into the brochure the view shows, moved or copied, leaves the view on the page it
// showed, painted as before whenever the view paints again, not as an empty page.
TEST_F(TearPageTreeTest, TheViewedPageStaysPaintedAfterADropIntoItsBrochure) {
    auto& page = *frame_->GetView()->GetPageControl();
    const auto paintedAgain = [&] {
        page_testing::PageFrame::Settle();
        return varolis::testing::GrabWindow(page);
    };
    Click("three");
    const wxImage three = paintedAgain();
    varolis::testing::SaveForInspection(three, "tear_viewed_before_drop");
    const wxImage empty(three.GetWidth(), three.GetHeight());
    ASSERT_GT(varolis::testing::ComparePictures(three, empty).differingFraction, 0.001)
        << "the page shows its word";
    const struct {
        const char* dragged;
        const char* onto;
        std::vector<int> menuKeys;
        const char* outline;
    } drops[] = {
        // Move Here puts the page in front of the shown one.
        {"zero", "a2", {WXK_DOWN, WXK_DOWN, WXK_RETURN}, "A{a1[one,two]a2[zero,three]}"},
        // Copy Here puts it after the shown one.
        {"one", "three", {WXK_DOWN, WXK_RETURN}, "A{a1[one,two]a2[zero,three,one]}"},
        // Move Here of a brochure puts its pages in front of the shown one and removes the
        // brochure before the shown one's.
        {"a1", "a2", {WXK_DOWN, WXK_DOWN, WXK_RETURN}, "A{a2[one,two,zero,three,one]}"},
    };
    for (const auto& drop : drops) {
        SCOPED_TRACE(drop.outline);
        AnswerMenu(drop.menuKeys);
        Drag(drop.dragged, drop.onto);
        ASSERT_TRUE(PumpUntil([&] { return Outline(*catalogue_) == drop.outline; }, drop.outline));
        wxImage shown;
        const bool same = PumpUntil(
            [&] {
                shown = paintedAgain();
                return varolis::testing::ComparePictures(shown, three).differingFraction < 0.0002;
            },
            "the view to paint the page it showed");
        EXPECT_TRUE(same) << varolis::testing::SaveForInspection(shown, "tear_viewed_after_drop");
    }
}

}  // namespace
