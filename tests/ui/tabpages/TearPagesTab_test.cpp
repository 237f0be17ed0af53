// The Tear Pages tab of the program's frame on the sample catalogue, driven with the mouse and
// the keys: a page torn into a brochure while the tab is hidden is listed when the tab shows
// again, so the Delete key deletes the page the user picked and named; the presentation list
// follows the presentations the export adds and the tree deletes; pages copied into the
// brochure the view shows leave the view on its page; Save As keeps the typed name's
// extension in step with the chosen type and asks about the file it writes, and replaces only
// an extension of its own types.
#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <functional>

#include "book/Archive.h"
#include "book/sections/Document.h"
#include "book/sections/SectionPDF.h"
#include "platform/shell/UserFolders.h"
#include "support/core/Paths.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/controls/TestSkin.h"
#include "tests/ui/tearpages/TearPageFixture.h"
#include "tests/ui/testing/GtkChooser.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "ui/tabs/TabCtrl.h"
#include "ui/tabs/tearpages/ShadeForBrochures.h"
#include "ui/tabs/tearpages/TPBrochureExportPropSheet.h"
#include "ui/tabs/tearpages/TPBrochureExportTab.h"
#include "ui/tabs/tearpages/TPTreeCtrl.h"
#include "ui/tabs/tearpages/TabPageForTearPages.h"
#include "ui/view/KvView.h"

