// The brochure export sheet over the sample catalogue, opened by the view's page export button
// and filled in with the mouse and keys: the current page, a page range and the white pages'
// cover torn into brochures of new and existing presentations (read back from the saved tear
// pages), the refusals of empty names and of names of folders, and a page range written to a
// PDF file.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dirdlg.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "book/Archive.h"
#include "book/sections/Document.h"
#include "platform/shell/UserFolders.h"
#include "support/core/Paths.h"
#include "tests/testing/Peers.h"
#include "tests/testing/ScopedVariable.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/controls/TestSkin.h"
#include "tests/ui/tearpages/ExportCheck.h"
#include "tests/ui/tearpages/TearPageFixture.h"
#include "tests/ui/testing/GtkChooser.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/app/KvApp.h"
#include "ui/tabs/tearpages/TPBrochureExportPropSheet.h"
#include "ui/tabs/tearpages/TPBrochureExportTab.h"
#include "ui/view/KvView.h"

namespace {

using varolis::testing::ScopedVariable;

namespace fs = std::filesystem;
using page_testing::PageFrame;
using Tabs::TearPages::TPBrochureExportPropSheet;
using Tabs::TearPages::TPBrochureExportTab1;
using varolis::testing::ModalAnswers;
using varolis::testing::Pump;

class BrochureExportSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = platform::shell::DocumentsFolder() / "My TearPages";
        fs::remove_all(folder_);
        Open("yel", "Yellow Pages");
    }
    void Open(const std::string& book, const std::string& section) {
        if (frame_) frame_->Destroy();
        PageFrame::Settle();
        frame_ = varolis::testing::ShowSampleFrame(document_, book, section);
        ASSERT_NE(frame_, nullptr);
        ASSERT_NE(document_->GetTearPages(), nullptr);
    }
    void TearDown() override {
        EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
        ModalAnswers::Instance().Clear();
        if (frame_) frame_->Destroy();
        PageFrame::Settle();
        fs::remove_all(folder_);
    }

    std::string Label(int page) {
        std::string label;
        frame_->GetView()->GetSectionDocument()->GetPageLabel(page, label);
        return label;
    }
    // The saved tear pages as the next start reads them.
    std::string Reread() {
        Kv::Archive again(v5r::ResolvePathNoCase((folder_ / "_bksinst.kva").string()), false);
        return varolis::testing::Outline(again);
    }

    void ClickOn(wxWindow& window) {
        sim_.MouseMove(window.GetScreenRect().GetLeftTop() + wxPoint(8, window.GetSize().y / 2));
        Pump();
        sim_.MouseClick();
        Pump();
    }
    void TypeInto(wxWindow& window, const std::string& text) {
        ClickOn(window);
        window.SetFocus();
        Pump();
        if (!text.empty()) sim_.Text(text.c_str());
        Pump();
    }
    static void ChooseType(wxDialog& sheet, const wxString& type) {
        auto* types = dynamic_cast<wxChoice*>(
            dynamic_cast<TPBrochureExportPropSheet&>(sheet).Pages().GetCurrentPage()->FindWindow(
                MFC_Controls::PageExportForm::kType));
        ASSERT_NE(types, nullptr);
        ASSERT_TRUE(types->SetStringSelection(type)) << type;
        wxCommandEvent chosen(wxEVT_CHOICE, types->GetId());
        chosen.SetEventObject(types);
        types->GetEventHandler()->ProcessEvent(chosen);
    }
    // Presses the view's page export button; the step fills the sheet in, which is then closed
    // when it stayed open.
    void RunSheet(const std::function<void(TPBrochureExportPropSheet&)>& fill) {
        ModalAnswers::Instance().ExpectShown([fill](wxDialog& dialog) {
            auto& sheet = dynamic_cast<TPBrochureExportPropSheet&>(dialog);
            fill(sheet);
            if (sheet.IsModal()) sheet.EndModal(TPBrochureExportPropSheet::IDCANCEL);
        });
        wxCommandEvent press(wxEVT_BUTTON, KvView::kPageExport);
        frame_->GetView()->GetEventHandler()->ProcessEvent(press);
    }
    // The brochure page: type, presentation, brochure, page name and Location typed or chosen,
    // then Save clicked; answers for the dialogs Save opens are queued by then.
    void Tear(TPBrochureExportPropSheet& sheet, const wxString& type,
              const std::string& presentation, const std::string& brochure,
              const std::string& pageName, int location = TPBrochureExportTab1::kLast,
              bool cover = false) {
        sheet.Pages().SetSelection(0);
        Pump();
        ChooseType(sheet, type);
        TPBrochureExportTab1& page = sheet.BrochurePage();
        TypeInto(*page.FindWindow(TPBrochureExportTab1::kPresentation), presentation);
        TypeInto(*page.FindWindow(TPBrochureExportTab1::kBrochure), brochure);
        auto* name = dynamic_cast<wxTextCtrl*>(page.FindWindow(TPBrochureExportTab1::kPageName));
        name->SelectAll();
        TypeInto(*name, pageName);
        auto* where = dynamic_cast<wxChoice*>(page.FindWindow(TPBrochureExportTab1::kLocation));
        where->SetSelection(location);
        wxCommandEvent changed(wxEVT_CHOICE, where->GetId());
        changed.SetEventObject(where);
        where->GetEventHandler()->ProcessEvent(changed);
        auto* coverBox = dynamic_cast<wxCheckBox*>(page.FindWindow(1087));
        if (coverBox->GetValue() != cover) ClickOn(*coverBox);
        EXPECT_EQ(coverBox->GetValue(), cover);
        ClickOn(*sheet.FindWindow(TPBrochureExportPropSheet::IDOK));
    }

    // Chooses the type as a user does: the list opened with a click and walked with the arrow
    // keys until it shows the text, then closed with Enter.
    void PickType(wxWindow& page, const wxString& type) {
        auto* types = dynamic_cast<wxChoice*>(page.FindWindow(MFC_Controls::PageExportForm::kType));
        ASSERT_NE(types, nullptr);
        const int wanted = types->FindString(type, true);
        ASSERT_NE(wanted, wxNOT_FOUND) << type;
        types->SetFocus();
        Pump();
        while (types->GetSelection() != wanted) {
            const int before = types->GetSelection();
            sim_.Char(wanted > before ? WXK_DOWN : WXK_UP);
            ASSERT_TRUE(varolis::testing::PumpUntil([&] { return types->GetSelection() != before; },
                                                    "the type list to move on"));
        }
        Pump();
        ASSERT_EQ(types->GetStringSelection(), type);
    }
    static std::string Value(wxWindow& page, int id) {
        auto* entry = dynamic_cast<wxTextEntry*>(page.FindWindow(id));
        return entry ? entry->GetValue().utf8_string() : std::string();
    }

    fs::path folder_;
    std::unique_ptr<KvDoc> document_;
    KvFrame* frame_ = nullptr;
    wxUIActionSimulator sim_;
};

