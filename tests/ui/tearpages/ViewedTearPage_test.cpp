// A tear page shown in the main view while items are deleted in the tree: the view stays on
// the tear page it showed when that stays, moves to its neighbour when it goes, and goes to the
// main catalogue and the tear pages' help page when no tear page is left; the view's idle step
// rests while an item goes. A page exported while a tear page is shown keeps its settings for
// the next start.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <functional>

#include "book/Archive.h"
#include "book/KvStateHistory.h"
#include "book/Preferences_for_windows.h"
#include "platform/shell/UserFolders.h"
#include "support/core/Paths.h"
#include "tests/testing/FileSizeLimit.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/tearpages/TearPageFixture.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "ui/app/KvApp.h"
#include "ui/dialogs/KvFileExport.h"
#include "ui/tabs/tearpages/TPTreeCtrl.h"
#include "ui/view/KvView.h"

namespace {

namespace fs = std::filesystem;
using page_testing::PageFrame;
using Tabs::TearPages::TearPageModel;
using Tabs::TearPages::TPTreeCtrl;
using varolis::testing::ModalAnswers;
using varolis::testing::TearPageFixture;

class ViewedTearPageTest : public ::testing::Test, public TearPageFixture {
protected:
    void SetUp() override {
        folder_ = platform::shell::DocumentsFolder() / "My TearPages";
        fs::remove_all(folder_);
        {
            Kv::Archive catalogue("TearPages", v5r::Version());
            TearPageModel model(catalogue, v5r::Version(), folder_.string());
            Kv::Book& a = model.AddPresentation("A");
            Kv::SectionPDF& a1 = TearPageModel::AddBrochure(a, "a1");
            for (int i = 0; i < 2; ++i)
                a1.AppendPage(Source(i), words[static_cast<std::size_t>(i)]);
            TearPageModel::AddBrochure(a, "a2").AppendPage(Source(2), words[2]);
            TearPageModel::AddBrochure(model.AddPresentation("B"), "b1")
                .AppendPage(Source(3), words[3]);
            TearPageModel::AddBrochure(model.AddPresentation("C & D"), "c1")
                .AppendPage(Source(4), words[4]);
            ASSERT_TRUE(model.Save());
        }
        frame_ = varolis::testing::ShowSampleFrame(document_, "yel", "Yellow Pages");
        ASSERT_NE(frame_, nullptr);
        ASSERT_NE(document_->GetTearPages(), nullptr);
        tree_ = new TPTreeCtrl(frame_, 1078, *frame_->GetView());
        tree_->SetCatalogue(document_->GetTearPages(), v5r::Version(), folder_.string());
        tree_->Refill();
    }
    void TearDown() override {
        EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
        ModalAnswers::Instance().Clear();
        if (frame_) frame_->Destroy();
        PageFrame::Settle();
        fs::remove_all(folder_);
    }

