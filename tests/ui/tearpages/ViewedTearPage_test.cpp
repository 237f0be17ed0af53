// A tear page shown in the main view, then deleted in the tree: the view first goes back to the
// main catalogue and the tear pages' help page, so it keeps nothing of the removed brochure. A
// page exported while a tear page is shown keeps its settings for the next start.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <filesystem>

#include "book/Archive.h"
#include "book/Preferences_for_windows.h"
#include "platform/shell/UserFolders.h"
#include "support/core/Paths.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/tearpages/TearPageFixture.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvFileExport.h"
#include "ui/app/KvView.h"
#include "ui/tabs/TPTreeCtrl.h"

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
            Kv::SectionPDF& a1 = TearPageModel::AddBrochure(model.AddPresentation("A"), "a1");
            for (int i = 0; i < 2; ++i) a1.AppendPage(Source(i), words[static_cast<std::size_t>(i)]);
            ASSERT_TRUE(model.Save());
        }
        frame_ = varolis::testing::ShowSampleFrame(document_, "yel", "Yellow Pages");
        ASSERT_NE(frame_, nullptr);
        ASSERT_NE(document_->GetTearPages(), nullptr);
        tree_ = new TPTreeCtrl(frame_, 1078);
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

    void ShowTearPage() {
        KvView& view = *frame_->GetView();
        view.BeginChange();
        ASSERT_TRUE(view.OpenBookSection(document_->GetHeldTearPages(), 0, "a1", 1));
        view.EndChange();
        PageFrame::Settle();
        ASSERT_EQ(view.GetCurrentCatalogue(), document_->GetTearPages());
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
        KvFileExport dialog(frame_);
        return dialog.ShowModal();
    }

    fs::path folder_;
    std::unique_ptr<KvDoc> document_;
    KvFrame* frame_ = nullptr;
    TPTreeCtrl* tree_ = nullptr;
};

TEST_F(ViewedTearPageTest, DeletingTheShownBrochureLeavesTheView) {
    KvView& view = *frame_->GetView();
    view.BeginChange();
    ASSERT_TRUE(view.OpenBookSection(document_->GetHeldTearPages(), 0, "a1", 1));
    view.EndChange();
    PageFrame::Settle();
    ASSERT_EQ(view.GetCurrentCatalogue(), document_->GetTearPages());
    const MFC_Controls::HTREEITEM brochure = tree_->GetChildItem(tree_->GetRootItem());
    ASSERT_EQ(tree_->GetItemText(brochure), "a1");
    ModalAnswers::Instance().ExpectAnswered(wxID_YES);
    tree_->DeleteTearPageItem(brochure, false);
    PageFrame::Settle();
    EXPECT_EQ(view.GetCurrentCatalogue(), document_->GetCatalogue());
    EXPECT_EQ(varolis::testing::Outline(*document_->GetTearPages()), "A{}");
    Kv::Archive again(v5r::ResolvePathNoCase((folder_ / "_bksinst.kva").string()), false);
    EXPECT_EQ(varolis::testing::Outline(again), "A{}");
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