TEST_F(BrochureExportSheetTest, ThePageAndARangeGoIntoNewAndExistingBrochures) {
    RunSheet([&](TPBrochureExportPropSheet& sheet) {
        EXPECT_EQ(sheet.GetTitle().utf8_string(), "Export");
        // What the view shows decides the types; the page's label describes the Page type.
        auto* types = dynamic_cast<wxChoice*>(sheet.BrochurePage().FindWindow(1108));
        ASSERT_NE(types, nullptr);
        EXPECT_EQ(types->GetCount(), 2u);
        ChooseType(sheet, wxS("Page"));
        EXPECT_EQ(sheet.BrochurePage().FindWindow(1128)->GetLabel().utf8_string(),
                  Label(frame_->GetView()->GetPageIndex()));
        EXPECT_FALSE(sheet.BrochurePage().FindWindow(TPBrochureExportTab1::kLocation)->IsEnabled());
        Tear(sheet, wxS("Page"), "Trip", "Day one", "Front");
        EXPECT_FALSE(sheet.IsModal());
    });
    EXPECT_EQ(Reread(), "Trip{Day one[Front]}");
    // A range goes after the chosen page of the existing brochure, its pages counted.
    RunSheet([&](TPBrochureExportPropSheet& sheet) {
        TPBrochureExportTab1& page = sheet.BrochurePage();
        ChooseType(sheet, wxS("Page Range"));
        TypeInto(*page.FindWindow(1166), Label(1));
        TypeInto(*page.FindWindow(1167), Label(3));
        Tear(sheet, wxS("Page Range"), "Trip", "Day one", "Range", TPBrochureExportTab1::kFirst);
        EXPECT_FALSE(sheet.IsModal());
    });
    EXPECT_EQ(Reread(), "Trip{Day one[Range 1,Range 2,Range 3,Front]}");
}