namespace {

namespace fs = std::filesystem;
using MFC_Controls::HTREEITEM;
using page_testing::PageFrame;
using Tabs::TearPages::TearPageModel;
using Tabs::TearPages::TPBrochureExportPropSheet;
using Tabs::TearPages::TPBrochureExportTab1;
using varolis::testing::ModalAnswers;
using varolis::testing::Pump;
using varolis::testing::PumpUntil;

class TearPagesTab : public varolis::testing::SampleFrameTest,
                     public varolis::testing::TearPageFixture {
protected:
    void SetUp() override {
        folder_ = platform::shell::DocumentsFolder() / "My TearPages";
        fs::remove_all(folder_);
        {
            Kv::Archive catalogue("TearPages", v5r::Version());
            TearPageModel model(catalogue, v5r::Version(), folder_.string());
            Kv::SectionPDF& brochure =
                TearPageModel::AddBrochure(model.AddPresentation("P"), "Brochure");
            brochure.AppendPage(Source(0), "Front");
            brochure.AppendPage(Source(1), "Back");
            ASSERT_TRUE(model.Save());
        }
        frame =
            varolis::testing::ShowSampleFrame(document, "yel", "Yellow Pages", wxSize(1024, 768));
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(view().GetTabs(), nullptr);
        ASSERT_GE(view().GetTabs()->IndexOf(ViewTabs::kTearPages), 0);
    }
    void TearDown() override {
        EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
        ModalAnswers::Instance().Clear();
        SampleFrameTest::TearDown();
        fs::remove_all(folder_);
    }

    MFC_Controls::TabCtrl& strip() {
        return dynamic_cast<MFC_Controls::TabCtrl&>(view().GetTabs()->GetStrip());
    }
    Tabs::TearPages::ShadeForBrochures& pane() {
        auto& tab = dynamic_cast<Tabs::TearPages::TabPageForTearPages&>(
            *strip().GetPage(view().GetTabs()->IndexOf(ViewTabs::kTearPages)));
        return *tab.GetBrochures();
    }
    Tabs::TearPages::TPTreeCtrl& tree() { return *pane().GetTree(); }

    void ClickTab(ViewTabs::Kind kind) {
        const int index = view().GetTabs()->IndexOf(kind);
        ASSERT_GE(index, 0);
        const wxRect item = strip().GetItemRect(index);
        ClickAt(strip().ClientToScreen(wxPoint(item.x + item.width / 2, item.y + item.height / 2)));
        ASSERT_TRUE(PumpUntil([&] { return view().GetTabs()->GetCurSel() == index; }))
            << "the tab " << index << " to be selected";
    }
    HTREEITEM Item(const std::string& label) {
        std::function<HTREEITEM(HTREEITEM)> walk = [&](HTREEITEM item) -> HTREEITEM {
            for (; item; item = tree().GetNextSiblingItem(item)) {
                if (tree().GetItemText(item) == label) return item;
                if (HTREEITEM found = walk(tree().GetChildItem(item))) return found;
            }
            return 0;
        };
        return walk(tree().GetRootItem());
    }
    // Selects the item with the keys, as a click on a label would open its tear page: a click
    // on the tree under its rows, Home, then Down until the item is the selected one.
    void SelectItem(const std::string& label) {
        const HTREEITEM item = Item(label);
        ASSERT_NE(item, 0u) << label;
        const wxSize size = tree().GetClientSize();
        ClickAt(tree().ClientToScreen(wxPoint(size.x / 2, size.y - 4)));
        ASSERT_EQ(wxWindow::FindFocus(), &tree());
        mouse.Char(WXK_HOME);
        Pump();
        for (int rows = 0; rows < 20 && tree().GetSelectedItem() != item; ++rows) {
            const HTREEITEM before = tree().GetSelectedItem();
            mouse.Char(WXK_DOWN);
            ASSERT_TRUE(PumpUntil([&] { return tree().GetSelectedItem() != before; }))
                << "the selection to move down";
        }
        ASSERT_EQ(tree().GetSelectedItem(), item) << label << " to be selected";
    }
    void TypeInto(wxWindow& box, const std::string& text) {
        Click(box);
        box.SetFocus();
        Pump();
        mouse.Text(text.c_str());
        Pump();
    }
    // The view's page export button, the sheet's "Brochure" page filled in with the mouse and
    // keys (the view's page, the first place of the brochure) and Save.
    void TearViewPage(const std::string& presentation, const std::string& brochure,
                      const std::string& pageName) {
        ModalAnswers::Instance().ExpectShown([=, this](wxDialog& dialog) {
            auto& sheet = dynamic_cast<TPBrochureExportPropSheet&>(dialog);
            TPBrochureExportTab1& page = sheet.BrochurePage();
            ASSERT_TRUE(page.IsShownOnScreen());
            auto* types =
                dynamic_cast<wxChoice*>(page.FindWindow(MFC_Controls::PageExportForm::kType));
            ASSERT_NE(types, nullptr);
            EXPECT_EQ(types->GetStringSelection(), wxS("Page"));
            TypeInto(*page.FindWindow(TPBrochureExportTab1::kPresentation), presentation);
            TypeInto(*page.FindWindow(TPBrochureExportTab1::kBrochure), brochure);
            auto* name = page.FindWindow(TPBrochureExportTab1::kPageName);
            TypeInto(*name, pageName);
            auto* where = dynamic_cast<wxChoice*>(page.FindWindow(TPBrochureExportTab1::kLocation));
            where->SetFocus();
            Pump();
            mouse.Char(WXK_HOME);
            EXPECT_TRUE(PumpUntil([&] {
                return where->GetSelection() == TPBrochureExportTab1::kFirst;
            })) << "the first place to be chosen";
            Click(*sheet.FindWindow(TPBrochureExportPropSheet::IDOK));
            if (sheet.IsModal()) {
                ADD_FAILURE() << "the sheet stayed open";
                sheet.EndModal(TPBrochureExportPropSheet::IDCANCEL);
            }
        });
        Click(*view().FindWindow(KvView::kPageExport));
        ASSERT_TRUE(PumpUntil([] { return ModalAnswers::Instance().Pending() == 0; }));
    }
    // A click on the item's label opens its tear page in the view.
    void ClickLabel(const std::string& label) {
        const HTREEITEM item = Item(label);
        ASSERT_NE(item, 0u) << label;
        wxRect rect;
        ASSERT_TRUE(tree().GetItemPartRect(item, rect, true)) << label;
        ClickAt(tree().ClientToScreen(rect.GetPosition() + wxPoint(6, rect.height / 2)));
    }
    // What the view shows: "presentation/brochure/page name" when the page control shows the
    // page that the view names, else what differs.
    std::string Shown() {
        if (view().GetCurrentCatalogue() != document->GetTearPages()) return "catalogue";
        auto* brochure = dynamic_cast<Kv::SectionPDF*>(view().GetSection());
        if (!brochure || !view().GetCurrentBook()) return "nothing";
        const std::vector<std::string> names = TearPageModel::PageNames(*brochure);
        const std::int32_t index = view().GetPageIndex();
        if (index < 0 || static_cast<std::size_t>(index) >= names.size()) return "no page";
        const std::string named = view().GetCurrentBook()->GetTitle() + "/" + brochure->GetName() +
                                  "/" + names[static_cast<std::size_t>(index)];
        Kv::Page* shown = view().GetCurrentPageControl()->GetPage();
        if (shown != brochure->GetDocument(false)->GetPage(index)) {
            return named + " named, another page shown";
        }
        return named;
    }
    // Drags the item onto the other with the mouse and, once the drop menu (Copy Here, Move
    // Here, Cancel) has opened, chooses the entry the keys reach.
    void DragWithMenu(const std::string& from, const std::string& to,
                      const std::vector<int>& keys) {
        const HTREEITEM source = Item(from);
        const HTREEITEM target = Item(to);
        ASSERT_NE(source, 0u) << from;
        ASSERT_NE(target, 0u) << to;
        wxRect start;
        wxRect end;
        ASSERT_TRUE(tree().GetItemPartRect(source, start, true)) << from;
        ASSERT_TRUE(tree().GetItemPartRect(target, end, true)) << to;
        bool opened = false;
        const auto open = [&](wxMenuEvent& event) {
            opened = true;
            event.Skip();
        };
        tree().Bind(wxEVT_MENU_OPEN, open);
        wxTimer answer;
        answer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (!opened) return;
            answer.Stop();
            for (int key : keys) mouse.Char(key);
        });
        answer.Start(20);
        mouse.MouseMove(tree().ClientToScreen(start.GetPosition() + wxPoint(6, start.height / 2)));
        Pump();
        mouse.MouseDown();
        Pump();
        const wxPoint onTarget =
            tree().ClientToScreen(end.GetPosition() + wxPoint(6, end.height / 2));
        // Motions the toolkit finds queued together reach the tree as one: the drag starts on
        // the first, the drop target is taken from the next.
        mouse.MouseMove(onTarget + wxPoint(0, 8));
        PumpUntil([&] { return tree().IsDragging(); }, "the drag from " + from + " to start");
        mouse.MouseMove(onTarget);
        PumpUntil([&] { return tree().GetDropItem() == target; }, to + " as the drop target");
        mouse.MouseUp();
        PumpUntil([&] { return opened && !answer.IsRunning(); }, "the drop menu to be answered");
        PumpUntil([&] { return !tree().IsDragging() && Item(from) != 0; },
                  "the tree after the drop");
        tree().Unbind(wxEVT_MENU_OPEN, open);
    }
    // The item menu (Save As..., Delete, Rename, Duplicate) opened with a right click on the
    // item and answered with its entry (counted from 1) once it has opened; done tells when
    // the entry's work is done.
    void ChooseFromItemMenu(const std::string& label, int entry,
                            const std::function<bool()>& done, const std::string& what) {
        const HTREEITEM item = Item(label);
        ASSERT_NE(item, 0u) << label;
        wxRect rect;
        ASSERT_TRUE(tree().GetItemPartRect(item, rect, true)) << label;
        bool opened = false;
        const auto open = [&](wxMenuEvent& event) {
            opened = true;
            event.Skip();
        };
        tree().Bind(wxEVT_MENU_OPEN, open);
        wxTimer answer;
        answer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (!opened) return;
            answer.Stop();
            for (int i = 0; i < entry; ++i) mouse.Char(WXK_DOWN);
            mouse.Char(WXK_RETURN);
        });
        answer.Start(20);
        mouse.MouseMove(tree().ClientToScreen(rect.GetPosition() + wxPoint(6, rect.height / 2)));
        Pump();
        mouse.MouseClick(wxMOUSE_BTN_RIGHT);
        PumpUntil(done, what);
        answer.Stop();
        tree().Unbind(wxEVT_MENU_OPEN, open);
    }
    void Duplicate(const std::string& label) {
        const std::string copy = "Copy of " + label;
        ChooseFromItemMenu(label, 4, [&] { return Item(copy) != 0; }, copy + " in the tree");
    }
    // The saved tear pages as the next start reads them.
    std::string ReadBack() {
        Kv::Archive again(v5r::ResolvePathNoCase((folder_ / "_bksinst.kva").string()), false);
        return varolis::testing::Outline(again);
    }
    std::vector<std::string> Presentations() {
        std::vector<std::string> names;
        for (const wxString& name : pane().GetPresentationList()->GetStrings()) {
            names.push_back(name.utf8_string());
        }
        return names;
    }

    fs::path folder_;
};

