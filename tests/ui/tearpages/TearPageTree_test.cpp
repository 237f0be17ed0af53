// The tear-page tree as the user works it: labels renamed with F2, items deleted with the
// Delete key (confirmed or not), duplicated from the item menu, copied and moved by dragging
// with the mouse and choosing from the drop menu. After every step the catalogue file reads
// back as the tree shows it, and a tree made anew on the file (the next start) shows the same.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/frame.h>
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
#include "tests/ui/controls/TestSkin.h"
#include "tests/ui/tearpages/TearPageFixture.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "ui/controls/SkinShadeCtrl.h"
#include "ui/tabs/ShadeForBrochures.h"
#include "ui/tabs/TPTreeCtrl.h"

namespace {

namespace fs = std::filesystem;
using MFC_Controls::HTREEITEM;
using Tabs::TearPages::ShadeForBrochures;
using Tabs::TearPages::TearPageModel;
using Tabs::TearPages::TPTreeCtrl;
using varolis::testing::ModalAnswers;
using varolis::testing::Outline;
using varolis::testing::Pump;
using varolis::testing::PumpUntil;
using varolis::testing::TearPageFixture;

// The tree's items as "text" lines indented by two blanks a level.
std::string Shown(const TPTreeCtrl& tree) {
    std::string text;
    std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM item, int depth) {
        for (; item; item = tree.GetNextSiblingItem(item)) {
            text += std::string(static_cast<std::size_t>(depth) * 2, ' ') + tree.GetItemText(item) +
                    "\n";
            walk(tree.GetChildItem(item), depth + 1);
        }
    };
    walk(tree.GetRootItem(), 0);
    return text;
}

HTREEITEM FindItem(const TPTreeCtrl& tree, const std::string& text) {
    std::function<HTREEITEM(HTREEITEM)> walk = [&](HTREEITEM item) -> HTREEITEM {
        for (; item; item = tree.GetNextSiblingItem(item)) {
            if (tree.GetItemText(item) == text) return item;
            if (HTREEITEM found = walk(tree.GetChildItem(item))) return found;
        }
        return 0;
    };
    return walk(tree.GetRootItem());
}

class TearPageTreeTest : public ::testing::Test, public TearPageFixture {
protected:
    void SetUp() override {
        catalogue_ = std::make_unique<Kv::Archive>("TearPages", v5r::Version());
        TearPageModel model(*catalogue_, v5r::Version(), Folder().string());
        Kv::SectionPDF& a1 = TearPageModel::AddBrochure(model.AddPresentation("A"), "a1");
        for (int i = 0; i < 3; ++i) a1.AppendPage(Source(i), words[static_cast<std::size_t>(i)]);
        TearPageModel::AddBrochure(*model.Presentation(0), "a2").AppendPage(Source(3), "three");
        ASSERT_TRUE(model.Save());
        frame_ = new wxFrame(nullptr, wxID_ANY, wxS("tear pages"), wxPoint(0, 0), wxSize(300, 400));
        OpenPane(*catalogue_);
    }
    void TearDown() override {
        EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
        ModalAnswers::Instance().Clear();
        varolis::testing::CloseFrame(frame_);
    }

    // A pane on the catalogue, as the tab page makes it.
    void OpenPane(Kv::Archive& catalogue) {
        if (pane_) pane_->Destroy();
        pane_ = new ShadeForBrochures;
        ASSERT_TRUE(pane_->CreatePane(frame_));
        pane_->OnInitDialog();
        tree_ = pane_->GetTree();
        ASSERT_NE(tree_, nullptr);
        tree_->SetCatalogue(&catalogue, v5r::Version(), Folder().string());
        pane_->SetSize(0, 0, 280, 380);
        pane_->ShowAllPresentations();
        pane_->Show();
        frame_->Show();
        varolis::testing::Shown(*frame_);
    }

    wxPoint OnLabel(const std::string& text) {
        const HTREEITEM item = FindItem(*tree_, text);
        EXPECT_NE(item, 0u) << text;
        varolis::testing::Shown(*tree_);
        wxRect label;
        EXPECT_TRUE(tree_->GetItemPartRect(item, label, true)) << text;
        return tree_->ClientToScreen(label.GetPosition() + wxPoint(6, label.height / 2));
    }
    void Click(const std::string& text, int button = wxMOUSE_BTN_LEFT) {
        sim_.MouseMove(OnLabel(text));
        Pump();
        sim_.MouseClick(button);
        Pump();
    }
    void Key(int key) {
        sim_.Char(key);
        Pump();
    }
    // The next popup menu is answered with these keys once it is up (a loaded machine may take
    // a second to show it).
    void AnswerMenu(std::vector<int> keys) {
        menuTimer_ = std::make_unique<wxTimer>();
        menuTimer_->Bind(wxEVT_TIMER, [this, keys](wxTimerEvent&) {
            for (int key : keys) sim_.Char(key);
        });
        menuTimer_->StartOnce(1200);
    }
    void Drag(const std::string& from, const std::string& to) {
        sim_.MouseMove(OnLabel(from));
        Pump();
        sim_.MouseDown();
        Pump();
        const wxPoint target = OnLabel(to);
        sim_.MouseMove(target + wxPoint(0, 8));
        Pump();
        sim_.MouseMove(target);
        ASSERT_TRUE(PumpUntil([&] { return tree_->IsDragging() && tree_->GetDropItem(); }));
        sim_.MouseUp();
        Pump();
    }
    // The file reads back as the tree shows it, and a new tree on it shows the same.
    void ExpectSaved(const std::string& outline) {
        EXPECT_EQ(Outline(*catalogue_), outline);
        EXPECT_EQ(Reread(), outline);
    }