// The white pages' book has a one-page PDF cover: torn alone under the page name, or put in
// front of the page under the book's name (its folder's) and "Cover".
TEST_F(BrochureExportSheetTest, TheCoverGoesInAloneOrInFrontOfThePage) {
    Open("WHP", "Residential");
    RunSheet([&](TPBrochureExportPropSheet& sheet) {
        Tear(sheet, wxS("Cover"), "Covers", "Jackets", "Jacket");
        EXPECT_FALSE(sheet.IsModal());
    });
    EXPECT_EQ(Reread(), "Covers{Jackets[Jacket]}");
    RunSheet([&](TPBrochureExportPropSheet& sheet) {
        Tear(sheet, wxS("Page"), "Covers", "Jackets", "Front", TPBrochureExportTab1::kLast, true);
        EXPECT_FALSE(sheet.IsModal());
    });
    EXPECT_EQ(Reread(), "Covers{Jackets[Jacket,WHP26 Cover,Front]}");
}

// One Save tells one fault, the first, however many fields are empty.
TEST_F(BrochureExportSheetTest, EmptyNamesAreRefusedWithOneMessageAndNothingIsWritten) {
    std::vector<std::string> told;
    RunSheet([&](TPBrochureExportPropSheet& sheet) {
        ModalAnswers::Instance().ExpectAnswered(wxID_OK, [&](wxDialog& dialog) {
            told.push_back(dynamic_cast<wxMessageDialog&>(dialog).GetMessage().utf8_string());
        });
        Tear(sheet, wxS("Page"), "", "", "");
        EXPECT_TRUE(sheet.IsModal());
        ModalAnswers::Instance().ExpectAnswered(wxID_OK, [&](wxDialog& dialog) {
            told.push_back(dynamic_cast<wxMessageDialog&>(dialog).GetMessage().utf8_string());
        });
        Tear(sheet, wxS("Page"), "Trip", "Day one", "");
        EXPECT_TRUE(sheet.IsModal());
    });
    EXPECT_EQ(told, (std::vector<std::string>{
                        "You need to pick a presentation from the list or create a new one.",
                        "You need to enter a page name."}));
    EXPECT_FALSE(fs::exists(folder_));
}

// The names typed first stay when the type is changed afterwards with the keyboard, and Save
// tears the page with them.
TEST_F(BrochureExportSheetTest, NamesTypedStayWhenTheTypeChangesAndSaveTearsWithThem) {
    RunSheet([&](TPBrochureExportPropSheet& sheet) {
        sheet.Pages().SetSelection(TPBrochureExportPropSheet::kBrochurePage);
        Pump();
        TPBrochureExportTab1& page = sheet.BrochurePage();
        PickType(page, wxS("Page"));
        TypeInto(*page.FindWindow(TPBrochureExportTab1::kPresentation), "Trip");
        TypeInto(*page.FindWindow(TPBrochureExportTab1::kBrochure), "Day one");
        TypeInto(*page.FindWindow(TPBrochureExportTab1::kPageName), "Front");
        PickType(page, wxS("Page Range"));
        PickType(page, wxS("Page"));
        EXPECT_EQ(Value(page, TPBrochureExportTab1::kPresentation), "Trip");
        EXPECT_EQ(Value(page, TPBrochureExportTab1::kBrochure), "Day one");
        EXPECT_EQ(Value(page, TPBrochureExportTab1::kPageName), "Front");
        ClickOn(*sheet.FindWindow(TPBrochureExportPropSheet::IDOK));
        EXPECT_FALSE(sheet.IsModal()) << "Save refused the names";
    });
    EXPECT_EQ(Reread(), "Trip{Day one[Front]}");
}