TEST_F(TearPagesTab, APageTornWhileTheTabWasHiddenIsListedAndDeleteTakesTheNamedPage) {
    ClickTab(ViewTabs::kTearPages);
    ASSERT_NE(Item("Front"), 0u);
    ClickTab(ViewTabs::kView);
    TearViewPage("P", "Brochure", "First");
    EXPECT_EQ(varolis::testing::Outline(*document->GetTearPages()),
              "P{Brochure[First,Front,Back]}");

    ClickTab(ViewTabs::kTearPages);
    ASSERT_NE(Item("First"), 0u) << "the torn page is listed";
    SelectItem("Front");
    std::string question;
    ModalAnswers::Instance().ExpectAnswered(wxID_YES, [&](wxDialog& dialog) {
        if (auto* message = dynamic_cast<wxMessageDialog*>(&dialog)) {
            question = message->GetMessage().utf8_string();
        }
    });
    mouse.Char(WXK_DELETE);
    ASSERT_TRUE(PumpUntil([] { return ModalAnswers::Instance().Pending() == 0; }))
        << "the question to be asked";
    EXPECT_EQ(question, "Are you sure you want to delete \"Front\"?");
    EXPECT_EQ(varolis::testing::Outline(*document->GetTearPages()), "P{Brochure[First,Back]}");
    EXPECT_EQ(ReadBack(), "P{Brochure[First,Back]}");
    EXPECT_EQ(Item("Front"), 0u);
    EXPECT_NE(Item("First"), 0u);
}