    std::unique_ptr<Kv::Archive> catalogue_;
    wxFrame* frame_ = nullptr;
    ShadeForBrochures* pane_ = nullptr;
    TPTreeCtrl* tree_ = nullptr;
    wxUIActionSimulator sim_;
    std::unique_ptr<wxTimer> menuTimer_;
};

TEST_F(TearPageTreeTest, KeysRenameAndDelete) {
    EXPECT_EQ(Shown(*tree_), "A\n  a1\n    zero\n    one\n    two\n  a2\n    three\n");
    Click("one");
    Key(WXK_F2);
    ASSERT_NE(tree_->GetLabelEditor(), nullptr);
    sim_.Text("uno");
    Key(WXK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return tree_->GetLabelEditor() == nullptr; }));
    ExpectSaved("A{a1[zero,uno,two]a2[three]}");
    Click("a2");
    Key(WXK_F2);
    sim_.Text("|second");
    Key(WXK_RETURN);
    ExpectSaved("A{a1[zero,uno,two]-second[three]}");
    Click("uno");
    Key(WXK_F2);
    Key(WXK_ESCAPE);
    ExpectSaved("A{a1[zero,uno,two]-second[three]}");

    std::string question;
    ModalAnswers::Instance().ExpectAnswered(wxID_NO, [&](wxDialog& dialog) {
        question = dynamic_cast<wxMessageDialog&>(dialog).GetMessage().utf8_string();
    });
    Click("two");
    Key(WXK_DELETE);
    EXPECT_EQ(question, "Are you sure you want to delete \"two\"?");
    ExpectSaved("A{a1[zero,uno,two]-second[three]}");
    ModalAnswers::Instance().ExpectAnswered(wxID_YES);
    Key(WXK_DELETE);
    ExpectSaved("A{a1[zero,uno]-second[three]}");
    EXPECT_EQ(tree_->GetItemText(tree_->GetSelectedItem()), "uno");
    ModalAnswers::Instance().ExpectAnswered(wxID_YES, [&](wxDialog& dialog) {
        question = dynamic_cast<wxMessageDialog&>(dialog).GetMessage().utf8_string();
    });
    Click("-second");
    Key(WXK_DELETE);
    EXPECT_EQ(question,
              "Are you sure you want to delete \"-second\" and all of the contents in "
              "this brochure?");
    ExpectSaved("A{a1[zero,uno]}");

    // The next start shows the same tree.
    Kv::Archive again(CatalogueFile().string(), false);
    OpenPane(again);
    EXPECT_EQ(Shown(*tree_), "A\n  a1\n    zero\n    uno\n");
}

// A label shows each '&' of a name doubled, so that the tree draws it; the label editor, the
// delete question and the copy's name take the name as it was typed.
TEST_F(TearPageTreeTest, NamesWithAnAmpersandKeepItEverywhere) {
    Click("a1");
    Key(WXK_F2);
    ASSERT_NE(tree_->GetLabelEditor(), nullptr);
    tree_->GetLabelEditor()->ChangeValue(wxS("Q&A"));
    Key(WXK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return tree_->GetLabelEditor() == nullptr; }));
    ExpectSaved("A{Q&A[zero,one,two]a2[three]}");
    EXPECT_EQ(Shown(*tree_), "A\n  Q&&A\n    zero\n    one\n    two\n  a2\n    three\n");
    EXPECT_EQ(MFC_Controls::CCherryTree::LabelText(tree_->GetItemText(FindItem(*tree_, "Q&&A"))),
              "Q&A");

    Click("Q&&A");
    Key(WXK_F2);
    ASSERT_NE(tree_->GetLabelEditor(), nullptr);
    EXPECT_EQ(tree_->GetLabelEditor()->GetValue().utf8_string(), "Q&A");
    Key(WXK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return tree_->GetLabelEditor() == nullptr; }));

    std::string question;
    ModalAnswers::Instance().ExpectAnswered(wxID_NO, [&](wxDialog& dialog) {
        question = dynamic_cast<wxMessageDialog&>(dialog).GetMessage().utf8_string();
    });
    Click("zero");
    Click("Q&&A");
    Key(WXK_DELETE);
    EXPECT_EQ(question,
              "Are you sure you want to delete \"Q&A\" and all of the contents in this brochure?");

    // The item menu: Save As..., Delete, Rename, Duplicate.
    AnswerMenu({WXK_DOWN, WXK_DOWN, WXK_DOWN, WXK_DOWN, WXK_RETURN});
    Click("Q&&A", wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(PumpUntil([&] { return FindItem(*tree_, "Copy of Q&&A") != 0; }));
    ExpectSaved("A{Q&A[zero,one,two]a2[three]Copy of Q&A[zero,one,two]}");
}

