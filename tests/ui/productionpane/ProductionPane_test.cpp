// The production pane in the program's window on a copy of the sample catalogue's yellow pages,
// whose pages hold notes of display ads not found and one ad already linked: production tools
// and display-ad linking switched on by their keys list the notes, rows chosen by mouse and
// keys show their details and move the view, and a click on an ad links the chosen note into
// the PDF file, as qpdf reads it back. A page whose notes cannot be read is told and left out
// of the list; the window goes on.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <fstream>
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
    void SetUp() override {
        // The frame of an earlier test marked the program closing, and a closing program lists
        // nothing; the tests' application runs no idle pass that would end it.
        KvApp::Get().ClearClosePending();
        Damage();
        ASSERT_TRUE(sample.Open());
    }
    // What a test changes in the sample's files before the program opens it.
    virtual void Damage() {}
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

// One window serves every step: a main frame that goes marks the program closing, and a
// closing program lists nothing.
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

// The sample's yellow pages with objects made unreadable, as a damaged copy leaves them: the
// "<<" that opens each one's dictionary overwritten in place.
class DamagedProductionPane : public ProductionPane {
protected:
    std::string Pdf() const { return varolis::testing::ScratchDir::Read(sample.YellowPdf()); }
    // The number of the object whose dictionary holds the text.
    static std::string ObjectHolding(const std::string& pdf, const std::string& text) {
        const std::size_t at = pdf.find(text);
        const std::size_t head = pdf.rfind(" 0 obj\n<<", at);
        if (at == std::string::npos || head == std::string::npos) return {};
        const std::size_t start = pdf.rfind('\n', head) + 1;
        return pdf.substr(start, head - start);
    }
    void DamageObjectHolding(const std::string& text) {
        std::string pdf = Pdf();
        const std::string head = "\n" + ObjectHolding(pdf, text) + " 0 obj\n<<";
        const std::size_t at = pdf.find(head);
        ASSERT_NE(at, std::string::npos) << head;
        pdf.replace(at + head.size() - 2, 2, "xx");
        std::ofstream(sample.YellowPdf(), std::ios::binary | std::ios::trunc) << pdf;
    }
    // Queues the answer of the next message, the framework's or the program's own, keeping
    // its text.
    static void ExpectMessage(std::vector<std::string>& told) {
        ModalAnswers::Instance().ExpectAnswered(KvSkinDlg::IDOK, [&told](wxDialog& dialog) {
            if (auto* box = dynamic_cast<wxMessageDialog*>(&dialog))
                told.push_back(box->GetMessage().utf8_string());
            if (auto* box = dynamic_cast<KvAskTellDlg*>(&dialog)) told.push_back(box->GetText());
        });
    }
    // Whether the text tells that the sample's yellow pages cannot be read.
    bool TellsUnreadable(const std::string& text) const {
        return text.rfind("Unable to access data at:", 0) == 0 &&
               text.find(sample.YellowPdf().string()) != std::string::npos;
    }
};

// One of the two notes of the first page with notes is damaged before the program starts: the
// page is told while the list fills and is left out; the later page's note is listed.
class DamagedNotePane : public DamagedProductionPane {
protected:
    void Damage() override { DamageObjectHolding("Fleming's Computer"); }
};

TEST_F(DamagedNotePane, APageWhoseNotesCannotBeReadIsToldAndLeftOut) {
    EXPECT_EQ(PressHotKey('P'), "Production Tools have been activated.");
    // Linking on tells its mode; the list, filled from the event loop, tells the page.
    std::vector<std::string> told;
    ExpectMessage(told);
    ExpectMessage(told);
    view().GetPageControl()->SetFocus();
    PageFrame::Settle();
    keys.Char('D', wxMOD_CONTROL | wxMOD_SHIFT);
    PageFrame::Settle();
    SettleListing();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0], "Display Ad Linking mode has been ACTIVATED.");
    EXPECT_TRUE(TellsUnreadable(told[1])) << told[1];
    ASSERT_NE(pane(), nullptr);
    const std::vector<std::string> rows = Texts(*pane()->GetNotesList());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].rfind("Watts's Roofers (", 0), 0u) << rows[0];
    EXPECT_TRUE(sample.frame->IsShown());
}

}  // namespace