TEST_F(TearPagesTab, ThePresentationListFollowsTheExportAndTheTree) {
    ClickTab(ViewTabs::kTearPages);
    EXPECT_EQ(Presentations(), (std::vector<std::string>{"Show All", "P"}));
    ClickTab(ViewTabs::kView);
    TearViewPage("Q", "Leaflet", "Cover");
    ClickTab(ViewTabs::kTearPages);
    EXPECT_EQ(Presentations(), (std::vector<std::string>{"Show All", "P", "Q"}));
    ASSERT_NE(Item("Leaflet"), 0u);

    SelectItem("P");
    ModalAnswers::Instance().ExpectAnswered(wxID_YES);
    mouse.Char(WXK_DELETE);
    ASSERT_TRUE(PumpUntil([] { return ModalAnswers::Instance().Pending() == 0; }))
        << "the question to be asked";
    EXPECT_EQ(ReadBack(), "Q{Leaflet[Cover]}");
    EXPECT_EQ(Presentations(), (std::vector<std::string>{"Show All", "Q"}));
}

// Escape in the label editor closes it and leaves the name as it was, also once the tree has
// the focus again.
TEST_F(TearPagesTab, EscapeInTheLabelEditorLeavesTheNameAsItWas) {
    ClickTab(ViewTabs::kTearPages);
    SelectItem("Back");
    mouse.Char(WXK_F2);
    ASSERT_TRUE(PumpUntil([&] { return tree().GetLabelEditor() != nullptr; }, "the label editor"));
    mouse.Text("Renamed");
    PumpUntil([&] { return tree().GetLabelEditor()->GetValue() == wxS("Renamed"); },
              "the typed name in the editor");
    mouse.Char(WXK_ESCAPE);
    EXPECT_TRUE(PumpUntil([&] { return tree().GetLabelEditor() == nullptr; },
                          "Escape to close the label editor"));
    SelectItem("Front");
    EXPECT_EQ(Item("Renamed"), 0u);
    EXPECT_NE(Item("Back"), 0u);
    EXPECT_EQ(varolis::testing::Outline(*document->GetTearPages()), "P{Brochure[Front,Back]}");
    EXPECT_EQ(ReadBack(), "P{Brochure[Front,Back]}");
}

