/*
 * Drives the options dialog the way a user does and checks what ends up in the profile, in the
 * caller's view settings and in a newly opened window. Each test first writes a known starting
 * state, because the preferences belong to the one application object that the tests share. For a
 * modal run the test queues a handler, then calls ShowModal, and the handler works the controls
 * and closes the dialog. Layout and cascade tests skip the modal loop and call InitDialog
 * themselves. Results are read back as profile strings, either from the DEFAULTS group or from the
 * group of the catalogue's path.
 */
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <functional>

#include "book/Archive.h"
#include "indexes/Libraries.h"
#include "tests/ui/app/ChoiceEvents.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/app/CommandLine.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvDoc.h"
#include "ui/app/KvFrame.h"
#include "ui/controls/lists/KvCascadeCB.h"
#include "ui/controls/lists/KvCascadeLB.h"
#include "ui/controls/page/KvViewCtrl.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/dialogs/KvOptions.h"
#include "ui/dialogs/KvSkinDlg.h"
#include "ui/view/KvView.h"

namespace {

using varolis::testing::Choose;
using varolis::testing::ModalAnswers;

const std::string kSample = VAROLIS_SAMPLE_DIR;

// Setting a wxSlider's value in code sends no event, so the event a drag would cause is built by
// hand. ProcessEvent runs the handlers before it returns, so the caller can check their effect at
// once.
void Slide(wxSlider& slider, int position) {
    slider.SetValue(position);
    wxCommandEvent event(wxEVT_SLIDER, slider.GetId());
    event.SetEventObject(&slider);
    event.SetInt(position);
    slider.GetEventHandler()->ProcessEvent(event);
}

std::string Default(const std::string& key) {
    return KvApp::Get().GetPreferences().GetProfileString("DEFAULTS", key);
}

// Book and section are kept per catalogue, in a group derived from its path, while magnifier and
// zoom values sit in DEFAULTS.
std::string OfCatalogue(Kv::Archive& catalogue, const std::string& key) {
    return KvApp::Get().GetPreferences().GetProfileString(
        Kv::Preferences::InstallationGroup(catalogue.GetPath()), key);
}

std::vector<wxString> Items(const wxChoice& choice) {
    std::vector<wxString> items;
    for (unsigned i = 0; i < choice.GetCount(); ++i) items.push_back(choice.GetString(i));
    return items;
}

// The combo counts only sections, not the groups that hold them, so an index here is the one that
// SetCurSel takes.
std::vector<std::string> Leaves(const MFC_Controls::KvCascadeCB& cascade) {
    std::vector<std::string> leaves;
    for (int i = 0; i < cascade.GetCount(); ++i) leaves.push_back(cascade.GetLBText(i));
    return leaves;
}

bool SettleUntil(const std::function<bool()>& condition) {
    return varolis::testing::PumpUntil(condition);
}

// The middle of item i of a level of the cascade, on the screen.
wxPoint ItemOf(const MFC_Controls::KvCascadeLB& level, int item) {
    // Aims at the middle of the row so that rounding cannot reach a neighbour: with rows 16 pixels
    // high, item 1 gives 1 * 16 + 8 = 24.
    return level.ClientToScreen(
        wxPoint(20, item * level.GetItemHeight() + level.GetItemHeight() / 2));
}

class Options : public ::testing::Test {
protected:
    void SetUp() override {
        Kv::Libraries::Start();
        // The flag lives in the shared application object and one test clears it, so it is set
        // both before and after a test.
        KvApp::Get().SetMagnifierAvailable(true);
    }
    void TearDown() override { KvApp::Get().SetMagnifierAvailable(true); }

    // Stores a starting state: book WHP, no section, size 18, zoom 0.
    void StoreStart() {
        // Load comes before the setters, so that they act on this catalogue's preferences and
        // loading cannot overwrite them. Nothing reaches the profile until Save.
        kvwin::Preferences_for_windows& preferences = KvApp::Get().GetPreferences();
        preferences.Load(catalogue_.GetPath());
        preferences.SetBookCode("whp");
        preferences.SetSection("");
        preferences.SetMagnifierFontSize(18);
        preferences.SetMagnifierState(false);
        preferences.SetZoomLevel(0);
        preferences.Save(catalogue_.GetPath());
    }