// The total under a page range is the label of the section's last page, its blanks removed.
TEST_F(BrochureExportSheetTest, APageRangeShowsTheLastPagesLabel) {
    Kv::Document& document = *frame_->GetView()->GetSectionDocument();
    std::string last;
    ASSERT_NE(document.GetPageLabel(document.GetPageCount() - 1, last), 0);
    std::erase(last, ' ');
    ASSERT_NE(last, std::to_string(document.GetPageCount())) << "a label that is not the count";
    RunSheet([&](TPBrochureExportPropSheet& sheet) {
        for (const int tab :
             {TPBrochureExportPropSheet::kBrochurePage, TPBrochureExportPropSheet::kFilePage}) {
            sheet.Pages().SetSelection(static_cast<std::size_t>(tab));
            Pump();
            wxWindow& page = *sheet.Pages().GetCurrentPage();
            PickType(page, wxS("Page Range"));
            wxWindow* total = page.FindWindow(MFC_Controls::PageExportForm::kTotal);
            ASSERT_TRUE(total->IsShownOnScreen());
            EXPECT_EQ(total->GetLabel().utf8_string(), "Total Pages in Section: " + last);
        }
    });
}

// Without a saved export folder the File page offers the user's desktop folder as the
// user-dirs file names it, or the home folder when there is no desktop; Save writes there.
TEST_F(BrochureExportSheetTest, TheFilePageOffersTheDesktopOrHomeAndWritesThere) {
    const varolis::testing::ScratchDir home;
    const fs::path desktop = home / "Schreibtisch";
    fs::create_directories(home / "config");
    const ScopedVariable homeVariable("HOME", home.path().string());
    const ScopedVariable config("XDG_CONFIG_HOME", (home / "config").string());
    const ScopedVariable desktopVariable("XDG_DESKTOP_DIR", std::nullopt);
    KvApp::Get().GetPreferences().SetTearPageExportPath("");
    const auto exportPage = [&](const std::string& name, const fs::path& offered) {
        RunSheet([&](TPBrochureExportPropSheet& sheet) {
            sheet.Pages().SetSelection(TPBrochureExportPropSheet::kFilePage);
            Pump();
            wxWindow& page = *sheet.Pages().GetCurrentPage();
            EXPECT_EQ(Value(page, MFC_Controls::PageExportForm::kFolder), offered.string());
            PickType(page, wxS("Page"));
            TypeInto(*page.FindWindow(MFC_Controls::PageExportForm::kFileName), name);
            ClickOn(*sheet.FindWindow(TPBrochureExportPropSheet::IDOK));
            EXPECT_FALSE(sheet.IsModal()) << "Save refused the folder";
        });
        EXPECT_TRUE(fs::exists(offered / (name + ".pdf")));
        KvApp::Get().GetPreferences().SetTearPageExportPath("");
    };
    exportPage("at-home", home.path());
    home.Write("config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    fs::create_directories(desktop);
    exportPage("on-the-desktop", desktop);
}

TEST_F(BrochureExportSheetTest, TheFilePageWritesARangeToOnePdf) {
    VAROLIS_REQUIRE_PROGRAMS("qpdf");
    varolis::testing::ScratchDir out;
    RunSheet([&](TPBrochureExportPropSheet& sheet) {
        sheet.Pages().SetSelection(TPBrochureExportPropSheet::kFilePage);
        Pump();
        ChooseType(sheet, wxS("Page Range"));
        wxWindow& page = *sheet.Pages().GetCurrentPage();
        TypeInto(*page.FindWindow(1166), Label(1));
        TypeInto(*page.FindWindow(1167), Label(3));
        TypeInto(*page.FindWindow(1106), "range");
        auto* folder = dynamic_cast<wxTextCtrl*>(page.FindWindow(1016));
        folder->ChangeValue(wxString::FromUTF8(out.path().string()));
        dynamic_cast<wxCheckBox*>(page.FindWindow(1087))->SetValue(false);
        ClickOn(*sheet.FindWindow(TPBrochureExportPropSheet::IDOK));
        EXPECT_FALSE(sheet.IsModal());
    });
    const fs::path file = out / "range.pdf";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_TRUE(varolis::testing::QpdfChecks(file));
    EXPECT_EQ(varolis::testing::QpdfPageCount(file), 3);
    EXPECT_EQ(KvApp::Get().GetPreferences().GetTearPageExportTo(),
              TPBrochureExportPropSheet::kFilePage);
}

// "." and ".." name folders, not files: Save on the File page refuses them as bad names, the
// sheet stays open, and nothing is written.
TEST_F(BrochureExportSheetTest, TheFilePageRefusesTheNameOfAFolder) {
    varolis::testing::ScratchDir out;
    for (const char* name : {"..", "."}) {
        std::string told;
        bool open = false;
        RunSheet([&](TPBrochureExportPropSheet& sheet) {
            sheet.Pages().SetSelection(TPBrochureExportPropSheet::kFilePage);
            Pump();
            wxWindow& page = *sheet.Pages().GetCurrentPage();
            PickType(page, wxS("Page"));
            auto* file =
                dynamic_cast<wxTextCtrl*>(page.FindWindow(MFC_Controls::PageExportForm::kFileName));
            file->ChangeValue(wxString());
            TypeInto(*file, name);
            EXPECT_EQ(Value(page, MFC_Controls::PageExportForm::kFileName), name);
            dynamic_cast<wxTextCtrl*>(page.FindWindow(MFC_Controls::PageExportForm::kFolder))
                ->ChangeValue(wxString::FromUTF8(out.path().string()));
            ModalAnswers::Instance().ExpectAnswered(wxID_OK, [&](wxDialog& dialog) {
                told = dynamic_cast<wxMessageDialog&>(dialog).GetMessage().utf8_string();
            });
            ClickOn(*sheet.FindWindow(TPBrochureExportPropSheet::IDOK));
            open = sheet.IsModal();
        });
        EXPECT_EQ(told.rfind("The name cannot contain the following characters:", 0), 0u)
            << name << ": " << told;
        EXPECT_TRUE(open) << name;
        EXPECT_TRUE(fs::is_empty(out.path())) << name;
        EXPECT_FALSE(fs::exists(out.path().parent_path() / "..pdf")) << name;
    }
}

// Browse on the File page opens the "Select Folder" chooser, whose OK button reads "Select";
// the folder chosen there goes into the folder box.
TEST_F(BrochureExportSheetTest, BrowseChoosesTheFolderInTheSelectFolderChooser) {
    namespace chooser = varolis::testing::gtk_chooser;
    varolis::testing::ScratchDir out;
    const fs::path chosen = out / "chosen";
    fs::create_directories(chosen);
    std::string caption;
    std::string okLabel;
    std::string folderBox;
    RunSheet([&](TPBrochureExportPropSheet& sheet) {
        sheet.Pages().SetSelection(TPBrochureExportPropSheet::kFilePage);
        Pump();
        wxWindow& page = *sheet.Pages().GetCurrentPage();
        ModalAnswers::Instance().ExpectShown([&](wxDialog& dialog) {
            // The chooser's message is its caption.
            caption = dynamic_cast<wxDirDialog&>(dialog).GetMessage().utf8_string();
            void* ok = chooser::OkButton(dialog);
            okLabel = chooser::Label(ok);
            dynamic_cast<wxDirDialog&>(dialog).SetPath(wxString::FromUTF8(chosen.string()));
            varolis::testing::PumpUntil(
                [&] { return chooser::CurrentFolder(dialog) == chosen.string(); },
                "the chooser to show the folder");
            chooser::Click(ok);
            if (dialog.IsModal()) dialog.EndModal(wxID_CANCEL);
        });
        ClickOn(*page.FindWindow(MFC_Controls::PageExportForm::kBrowse));
        varolis::testing::PumpUntil([] { return ModalAnswers::Instance().Pending() == 0; },
                                    "the chooser");
        Pump();
        folderBox = Value(page, MFC_Controls::PageExportForm::kFolder);
    });
    EXPECT_EQ(caption, "Select Folder");
    EXPECT_EQ(okLabel, "Select");
    EXPECT_EQ(folderBox, chosen.string());
}

}  // namespace