// A page duplicated before the one the view shows moves that one a place on: the view keeps
// showing it under its new place, and a click on the copy shows the copy.
TEST_F(TearPagesTab, ADuplicatedPageLeavesTheViewOnThePageItShows) {
    ClickTab(ViewTabs::kTearPages);
    ClickLabel("Back");
    ASSERT_TRUE(PumpUntil([&] { return Shown() == "P/Brochure/Back"; }, "the view on Back"));
    Duplicate("Front");
    EXPECT_EQ(ReadBack(), "P{Brochure[Front,Copy of Front,Back]}");
    EXPECT_EQ(Shown(), "P/Brochure/Back");
    ClickLabel("Copy of Front");
    EXPECT_TRUE(
        PumpUntil([&] { return Shown() == "P/Brochure/Copy of Front"; }, "the view on the copy"));
}

// Copy Here of a page onto a page before the one the view shows, in the brochure the view
// shows: the view stays on its page, now a place further on, and the copy is there to show.
TEST_F(TearPagesTab, CopyHereIntoTheViewedBrochureLeavesTheViewOnItsPage) {
    TearViewPage("P", "Other", "Extra");
    ClickTab(ViewTabs::kTearPages);
    ClickLabel("Back");
    ASSERT_TRUE(PumpUntil([&] { return Shown() == "P/Brochure/Back"; }, "the view on Back"));
    ASSERT_EQ(ReadBack(), "P{Brochure[Front,Back]Other[Extra]}");
    DragWithMenu("Extra", "Front", {WXK_DOWN, WXK_RETURN});
    ASSERT_TRUE(PumpUntil([&] { return ReadBack() == "P{Brochure[Front,Extra,Back]Other[Extra]}"; },
                          "the copy saved"));
    EXPECT_EQ(Shown(), "P/Brochure/Back");
    EXPECT_EQ(view().GetSectionDocument()->GetPageCount(), 3);
    ClickLabel("Front");
    ASSERT_TRUE(PumpUntil([&] { return Shown() == "P/Brochure/Front"; }, "the view on Front"));
    // The copy, second in the brochure, is the page after the first.
    Click(*view().FindWindow(KvView::kNextPage));
    EXPECT_TRUE(PumpUntil([&] { return Shown() == "P/Brochure/Extra"; }, "the view on the copy"));
}

// After a Delete the tree selects the page the view shows, where the removal moved it.
TEST_F(TearPagesTab, AfterADeleteTheTreeSelectsThePageTheViewShows) {
    ClickTab(ViewTabs::kTearPages);
    Duplicate("Front");
    ClickLabel("Back");
    ASSERT_TRUE(PumpUntil([&] { return Shown() == "P/Brochure/Back"; }, "the view on Back"));
    SelectItem("Front");
    ModalAnswers::Instance().ExpectAnswered(wxID_YES);
    mouse.Char(WXK_DELETE);
    ASSERT_TRUE(PumpUntil([] { return ModalAnswers::Instance().Pending() == 0; }))
        << "the question to be asked";
    EXPECT_EQ(ReadBack(), "P{Brochure[Copy of Front,Back]}");
    EXPECT_EQ(Shown(), "P/Brochure/Back");
    ASSERT_NE(tree().GetSelectedItem(), 0u);
    EXPECT_EQ(tree().GetItemText(tree().GetSelectedItem()), "Back");
}

// Save As on a brochure: the chooser titled "Save As" offers PDF and JPEG files, asks before
// replacing a file, and the JPEG type chosen writes one picture per page into the folder.
TEST_F(TearPagesTab, SaveAsWritesTheTypeChosenInTheSaveAsChooser) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxInitAllImageHandlers();
    ClickTab(ViewTabs::kTearPages);
    varolis::testing::ScratchDir out;
    const fs::path target = out / "Leaflet.jpg";
    std::string title;
    std::string types;
    bool asksBeforeReplacing = false;
    ModalAnswers::Instance().ExpectShown([&](wxDialog& dialog) {
        auto& chooser = dynamic_cast<wxFileDialog&>(dialog);
        title = chooser.GetMessage().utf8_string();
        types = chooser.GetWildcard().utf8_string();
        asksBeforeReplacing = chooser.HasFlag(wxFD_OVERWRITE_PROMPT);
        chooser.SetFilterIndex(1);
        const wxString wanted = wxString::FromUTF8(target.string());
        // The chooser may still be reading its folder, which puts a name of its own back.
        PumpUntil(
            [&] {
                if (chooser.GetPath() == wanted) return true;
                chooser.SetPath(wanted);
                return false;
            },
            "the chooser to keep the path");
        dialog.EndModal(wxID_OK);
    });
    // The toolkit's file dialog on GTK passes the modal hook twice.
    ModalAnswers::Instance().ExpectShown([](wxDialog&) {});
    ChooseFromItemMenu(
        "Brochure", 1,
        [&] { return fs::exists(out / "Leaflet-Front.jpg") && fs::exists(out / "Leaflet-Back.jpg"); },
        "the brochure's pictures");
    EXPECT_EQ(title, "Save As");
    EXPECT_EQ(types, "PDF Files (*.pdf)|*.pdf|JPEG Files (*.jpg)|*.jpg");
    EXPECT_TRUE(asksBeforeReplacing);
    EXPECT_FALSE(fs::exists(out / "Leaflet.pdf"));
    wxImage picture;
    EXPECT_TRUE(picture.LoadFile(wxString::FromUTF8((out / "Leaflet-Front.jpg").string()),
                                 wxBITMAP_TYPE_JPEG));
}

