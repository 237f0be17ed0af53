// The user's own tear pages damaged after the program wrote them: a presentation's book file or
// folder removed, a brochure's file cut short. The tear-pages tab opens with a click as ever,
// tells the damaged file once, in the program's words naming it, shows the presentation or
// brochure with nothing under it, and the user's other brochures open in the view.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "book/Archive.h"
#include "book/Book.h"
#include "book/sections/SectionPDF.h"
#include "support/core/FileFault.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/tearpages/TearPageFixture.h"
#include "tests/ui/tearpages/TreeItems.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/controls/skin/KvLabel.h"
#include "ui/tabs/TabCtrl.h"
#include "ui/tabs/tearpages/ShadeForBrochures.h"
#include "ui/tabs/tearpages/TPTreeCtrl.h"
#include "ui/tabs/tearpages/TabPageForTearPages.h"
#include "ui/view/KvView.h"

// A namespace of its own: the tests of this folder share a translation unit.
namespace damaged_tear_pages {
namespace {

namespace fs = std::filesystem;
using Kind = v5r::FileFault::Kind;
using MFC_Controls::HTREEITEM;
using Tabs::TearPages::TabPageForTearPages;
using Tabs::TearPages::TearPageModel;
using Tabs::TearPages::TPTreeCtrl;
using varolis::testing::FindTreeItem;
using varolis::testing::ModalAnswers;
using varolis::testing::PumpUntil;
using varolis::testing::TearPageFixture;
using varolis::testing::TreeText;

constexpr int kMessageText = 1096;

// The files the program wrote for the tear pages: presentation A's book file and folder, and
// its first brochure's file.
struct Written {
    fs::path bookFile;
    fs::path folder;
    fs::path brochureFile;
};

struct Loss {
    const char* name;
    std::function<fs::path(const Written&)> damage;  // the file the user is told of
    Kind kind;
    const char* tree;
};

class DamagedTearPages : public ::testing::Test, public TearPageFixture {
protected:
    DamagedTearPages() : TearPageFixture(Kept::kWhereTheProgramLooks) {}

    // A{a1[zero,one]a2[three]} B{b1[two]b2[]}, written where the program finds the user's
    // tear pages; b2 was left without pages, which is no damage.
    Written Write() {
        Kv::Archive catalogue("TearPages", v5r::Version());
        TearPageModel model(catalogue, v5r::Version(), Folder().string());
        Kv::Book& a = model.AddPresentation("A");
        Kv::SectionPDF& a1 = TearPageModel::AddBrochure(a, "a1");
        a1.AppendPage(Source(0), "zero");
        a1.AppendPage(Source(1), "one");
        TearPageModel::AddBrochure(a, "a2").AppendPage(Source(3), "three");
        Kv::Book& b = model.AddPresentation("B");
        TearPageModel::AddBrochure(b, "b1").AppendPage(Source(2), "two");
        Kv::SectionPDF& b2 = TearPageModel::AddBrochure(b, "b2");
        b2.AppendPage(Source(4), "four");
        EXPECT_TRUE(model.Save());
        b2.DeletePage(0);
        EXPECT_TRUE(model.Save());
        return {fs::path(a.GetFolder() + a.GetFileName()), fs::path(a.GetFolder()),
                fs::path(a1.GetPdfPath())};
    }
    void TearDown() override {
        EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
        ModalAnswers::Instance().Clear();
        if (frame_) frame_->Destroy();
        page_testing::PageFrame::Settle();
    }

    KvView& View() { return *frame_->GetView(); }
    // A click on the tab; its brochures pane.
    void ClickTab(ViewTabs::Kind kind) {
        const int index = View().GetTabs()->IndexOf(kind);
        ASSERT_GE(index, 0);
        varolis::testing::ClickOnScreen(varolis::testing::TabPoint(View(), kind));
        ASSERT_TRUE(PumpUntil([&] { return View().GetTabs()->GetCurSel() == index; },
                              "the tab to be chosen"));
    }
    TPTreeCtrl& Tree() {
        auto& strip = varolis::testing::TabStrip(View());
        auto& tab = dynamic_cast<TabPageForTearPages&>(
            *strip.GetPage(View().GetTabs()->IndexOf(ViewTabs::kTearPages)));
        return *tab.GetBrochures()->GetTree();
    }
    // Every message from now on: its text kept, closed with OK.
    void CatchTold() {
        ModalAnswers::Instance().ExpectShown([this](wxDialog& dialog) {
            auto* label = dynamic_cast<MFC_Controls::KvLabel*>(dialog.FindWindow(kMessageText));
            told_.push_back(label ? label->GetText() : "(no text)");
            ModalAnswers::Click(dialog, 1);
        });
    }

    std::unique_ptr<KvDoc> document_;
    KvFrame* frame_ = nullptr;
    std::vector<std::string> told_;
};

TEST_F(DamagedTearPages, TheTabTellsTheFileOnceAndTheOtherBrochuresOpen) {
    const Loss losses[] = {
        {"the book file removed",
         [](const Written& written) {
             fs::remove(written.bookFile);
             return written.bookFile;
         },
         Kind::kMissing, "A\nB\n  b1\n    two\n  b2\n"},
        {"the presentation's folder removed",
         [](const Written& written) {
             fs::remove_all(written.folder);
             return written.bookFile;
         },
         Kind::kMissing, "A\nB\n  b1\n    two\n  b2\n"},
        {"the brochure's file cut to 300 bytes",
         [](const Written& written) {
             fs::resize_file(written.brochureFile, 300);
             return written.brochureFile;
         },
         Kind::kDamaged, "A\n  a1\n  a2\n    three\nB\n  b1\n    two\n  b2\n"},
    };
    for (const Loss& loss : losses) {
        SCOPED_TRACE(loss.name);
        told_.clear();
        const fs::path damaged = loss.damage(Write());
        frame_ =
            varolis::testing::ShowSampleFrame(document_, "yel", "Yellow Pages", wxSize(1024, 768));
        ASSERT_NE(frame_, nullptr);
        CatchTold();
        ClickTab(ViewTabs::kTearPages);
        PumpUntil([this] { return !told_.empty(); }, "the damaged file to be told");
        page_testing::PageFrame::Settle();
        EXPECT_EQ(told_,
                  std::vector<std::string>{v5r::FileFault::Text(damaged.string(), loss.kind)});
        EXPECT_EQ(TreeText(Tree()), loss.tree);

        // The other presentation's page opens in the view.
        const HTREEITEM two = FindTreeItem(Tree(), "two");
        ASSERT_NE(two, 0u);
        wxRect label;
        ASSERT_TRUE(Tree().GetItemPartRect(two, label, true));
        varolis::testing::ClickOnScreen(
            Tree().ClientToScreen(label.GetPosition() + wxPoint(6, label.height / 2)));
        PumpUntil([this] { return View().GetCurrentCatalogue() == document_->GetTearPages(); },
                  "the view to show the tear page");
        ASSERT_NE(View().GetSection(), nullptr);
        EXPECT_EQ(View().GetSection()->GetName(), "b1");

        // Back to the tab after another: told once, the same tree.
        ClickTab(ViewTabs::kDirectories);
        ClickTab(ViewTabs::kTearPages);
        page_testing::PageFrame::Settle();
        EXPECT_EQ(told_.size(), 1u);
        EXPECT_EQ(TreeText(Tree()), loss.tree);
        EXPECT_TRUE(frame_->IsShownOnScreen());

        frame_->Destroy();
        frame_ = nullptr;
        page_testing::PageFrame::Settle();
        fs::remove_all(Folder());
    }
}

}  // namespace
}  // namespace damaged_tear_pages