TEST_F(TearPageTreeTest, TheMouseDuplicatesCopiesAndMoves) {
    // The item menu: Save As..., Delete, Rename, Duplicate.
    AnswerMenu({WXK_DOWN, WXK_DOWN, WXK_DOWN, WXK_DOWN, WXK_RETURN});
    Click("a2", wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(PumpUntil([&] { return FindItem(*tree_, "Copy of a2") != 0; }));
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
    sim_.MouseMove(OnLabel("a1"));
    Pump();
    sim_.MouseDown();
    Pump();
    sim_.MouseMove(OnLabel("one"));
    ASSERT_TRUE(PumpUntil([&] { return tree_->IsDragging(); }));
    Key(WXK_ESCAPE);
    EXPECT_FALSE(tree_->IsDragging());
    sim_.MouseUp();
    Pump();
    ExpectSaved("A{a1[zero,one]a2[three,two]Copy of a2[zero,three]}");
}

// Deleting a brochure's last page leaves the brochure without pages: no failure is told, the
// file reads back so, the changes after it are saved, and the brochure takes a dragged page.
TEST_F(TearPageTreeTest, ABrochureWhoseLastPageIsDeletedStaysAndTakesPagesAgain) {
    ModalAnswers::Instance().ExpectAnswered(wxID_YES);
    Click("three");
    Key(WXK_DELETE);
    EXPECT_EQ(Shown(*tree_), "A\n  a1\n    zero\n    one\n    two\n  a2\n");
    ExpectSaved("A{a1[zero,one,two]a2[]}");

    Click("one");
    Key(WXK_F2);
    ASSERT_NE(tree_->GetLabelEditor(), nullptr);
    sim_.Text("uno");
    Key(WXK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return tree_->GetLabelEditor() == nullptr; }));
    ExpectSaved("A{a1[zero,uno,two]a2[]}");

    // The drop menu: Copy Here, Move Here.
    AnswerMenu({WXK_DOWN, WXK_RETURN});
    Drag("zero", "a2");
    ASSERT_TRUE(
        PumpUntil([&] { return Outline(*catalogue_).find("a2[zero]") != std::string::npos; }));
    ExpectSaved("A{a1[zero,uno,two]a2[zero]}");

    Kv::Archive again(CatalogueFile().string(), false);
    OpenPane(again);
    EXPECT_EQ(Shown(*tree_), "A\n  a1\n    zero\n    uno\n    two\n  a2\n    zero\n");
}

TEST_F(TearPageTreeTest, TheDragIsDrawnInsideTheTree) {
    sim_.MouseMove(OnLabel("three"));
    Pump();
    sim_.MouseDown();
    Pump();
    const wxPoint target = OnLabel("a1");
    sim_.MouseMove(target + wxPoint(0, 8));
    Pump();
    sim_.MouseMove(target);
    ASSERT_TRUE(PumpUntil([&] { return tree_->GetDropItem() == FindItem(*tree_, "a1"); }));
    const wxImage during = varolis::testing::Shown(*tree_);
    wxRect label;
    ASSERT_TRUE(tree_->GetItemPartRect(FindItem(*tree_, "a1"), label, true));
    const wxColour frame = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    EXPECT_EQ(varolis::testing::PixelAt(during, label.GetLeft(), label.GetTop() + label.height / 2),
              frame);
    Key(WXK_ESCAPE);
    sim_.MouseUp();
    Pump();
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
        Key(WXK_F2);
        sim_.Text("renamed");
        Key(WXK_RETURN);
        ASSERT_TRUE(PumpUntil([&] { return tree_->GetLabelEditor() == nullptr; }));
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
    const fs::path ran = dir_ / "child-ran";
    for (int delayMs : {0, 7, 19, 31, 43, 67, 97, 151, 211}) {
        SCOPED_TRACE(delayMs);
        fs::remove(ran);
        setenv(varolis::testing::kKillChildFolder, Folder().c_str(), 1);
        const pid_t child = varolis::testing::StartProgram({"/proc/self/exe"}, dir_ / "child.log");
        unsetenv(varolis::testing::kKillChildFolder);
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

}  // namespace