// Save As on a page, as a person uses the chooser: "brochure.pdf" typed over the offered name,
// JPEG chosen in the type list with the mouse and the keys, Save clicked. The name turns into
// "brochure.jpg" when the type is chosen, and the question before replacing names that file,
// the one written, not the PDF file of the typed name; a No keeps the chooser open, and the
// picture replaces the file only after a Yes, with one question for each Save.
TEST_F(TearPagesTab, SaveAsKeepsTheNameInStepWithTheTypeAndAsksAboutTheFileWritten) {
    namespace chooser = varolis::testing::gtk_chooser;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxInitAllImageHandlers();
    ClickTab(ViewTabs::kTearPages);
    varolis::testing::ScratchDir out;
    out.Write("brochure.pdf", "an earlier brochure");
    out.Write("brochure.jpg", "an earlier picture");
    const fs::path picture = out / "brochure.jpg";
    std::string nameForJpeg;
    std::vector<std::string> questions;
    bool openAfterNo = false;
    bool finished = false;
    const auto ask = [&](wxDialog& dialog) {
        if (auto* message = dynamic_cast<wxMessageDialog*>(&dialog))
            questions.push_back(message->GetMessage().utf8_string());
    };
    ModalAnswers::Instance().ExpectShown([&](wxDialog& dialog) {
        auto& files = dynamic_cast<wxFileDialog&>(dialog);
        chooser::ShowFolder(dialog, out.path().string());
        mouse.Char('a', wxMOD_CONTROL);
        mouse.Text("brochure.pdf");
        PumpUntil([&] { return chooser::CurrentName(dialog) == "brochure.pdf"; },
                  "the typed name");
        const wxRect types = chooser::ScreenRect(dialog, chooser::TypeList(dialog));
        EXPECT_FALSE(types.IsEmpty()) << "the chooser's type list";
        ClickAt(types.GetPosition() + wxPoint(types.width / 2, types.height / 2));
        mouse.Char(WXK_DOWN);
        mouse.Char(WXK_RETURN);
        PumpUntil([&] { return files.GetFilterIndex() == 1; }, "JPEG files to be chosen");
        PumpUntil([&] { return chooser::CurrentName(dialog) == "brochure.jpg"; },
                  "the name to follow the type");
        nameForJpeg = chooser::CurrentName(dialog);
        finished = nameForJpeg != "brochure.jpg";
        if (finished) {
            // GTK would ask about the typed name in a window of its own: nothing is saved.
            ModalAnswers::Instance().Clear();
            dialog.EndModal(wxID_CANCEL);
            return;
        }
        // GTK answers a click on Save once it has looked at the folder, a moment later.
        void* save = chooser::OkButton(dialog);
        chooser::Click(save);
        PumpUntil([&] { return questions.size() == 1; }, "the first question");
        Pump();
        openAfterNo = dialog.IsModal();
        chooser::Click(save);
        PumpUntil([&] { return !dialog.IsModal(); }, "the chooser to close");
        if (dialog.IsModal()) dialog.EndModal(wxID_CANCEL);
        finished = true;
    });
    // The toolkit's file dialog on GTK passes the modal hook twice.
    ModalAnswers::Instance().ExpectShown([](wxDialog&) {});
    ModalAnswers::Instance().ExpectAnswered(wxID_NO, ask);
    ModalAnswers::Instance().ExpectAnswered(wxID_YES, ask);
    ChooseFromItemMenu(
        "Front", 1,
        [&] { return finished; }, "the chooser to close");
    EXPECT_EQ(nameForJpeg, "brochure.jpg");
    const std::string question = picture.string() + " already exists.\nDo you want to replace it?";
    EXPECT_EQ(questions, std::vector<std::string>({question, question}));
    EXPECT_TRUE(openAfterNo) << "a No closed the chooser";
    EXPECT_EQ(varolis::testing::ScratchDir::Read(out / "brochure.pdf"), "an earlier brochure");
    wxImage written;
    EXPECT_TRUE(written.LoadFile(wxString::FromUTF8(picture.string()), wxBITMAP_TYPE_JPEG));
}

