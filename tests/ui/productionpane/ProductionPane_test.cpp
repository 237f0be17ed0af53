// The production pane in the program's window on a copy of the sample catalogue's yellow pages,
// whose pages hold notes of display ads not found and one ad already linked: production tools
// and display-ad linking switched on by their keys list the notes, rows chosen by mouse and
// keys show their details and move the view, and a click on an ad links the chosen note into
// the PDF file, as qpdf reads it back.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "book/Archive.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDocument.h"
#include "tests/pdf/document/SavedFileChecks.h"
#include "tests/testing/Peers.h"
#include "tests/ui/app/CopiedSample.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/app/KvApp.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/controls/skin/SkinShadeCtrl.h"
#include "ui/dialogs/KvAskTellDlg.h"
#include "ui/tabs/TabCtrl.h"
#include "ui/tabs/view/ShadeForProduction.h"
#include "ui/tabs/view/TabPageForView.h"
#include "ui/view/KvView.h"

namespace {

namespace fs = std::filesystem;
using page_testing::PageFrame;
using Tabs::View::ShadeForProduction;
using varolis::testing::ModalAnswers;

class ProductionPane : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sample.Open()); }
    void TearDown() override { EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u); }

    KvView& view() { return *sample.frame->GetView(); }
    Tabs::View::TabPageForView& viewTab() {
        auto& strip = dynamic_cast<MFC_Controls::TabCtrl&>(view().GetTabs()->GetStrip());
        return dynamic_cast<Tabs::View::TabPageForView&>(*strip.GetPage(view().GetTabs()->IndexOf(ViewTabs::kView)));
    }
    ShadeForProduction* pane() { return viewTab().ProductionPane(); }

    // Ctrl+Shift and the letter typed into the window; the framework message it shows is
    // answered and its text returned.
    std::string PressHotKey(char letter) {
        std::string message;
        ModalAnswers::Instance().ExpectAnswered(wxID_OK, [&message](wxDialog& dialog) {
            if (auto* box = dynamic_cast<wxMessageDialog*>(&dialog)) message = box->GetMessage().utf8_string();
        });
        view().GetPageControl()->SetFocus();
        PageFrame::Settle();
        keys.Char(letter, wxMOD_CONTROL | wxMOD_SHIFT);
        PageFrame::Settle();
        return message;
    }
    void SwitchLinkingOn() {
        EXPECT_EQ(PressHotKey('P'), "Production Tools have been activated.");
        EXPECT_EQ(PressHotKey('D'), "Display Ad Linking mode has been ACTIVATED.");
        SettleListing();
    }
    void SettleListing() {
        varolis::testing::PumpUntil([&] { return !pane() || !pane()->IsListing(); },
                                    "the pane's list to be filled");
        PageFrame::Settle();
    }
    static std::vector<std::string> Texts(wxListBox& list) {
        std::vector<std::string> texts;
        for (unsigned int i = 0; i < list.GetCount(); ++i) texts.push_back(list.GetString(i).utf8_string());
        return texts;
    }
    void ClickAt(const wxPoint& screen) {
        keys.MouseMove(screen);
        PageFrame::Settle();
        keys.MouseClick();
        PageFrame::Settle();
    }
    void Key(int key) {
        keys.Char(key);
        PageFrame::Settle();
    }
    std::vector<v5r::Rect> Outlines() {
        std::vector<v5r::Rect> rects;
        for (const auto& record : view().GetPageControl()->GetDevice().GetHighlights()) rects.push_back(record.rect);
        return rects;
    }
    std::string QpdfJson() {
        return varolis::testing::RunTool("qpdf --json=2 " + varolis::testing::ShellQuote(sample.YellowPdf().string()));
    }
    static int Count(const std::string& text, const std::string& what) {
        int count = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
        return count;
    }

    varolis::testing::CopiedSample sample;
    wxUIActionSimulator keys;
};