    void ShowTearPage(int presentation = 0, const char* brochure = "a1", int page = 1) {
        KvView& view = *frame_->GetView();
        view.BeginChange();
        ASSERT_TRUE(
            view.OpenBookSection(document_->GetHeldTearPages(), presentation, brochure, page));
        view.EndChange();
        PageFrame::Settle();
        ASSERT_EQ(view.GetCurrentCatalogue(), document_->GetTearPages());
    }
    MFC_Controls::HTREEITEM Item(const std::string& label) const {
        std::function<MFC_Controls::HTREEITEM(MFC_Controls::HTREEITEM)> walk =
            [&](MFC_Controls::HTREEITEM item) -> MFC_Controls::HTREEITEM {
            for (; item; item = tree_->GetNextSiblingItem(item)) {
                if (tree_->GetItemText(item) == label) return item;
                if (MFC_Controls::HTREEITEM found = walk(tree_->GetChildItem(item))) return found;
            }
            return 0;
        };
        return walk(tree_->GetRootItem());
    }
    // What the view shows: "presentation/brochure/page name", with "+help" when the help page
    // is shown over it, or "catalogue" with the main catalogue.
    std::string Shown() const {
        KvView& view = *frame_->GetView();
        if (view.GetCurrentCatalogue() != document_->GetTearPages()) return "catalogue";
        const Kv::KvStateItem state = view.GetHistory().GetCurrent();
        auto* brochure = dynamic_cast<Kv::SectionPDF*>(view.GetSection());
        if (!brochure || !view.GetCurrentBook()) return "nothing";
        const std::vector<std::string> names = TearPageModel::PageNames(*brochure);
        const auto page = static_cast<std::size_t>(view.GetPageIndex());
        std::string text = view.GetCurrentBook()->GetTitle() + "/" + brochure->GetName() + "/" +
                           (page < names.size() ? names[page] : "?");
        if (state.displayKind != KvView::kShowsPage) text += "+help";
        return text;
    }
    // The "File Export" dialog writes the view's page as a picture into the folder.
    int ExportPagePicture(const fs::path& folder) {
        using MFC_Controls::KvFileExport;
        ModalAnswers::Instance().ExpectShown([folder](wxDialog& dialog) {
            auto* types = dynamic_cast<wxChoice*>(dialog.FindWindow(KvFileExport::kType));
            ASSERT_NE(types, nullptr);
            ASSERT_TRUE(types->SetStringSelection(wxS("Page")));
            wxCommandEvent chosen(wxEVT_CHOICE, KvFileExport::kType);
            chosen.SetEventObject(types);
            types->GetEventHandler()->ProcessEvent(chosen);
            dynamic_cast<wxTextCtrl*>(dialog.FindWindow(KvFileExport::kFileName))
                ->ChangeValue(wxS("page"));
            dynamic_cast<wxTextCtrl*>(dialog.FindWindow(KvFileExport::kFolder))
                ->ChangeValue(wxString::FromUTF8(folder.string()));
            dynamic_cast<wxCheckBox*>(dialog.FindWindow(KvFileExport::kAddCover))->SetValue(false);
            dynamic_cast<wxRadioButton*>(dialog.FindWindow(KvFileExport::kJpeg))->SetValue(true);
            ModalAnswers::Click(dialog, KvSkinDlg::IDOK);
            if (dialog.IsModal()) dialog.EndModal(KvSkinDlg::IDCANCEL);
        });
        KvFileExport dialog(*frame_->GetView());
        return dialog.ShowModal();
    }

    fs::path folder_;
    std::unique_ptr<KvDoc> document_;
    KvFrame* frame_ = nullptr;
    TPTreeCtrl* tree_ = nullptr;
};

// Each step shows a tear page, deletes an item and finds the view where it should be.
TEST_F(ViewedTearPageTest, TheViewKeepsToTheTearPagesThatStay) {
    const struct {
        int presentation;
        const char* brochure;
        int page;
        const char* deleted;
        const char* shown;
        const char* outline;
    } steps[] = {
        // A page before the shown one: the same page, one place earlier.
        {0, "a1", 1, "zero", "A/a1/one", "A{a1[one]a2[two]}B{b1[three]}C & D{c1[four]}"},
        // The shown brochure: the one before it.
        {0, "a2", 0, "a2", "A/a1/one", "A{a1[one]}B{b1[three]}C & D{c1[four]}"},
        // A presentation before the shown one: the same page, its presentation one earlier.
        {1, "b1", 0, "A", "B/b1/three", "B{b1[three]}C & D{c1[four]}"},
        // The shown presentation: the one that takes its place, and the help page.
        {0, "b1", 0, "B", "C & D/c1/four+help", "C & D{c1[four]}"},
        // The last brochure of the last presentation: the main catalogue and the help page.
        {0, "c1", 0, "c1", "catalogue", "C & D{}"},
    };
    KvView& view = *frame_->GetView();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.deleted);
        ShowTearPage(step.presentation, step.brochure, step.page);
        const std::size_t entries = view.GetHistory().GetCurrentIndex();
        const MFC_Controls::HTREEITEM item = Item(step.deleted);
        ASSERT_NE(item, 0u);
        tree_->DeleteTearPageItem(item, true);
        PageFrame::Settle();
        EXPECT_EQ(Shown(), step.shown);
        EXPECT_EQ(varolis::testing::Outline(*document_->GetTearPages()), step.outline);
        Kv::Archive again(v5r::ResolvePathNoCase((folder_ / "_bksinst.kva").string()), false);
        EXPECT_EQ(varolis::testing::Outline(again), step.outline);
        // A view that moved did so in one step of its history.
        EXPECT_LE(view.GetHistory().GetCurrentIndex(), entries + 1);
    }
    EXPECT_EQ(view.GetHistory().GetCurrent().displayKind, KvView::kShowsWebPage);
    EXPECT_EQ(frame_->GetTitle().utf8_string(), "TearPages");
}