// Save As on a page with the names a person types, saved with the PDF type or after choosing
// JPEG in the type list: an extension is replaced only when it is one of the chooser's types,
// in any letter case; any other dot belongs to the name and the type's extension is added.
// Nothing typed turns into the "*" pattern of the chosen type, which Save does not save.
TEST_F(TearPagesTab, SaveAsReplacesOnlyItsOwnExtensionsAndSavesNoPattern) {
    namespace chooser = varolis::testing::gtk_chooser;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxInitAllImageHandlers();
    ClickTab(ViewTabs::kTearPages);
    const struct {
        const char* typed;
        bool jpeg;
        const char* shown;  // in the name box before Save
        const char* saved;  // the file written; empty for none
    } cases[] = {
        {"Dr. Smith", false, "Dr. Smith", "Dr. Smith.pdf"},
        {"1.5 km", false, "1.5 km", "1.5 km.pdf"},
        {"Harbour St. listings", false, "Harbour St. listings", "Harbour St. listings.pdf"},
        {"archive.tar.gz", false, "archive.tar.gz", "archive.tar.gz.pdf"},
        {"leaflet.JPG", false, "leaflet.JPG", "leaflet.pdf"},
        {"leaflet.pdf", true, "leaflet.jpg", "leaflet.jpg"},
        {"Dr. Smith", true, "Dr. Smith.jpg", "Dr. Smith.jpg"},
        {"", true, "*.jpg", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + (c.jpeg ? "\", JPEG" : "\", PDF"));
        varolis::testing::ScratchDir out;
        std::string shown;
        bool openAfterSave = false;
        bool finished = false;
        ModalAnswers::Instance().ExpectShown([&](wxDialog& dialog) {
            chooser::ShowFolder(dialog, out.path().string());
            mouse.Char('a', wxMOD_CONTROL);
            mouse.Char(WXK_DELETE);
            mouse.Text(c.typed);
            PumpUntil([&] { return chooser::CurrentName(dialog) == c.typed; }, "the typed name");
            if (c.jpeg) {
                const wxRect types = chooser::ScreenRect(dialog, chooser::TypeList(dialog));
                ClickAt(types.GetPosition() + wxPoint(types.width / 2, types.height / 2));
                mouse.Char(WXK_DOWN);
                mouse.Char(WXK_RETURN);
                PumpUntil([&] { return chooser::CurrentName(dialog) != c.typed; },
                          "the name to follow the type");
            }
            shown = chooser::CurrentName(dialog);
            chooser::Click(chooser::OkButton(dialog));
            if (*c.saved) PumpUntil([&] { return !dialog.IsModal(); }, "the chooser to close");
            Pump();
            openAfterSave = dialog.IsModal();
            if (dialog.IsModal()) dialog.EndModal(wxID_CANCEL);
            finished = true;
        });
        // The toolkit's file dialog on GTK passes the modal hook twice.
        ModalAnswers::Instance().ExpectShown([](wxDialog&) {});
        ChooseFromItemMenu("Front", 1, [&] { return finished; }, "the chooser to close");
        EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
        ModalAnswers::Instance().Clear();
        EXPECT_EQ(shown, c.shown);
        std::vector<std::string> written;
        for (const fs::directory_entry& entry : fs::directory_iterator(out.path()))
            written.push_back(entry.path().filename().string());
        EXPECT_EQ(written, *c.saved ? std::vector<std::string>{c.saved} : std::vector<std::string>{});
        EXPECT_EQ(openAfterSave, !*c.saved);
    }
}

}  // namespace