    Kv::Archive catalogue_{kSample + "/books/_BKSINST.KVA", false};
};

TEST_F(Options, TheDefaultsAreStoredInTheProfileAndTheNextStartUsesThem) {
    StoreStart();
    KvOptions::ViewSettings view{26, false, false, false};
    // Queued before ShowModal, which does not return until the handler has closed the dialog.
    ModalAnswers::Instance().ExpectShown([](wxDialog& dialog) {
        auto& options = dynamic_cast<KvOptions&>(dialog);
        EXPECT_EQ(options.GetTitle(), wxS("Options"));
        // The stored book code matches regardless of case.
        EXPECT_EQ(options.GetBookList()->GetStringSelection(), wxS("Harbour City White Pages"));
        // Position 2 stands for the view's size 26; the stored size 18 is not what the slider
        // shows.
        EXPECT_EQ(options.GetSlider()->GetValue(), 2);
        EXPECT_EQ(options.GetSample()->GetLabel(), wxS("Aa Bb Cc"));
        EXPECT_EQ(options.GetZoomList()->GetSelection(), 0);
        EXPECT_EQ(Items(*options.GetZoomList()),
                  (std::vector<wxString>{wxS("Fit Page"), wxS("Fit Width"), wxS("Section Default"),
                                         wxS("Saved on Exit")}));
        EXPECT_FALSE(options.GetAlwaysOnBox()->GetValue());
        EXPECT_FALSE(dialog.FindWindow(1181)->IsShown());

        Choose(*options.GetBookList(), 1);
        // Choosing the book refills the section list. The four names are the flat order of the
        // sections, with the group name "Yellow Pages" left out.
        EXPECT_EQ(Leaves(*options.GetSectionList()),
                  (std::vector<std::string>{"Listings", "Linearised Listings", "Front Matter",
                                            "Quick Reference"}));
        // The first top-level item is a whole group: its name, then its sections between the angle
        // brackets, parted by a semicolon.
        EXPECT_EQ(options.GetSectionItems()[0], "Yellow Pages>Listings;Linearised Listings<");
        // Flat index 3 is "Quick Reference", since the two sections inside the group take 0 and 1.
        options.GetSectionList()->SetCurSel(3);
        Slide(*options.GetSlider(), 4);
        EXPECT_EQ(options.GetSample()->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
        options.GetAlwaysOnBox()->SetValue(true);
        options.GetZoomList()->SetSelection(1);
        ModalAnswers::Click(dialog, KvSkinDlg::IDOK);
    });
    KvOptions dialog(nullptr, catalogue_, view);
    ASSERT_EQ(dialog.ShowModal(), KvSkinDlg::IDOK);
    // Shows that the queued handler really ran, since its expectations would otherwise go
    // unchecked.
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
    EXPECT_EQ(dialog.GetChosenSize(), 34);
    EXPECT_TRUE(view.magnifierAlwaysOn);
    // The view came in with its magnifier off, so ticking the always-on box has switched it on as
    // well.
    EXPECT_TRUE(view.magnifierOn);

    EXPECT_EQ(Default("KVVIEW_FONT_SIZE"), "34");
    EXPECT_EQ(Default("KVVIEW_STATE"), "1");
    EXPECT_EQ(Default("ZOOM_LEVEL"), "1");
    EXPECT_EQ(Default("SAVE_WINDOW_ON_EXIT"), "0");
    EXPECT_EQ(OfCatalogue(catalogue_, "BOOK_CODE"), "yel");
    EXPECT_EQ(OfCatalogue(catalogue_, "BOOK_YEAR"), "26");
    EXPECT_EQ(OfCatalogue(catalogue_, "SECTION"), "Quick Reference");
    EXPECT_EQ(OfCatalogue(catalogue_, "SECTION_COMBO_INDEX"), "3");

    // A new start on the catalogue opens the stored book and section, and its view takes the
    // magnifier defaults.
    KvApp& app = KvApp::Get();
    KvDoc document(app);
    ASSERT_TRUE(document.OnOpenDocument(catalogue_.GetFilePath()));
    EXPECT_EQ(document.GetRequestedBook(), "yel");
    EXPECT_EQ(document.GetRequestedSection(), "Quick Reference");
    EXPECT_EQ(app.GetPreferences().GetZoomLevel(), 1);
    auto* frame = new KvFrame(app, document);
    EXPECT_EQ(frame->GetView()->GetSettings().magnifierSize, 34);
    EXPECT_TRUE(frame->GetView()->GetSettings().magnifierAlwaysOn);
    EXPECT_EQ(frame->GetView()->GetBookText(), wxS("Harbour City Yellow Pages - Quick Reference"));
    // Destroy only schedules the deletion of a top-level window. The yield lets pending work run
    // while the document the frame was built on still exists.
    frame->Destroy();
    wxYield();
}

// The view's size 26 differs from the stored 18 on purpose: an untouched slider must not turn a
// size used in one view into the new default.
TEST_F(Options, OkWithTheSliderAtTheViewsSizeKeepsTheStoredSize) {
    StoreStart();
    KvOptions::ViewSettings view{26, true, true, false};
    ModalAnswers::Instance().ExpectShown([](wxDialog& dialog) {
        auto& options = dynamic_cast<KvOptions&>(dialog);
        EXPECT_TRUE(options.GetAlwaysOnBox()->GetValue());
        options.GetAlwaysOnBox()->SetValue(false);
        ModalAnswers::Click(dialog, KvSkinDlg::IDOK);
    });
    KvOptions dialog(nullptr, catalogue_, view);
    ASSERT_EQ(dialog.ShowModal(), KvSkinDlg::IDOK);
    EXPECT_EQ(Default("KVVIEW_FONT_SIZE"), "18");
    EXPECT_EQ(Default("KVVIEW_STATE"), "0");
    EXPECT_FALSE(view.magnifierAlwaysOn);
    // Clearing the always-on box does not switch off a magnifier that is already on in the view.
    EXPECT_TRUE(view.magnifierOn);
}

TEST_F(Options, AlwaysOnChosenInTheWindowShowsTheWordAtTheCaretMagnified) {
    StoreStart();
    KvApp& app = KvApp::Get();
    app.StoreArgs(KvCommandLine::Parse({"-d", kSample, "-b", "yel", "-s", "Yellow Pages"}));
    KvDoc document(app);
    ASSERT_TRUE(document.OnOpenDocument(""));
    auto* frame = new KvFrame(app, document);
    frame->SetPosition(wxPoint(0, 0));
    frame->SetClientSize(wxSize(1024, 768));
    frame->Show();
    // The simulated mouse needs real screen positions, so the frame must be shown and laid out
    // before any rectangle is read.
    page_testing::PageFrame::Settle();
    KvView& view = *frame->GetView();
    MFC_Controls::KvViewCtrl& title = *view.GetTitleView();
    ASSERT_FALSE(view.GetSettings().magnifierOn);
    wxUIActionSimulator mouse;
    const auto click = [&mouse](const wxPoint& at) {
        mouse.MouseMove(at);
        page_testing::PageFrame::Settle();
        mouse.MouseClick();
        page_testing::PageFrame::Settle();
    };
    // From the book's cover to the first page.
    const wxRect next = view.GetButton(KvView::kNextPage)->GetScreenRect();
    click(next.GetPosition() + wxPoint(next.width / 2, next.height / 2));
    ASSERT_EQ(view.GetHistory().Live().pageIndex, 0);
    // Clicks down the page until one lands on a word.
    const wxRect page = view.GetPageControl()->GetScreenRect();
    std::string word;
    // Steps move down by 1/32 of the height and cycle through 2/5, 3/5 and 1/5 of the width. On a
    // page area of 500 by 640, step 1 clicks at (200, 20) and step 2 at (300, 40).
    for (int step = 1; step < 32 && word.empty(); ++step) {
        click(wxPoint(page.GetLeft() + page.GetWidth() * (1 + step % 3) / 5,
                      page.GetTop() + page.GetHeight() * step / 32));
        view.GetPageControl()->GetCaretWordText(word);
    }
    ASSERT_FALSE(word.empty());
    // The caret is on a word already, so only the option can make the title view appear below.
    EXPECT_FALSE(title.IsShown());

    ModalAnswers::Instance().ExpectShown([](wxDialog& dialog) {
        dynamic_cast<KvOptions&>(dialog).GetAlwaysOnBox()->SetValue(true);
        ModalAnswers::Click(dialog, KvSkinDlg::IDOK);
    });
    const wxRect options = view.GetButton(KvView::kOptions)->GetScreenRect();
    click(options.GetPosition() + wxPoint(options.width / 2, options.height / 2));
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
    EXPECT_TRUE(title.IsShown());
    EXPECT_EQ(title.GetText(), " " + word);
    frame->Destroy();
    page_testing::PageFrame::Settle();
    // OK has stored the always-on choice in the shared profile, so the starting state is put back.
    StoreStart();
}

// Size 20 matches no slider position. The empty sample tells this case from a size that really
// belongs to position 0.
TEST_F(Options, ASizeOffTheSliderLeavesItAtTheStartAndTheSampleEmpty) {
    StoreStart();
    KvOptions::ViewSettings view{20, false, false, false};
    KvOptions dialog(nullptr, catalogue_, view);
    dialog.InitDialog();
    EXPECT_EQ(dialog.GetSlider()->GetValue(), 0);
    EXPECT_EQ(dialog.GetSample()->GetLabel(), wxS(""));
}

TEST_F(Options, ASectionInAGroupIsChosenThroughTheCascadeWithTheMouse) {
    StoreStart();
    KvOptions::ViewSettings view{18, false, false, false};
    KvOptions dialog(nullptr, catalogue_, view);
    dialog.InitDialog();
    dialog.Show();
    Choose(*dialog.GetBookList(), 1);
    MFC_Controls::KvCascadeCB& cascade = *dialog.GetSectionList();
    ASSERT_TRUE(SettleUntil([&] { return cascade.IsShownOnScreen(); }));
    wxUIActionSimulator mouse;
    const wxRect combo = cascade.GetScreenRect();
    mouse.MouseMove(combo.GetRight() - 8, combo.GetTop() + combo.GetHeight() / 2);
    wxYield();
    mouse.MouseClick();
    // The list must be open before its levels can be measured or pointed at.
    ASSERT_TRUE(SettleUntil([&] { return cascade.GetDroppedState(); }));
    // "Yellow Pages" is a group: resting on it opens its level, and a click takes its second
    // section.
    MFC_Controls::KvCascadeLB& groups = *cascade.GetLevel(0);
    // Three top-level items stand for four sections, because the group counts as one.
    EXPECT_EQ(groups.GetCount(), 3);
    mouse.MouseMove(ItemOf(groups, 0));
    ASSERT_TRUE(SettleUntil([&] { return cascade.GetTopLevel() == 1; }));
    mouse.MouseMove(ItemOf(*cascade.GetLevel(1), 1));
    wxYield();
    mouse.MouseClick();
    ASSERT_TRUE(SettleUntil([&] { return !cascade.GetDroppedState(); }));
    // The second row of the group's level is flat index 1, and that flat index is what gets stored
    // below.
    EXPECT_EQ(cascade.GetCurSel(), 1);
    ModalAnswers::Click(dialog, KvSkinDlg::IDOK);
    EXPECT_EQ(OfCatalogue(catalogue_, "BOOK_CODE"), "yel");
    EXPECT_EQ(OfCatalogue(catalogue_, "SECTION"), "Linearised Listings");
    EXPECT_EQ(OfCatalogue(catalogue_, "SECTION_COMBO_INDEX"), "1");
}

// Both a book and a size are changed first, so the test would notice if either were stored or
// written to the view before OK.
TEST_F(Options, CancelChangesNothing) {
    StoreStart();
    KvOptions::ViewSettings view{18, false, false, false};
    ModalAnswers::Instance().ExpectShown([](wxDialog& dialog) {
        auto& options = dynamic_cast<KvOptions&>(dialog);
        Choose(*options.GetBookList(), 1);
        Slide(*options.GetSlider(), 3);
        ModalAnswers::Click(dialog, KvSkinDlg::IDCANCEL);
    });
    KvOptions dialog(nullptr, catalogue_, view);
    EXPECT_EQ(dialog.ShowModal(), KvSkinDlg::IDCANCEL);
    EXPECT_EQ(OfCatalogue(catalogue_, "BOOK_CODE"), "whp");
    EXPECT_EQ(Default("KVVIEW_FONT_SIZE"), "18");
    EXPECT_EQ(view.magnifierSize, 18);
}

TEST_F(Options, WithoutTheMagnifierItsSettingsHideAndThePageGroupMovesUp) {
    StoreStart();
    KvOptions::ViewSettings view{18, false, false, false};
    KvOptions shown(nullptr, catalogue_, view);
    shown.InitDialog();
    // The first dialog is already laid out with the magnifier, so clearing the flag now affects
    // just the second, and the two can be compared.
    KvApp::Get().SetMagnifierAvailable(false);
    KvOptions hidden(nullptr, catalogue_, view);
    hidden.InitDialog();
    for (int id : {1186, 1017, 1089, 1090, 1187}) {
        EXPECT_TRUE(shown.FindWindow(id)->IsShown()) << id;
        EXPECT_FALSE(hidden.FindWindow(id)->IsShown()) << id;
    }
    // The lift is the distance between the tops of the two groups. With 1186 at y 100 and 1188 at
    // y 180 it is 80, which puts 1188 at 100, where the hidden group began.
    const int lift =
        shown.FindWindow(1188)->GetPosition().y - shown.FindWindow(1186)->GetPosition().y;
    for (int id : {1188, 1189, 1182}) {
        EXPECT_EQ(hidden.FindWindow(id)->GetPosition().y,
                  shown.FindWindow(id)->GetPosition().y - lift);
    }
    // GetBottom gives the last row inside the rectangle, so adding 11 leaves ten free rows: a
    // group from 180 with height 60 ends at 239 and the control starts at 250.
    for (KvOptions* dialog : {&shown, &hidden}) {
        EXPECT_EQ(dialog->FindWindow(1)->GetPosition().y,
                  dialog->FindWindow(1188)->GetRect().GetBottom() + 11);
    }
    // The dialog loses exactly the height the controls moved up, so no gap remains at its foot.
    EXPECT_EQ(shown.GetClientSize().y - hidden.GetClientSize().y, lift);
}

}  // namespace