// While an item goes the view's idle step does nothing: an image clean-up waiting for the
// next idle pass runs only once the deletion is over, even when the deletion stops at a
// message (here: the tear pages could not be written).
TEST_F(ViewedTearPageTest, TheViewsIdleStepRestsWhileAnItemIsDeleted) {
    ShowTearPage();
    varolis::testing::ScratchDir out;
    const fs::path log = out.Write("production.log", "");
    KvApp& app = KvApp::Get();
    app.SetProductionMode(6, nullptr);
    app.Production().logPath = log.string();
    // Every message of the deletion (the view's own, when it cannot write either, and the tear
    // pages' failure) is answered after idle passes.
    int messages = 0;
    bool busyDuringMessages = true;
    bool toldTheFailure = false;
    std::string logDuringMessages;
    for (int i = 0; i < 3; ++i) {
        ModalAnswers::Instance().ExpectAnswered(wxID_OK, [&](wxDialog& dialog) {
            ++messages;
            busyDuringMessages = busyDuringMessages && app.IsTearPagesBusy();
            for (int pass = 0; pass < 3; ++pass) wxTheApp->ProcessIdle();
            logDuringMessages += varolis::testing::ScratchDir::Read(log);
            if (auto* message = dynamic_cast<wxMessageDialog*>(&dialog)) {
                const std::string text = message->GetMessage().utf8_string();
                toldTheFailure =
                    toldTheFailure || text.find("could not be saved") != std::string::npos;
            }
        });
    }
    {
        const varolis::testing::FileSizeLimit limit(16);
        tree_->DeleteTearPageItem(Item("zero"), true);
    }
    ModalAnswers::Instance().Clear();
    EXPECT_GE(messages, 1);
    EXPECT_TRUE(toldTheFailure);
    EXPECT_TRUE(busyDuringMessages);
    EXPECT_EQ(logDuringMessages, "");
    EXPECT_FALSE(app.IsTearPagesBusy());
    // Once the deletion is over the clean-up runs and says so.
    ModalAnswers::Instance().ExpectAnswered(wxID_OK);
    frame_->GetView()->OnIdleStep();
    EXPECT_EQ(varolis::testing::ScratchDir::Read(log), "COMPLETE\n");
    app.SetProductionMode(-1, nullptr);
}

// The next start reads the settings of the installation it opens, whichever catalogue the view
// showed when they were written.
TEST_F(ViewedTearPageTest, TheExportSettingsReadBackOnTheNextStart) {
    const struct {
        const char* name;
        bool tearPage;
    } cases[] = {{"catalogue", false}, {"tear", true}};
    varolis::testing::ScratchDir out;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.tearPage) ShowTearPage();
        const fs::path folder = out / c.name;
        fs::create_directories(folder);
        ASSERT_EQ(ExportPagePicture(folder), KvSkinDlg::IDOK);
        EXPECT_TRUE(fs::is_regular_file(folder / "page.jpg"));
        kvwin::Preferences_for_windows next;
        next.ReadIniSettings();
        next.SetRegistryKey(KvApp::Get().GetPreferences().GetRegistryKey());
        next.LoadTearPageSettings(document_->GetCatalogue()->GetPath());
        EXPECT_EQ(next.GetTearPageExportPath(), folder.string());
        EXPECT_EQ(next.GetTearPageFileFormat(), 1);
        EXPECT_EQ(next.GetTearPageExportType(), "Page");
        EXPECT_EQ(next.GetTearPageAddCover(), 0);
    }
}

}  // namespace