TEST(ProductionPaneRows, NameAndPageAreReadFromTheRowsEnd) {
    const struct {
        const char* text;
        const char* name;
        int page;
    } cases[] = {
        {"Harbour Plumbing (9)", "Harbour Plumbing", 9},
        {"Smith (Plumbing) Ltd (12)", "Smith (Plumbing) Ltd", 12},
        {"A (B) (C) (140)", "A (B) (C)", 140},
        {"No page", nullptr, 0},
        {"Zero page (0)", nullptr, 0},
        {"Open end (12", nullptr, 0},
        {"Letters (twelve)", nullptr, 0},
    };
    for (const auto& c : cases) {
        const auto row = ShadeForProduction::ParseRow(c.text);
        EXPECT_EQ(row.has_value(), c.name != nullptr) << c.text;
        if (!row || !c.name) continue;
        EXPECT_EQ(row->name, c.name) << c.text;
        EXPECT_EQ(row->page, c.page) << c.text;
    }
}

// One window serves every step: a main frame that goes marks the program closing for the rest
// of the test program, and a closing program lists nothing.
TEST_F(ProductionPane, ListsChoosesLinksAndStopsWhenTheProgramCloses) {
    VAROLIS_REQUIRE_PROGRAMS("qpdf");
    EXPECT_EQ(pane(), nullptr);
    SwitchLinkingOn();
    ASSERT_NE(pane(), nullptr);
    EXPECT_TRUE(pane()->IsShownOnScreen());
    EXPECT_EQ(viewTab().GetProductionPosition(), static_cast<int>(viewTab().GetPanes().size()));

    wxListBox& notes = *pane()->GetNotesList();
    wxListBox& details = *pane()->GetDetailsList();
    const std::vector<std::string> rows = Texts(notes);
    ASSERT_EQ(rows.size(), 3u);
    // Page order: the first page with an ad space holds two notes, a later one the third.
    const std::regex form(R"((.+) \((\d+)\))");
    std::vector<int> pages;
    const std::string json = QpdfJson();
    for (const std::string& row : rows) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(row, match, form)) << row;
        pages.push_back(std::stoi(match[2]));
        EXPECT_NE(json.find("** NAME **\\r" + match[1].str() + "\\r"), std::string::npos) << row;
    }
    EXPECT_EQ(pages[0], pages[1]);
    EXPECT_LT(pages[1], pages[2]);
    EXPECT_EQ(pane()->GetSelectedName(), "");

    // A click on the first row moves to its page: nothing linked there, nothing outlined.
    const wxRect list = notes.GetScreenRect();
    ClickAt(wxPoint(list.x + list.width / 2, list.y + 6));
    ASSERT_EQ(notes.GetSelection(), 0);
    EXPECT_EQ(view().GetPageIndex(), pages[0] - 1);
    const std::vector<std::string> first = Texts(details);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0] + " (" + std::to_string(pages[0]) + ")", rows[0]);
    EXPECT_NE(json.find("** PHONE **\\r" + first[2] + "\\r** HEADING **\\r" + first[1]), std::string::npos);
    EXPECT_TRUE(Outlines().empty());
    EXPECT_EQ(view().GetProduction().GetHost().ProductionPosition(), 0);
    EXPECT_EQ(view().GetProduction().GetHost().GetChoicePage(), pages[0]);
    EXPECT_EQ(view().GetProduction().GetHost().ProductionPaneText(), first[0]);

    // Down: the second note of the same page; the details follow, the view stays.
    Key(WXK_DOWN);
    ASSERT_EQ(notes.GetSelection(), 1);
    EXPECT_NE(Texts(details), first);
    EXPECT_EQ(Texts(details)[0], view().GetProduction().GetHost().ProductionPaneText());
    EXPECT_EQ(view().GetProduction().GetHost().ProductionPosition(), 1);
    EXPECT_TRUE(Outlines().empty());

    // Down: the later page, whose linked ad is outlined in blue on arrival.
    Key(WXK_DOWN);
    ASSERT_EQ(notes.GetSelection(), 2);
    EXPECT_EQ(view().GetPageIndex(), pages[2] - 1);
    EXPECT_EQ(view().GetHistory().Live().zoom, KvView::kFitPageZoom);
    const std::vector<v5r::Rect> outlines = Outlines();
    ASSERT_EQ(outlines.size(), 1u);
    // The ad of the sample: two columns and the gutter wide, the lower half of the page high.
    EXPECT_NEAR(outlines[0].width, 271.5, 1.0);
    EXPECT_NEAR(outlines[0].height, 350.0, 1.0);
    v5r::Rect shown = view().GetPageControl()->PageToDeviceRect(outlines[0]);
    shown.Normalize();
    const wxImage picture = varolis::testing::GrabWindow(*view().GetPageControl());
    // The ad's left edge, half-way down, is drawn in blue over its black frame.
    const auto blue = [](const wxColour& c) { return c.Blue() > c.Red() + 40 && c.Blue() > c.Green() + 40; };
    bool edgeBlue = false;
    for (int x = static_cast<int>(shown.x) - 2; x <= static_cast<int>(shown.x) + 2; ++x) {
        edgeBlue = edgeBlue || blue(varolis::testing::PixelAt(picture, x, static_cast<int>(shown.y + shown.height / 2)));
    }
    EXPECT_TRUE(edgeBlue) << varolis::testing::SaveForInspection(picture, "production-outline");

    // The last row has no next one.
    viewTab().ProductionNext();
    EXPECT_EQ(notes.GetSelection(), 2);
    ASSERT_EQ(Outlines().size(), 1u);
    v5r::Rect ad = view().GetPageControl()->PageToDeviceRect(Outlines()[0]);
    ad.Normalize();
    const wxPoint centre = view().GetPageControl()->ClientToScreen(
        wxPoint(static_cast<int>(ad.x + ad.width / 2), static_cast<int>(ad.y + ad.height / 2)));

    // The ad holds a linked note already: the program asks before a second goes in.
    std::string question;
    ModalAnswers::Instance().ExpectAnswered(KvSkinDlg::IDOK, [&question](wxDialog& dialog) {
        question = dynamic_cast<KvAskTellDlg&>(dialog).GetText();
    });
    ClickAt(centre);
    EXPECT_EQ(question,
              "This ad already has an annotation associated.  Would you still like to associate this annotation to "
              "this ad?");
    EXPECT_TRUE(varolis::testing::QpdfChecks(sample.YellowPdf()));
    const std::string linked = QpdfJson();
    EXPECT_EQ(Count(linked, "\"u:** DISPLAY AD NOT FOUND **\""), 2);
    EXPECT_EQ(Count(linked, "\"u:** TEXT **\""), 2);
    // The chosen row was the last one: the pane stays on it.
    EXPECT_EQ(notes.GetSelection(), 2);

    // An upgrade arranged midway stops a listing; with it pending none starts.
    KvApp& app = KvApp::Get();
    viewTab().ProductionClear();
    ASSERT_EQ(notes.GetCount(), 0u);
    app.GetPreferences().SetUpgrade(true);
    Kv::Archive* catalogue = view().GetCurrentCatalogue();
    ASSERT_NE(catalogue, nullptr);
    // The first page is listed at once, the others page by page from the event loop.
    pane()->ListAll();
    ModalAnswers::Instance().ExpectAnswered(KvSkinDlg::IDOK);
    EXPECT_EQ(app.RunUpgrade(catalogue), KvApp::kUpgradeArranged);
    SettleListing();
    EXPECT_EQ(notes.GetCount(), 0u);
    viewTab().ProductionCheckAll();
    EXPECT_FALSE(pane()->IsListing());
    app.ClearUpgradePending();
    viewTab().ProductionCheckAll();
    SettleListing();
    EXPECT_EQ(notes.GetCount(), 2u);

    // Linking off empties the list.
    EXPECT_EQ(PressHotKey('D'), "Display Ad Linking mode has been DE-ACTIVATED.");
    ASSERT_NE(pane(), nullptr);
    EXPECT_EQ(notes.GetCount(), 0u);
    EXPECT_EQ(PressHotKey('P'), "Production Tools have been de-activated.");

    // The program closing: no listing.
    app.SetClosePending();
    pane()->ListAll();
    SettleListing();
    EXPECT_EQ(notes.GetCount(), 0u);
}

}  // namespace
