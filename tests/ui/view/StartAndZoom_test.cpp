// The program's start on the sample catalogue: the book's cover first, then the section's first
// page at the default zoom of the options (or the zoom saved on exit), the magnifier at the
// options' size, and a section's device flag that keeps the type of its pages.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/webview.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "book/sections/Section.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/app/ChoiceEvents.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/app/KvApp.h"
#include "ui/controls/HtmlCtrl.h"
#include "ui/controls/page/KvViewCtrl.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/dialogs/KvOptions.h"
#include "ui/dialogs/KvSkinDlg.h"
#include "ui/view/KvView.h"

namespace {

using page_testing::PageFrame;
using varolis::testing::ModalAnswers;
using varolis::testing::PumpUntil;

void StoreDefault(const std::string& key, const std::string& value) {
    KvApp::Get().GetPreferences().WriteProfileString("DEFAULTS", key, value);
}

class StartAndZoom : public varolis::testing::SampleFrameTest {
protected:
    void TearDown() override {
        ModalAnswers::Instance().Clear();
        SampleFrameTest::TearDown();
        // The profile as the other window tests find it: fit page, the magnifier off.
        varolis::testing::StoreDefaultZoom(0);
        StoreDefault("KVVIEW_STATE", "0");
        StoreDefault("KVVIEW_FONT_SIZE", "18");
    }

    // The program started on the book and section with the profile as the test left it.
    void Start(const std::string& book, const std::string& section) {
        frame = varolis::testing::StartSampleFrame(document, book, section, wxSize(1024, 768));
        ASSERT_NE(frame, nullptr);
    }
    // The frame closed as the program ends: the zoom last chosen is written to the profile.
    void Close() {
        SampleFrameTest::TearDown();
        ASSERT_TRUE(PumpUntil([] { return KvApp::Get().GetView() == nullptr; },
                              "the frame and its view gone"));
    }
    MFC_Controls::PdfCtrl& page() { return *view().GetPageControl(); }
    const Kv::KvStateItem& live() { return view().GetHistory().Live(); }
    // The next-page button clicked on the cover: the section's first page shows.
    void TurnFromTheCover() {
        ASSERT_LT(live().pageIndex, 0) << "the program starts on a cover";
        Click(*view().GetButton(KvView::kNextPage));
        ASSERT_TRUE(PumpUntil([&] { return live().pageIndex == 0 && page().IsShown(); },
                              "the first page shown"));
    }
    // Clicks down the page until the caret lands on a word; the word.
    std::string ClickOnAWord() {
        const wxRect area = page().GetScreenRect();
        std::string word;
        for (int step = 1; step < 32 && word.empty(); ++step) {
            ClickAt(wxPoint(area.GetLeft() + area.GetWidth() * (1 + step % 3) / 5,
                            area.GetTop() + area.GetHeight() * step / 32));
            page().GetCaretWordText(word);
        }
        return word;
    }
    // From the first page on to the fourth, a page of listings in black type.
    void TurnToAListingsPage() {
        for (int turn = 0; turn < 3; ++turn) Click(*view().GetButton(KvView::kNextPage));
        ASSERT_EQ(live().pageIndex, 3);
    }
    // The options dialog opened by its button and answered by the step.
    void ChangeOptions(const std::function<void(KvOptions&)>& change) {
        ModalAnswers::Instance().ExpectShown([change](wxDialog& dialog) {
            change(dynamic_cast<KvOptions&>(dialog));
            ModalAnswers::Click(dialog, KvSkinDlg::IDOK);
        });
        Click(*view().GetButton(KvView::kOptions));
        EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u) << "the options dialog was not shown";
    }
};

TEST_F(StartAndZoom, TheYellowPagesStartOnTheBooksPictureCoverInTheWebControl) {
    Start("yel", "Yellow Pages");
    EXPECT_EQ(live().pageIndex, KvView::kBookCover);
    EXPECT_EQ(live().displayKind, KvView::kShowsWebPage);
    EXPECT_FALSE(page().IsShown());
    EXPECT_TRUE(view().GetPageBox()->GetValue().empty());
    // The web control shows the page made around the cover's picture.
    const std::string shown = live().text;
    EXPECT_NE(varolis::testing::ScratchDir::Read(shown).find(".gif"), std::string::npos) << shown;
    wxWebView& web = *view().GetWebControl()->GetWebView();
    EXPECT_TRUE(view().GetWebControl()->IsShown());
    const wxString name = wxString::FromUTF8(std::filesystem::path(shown).filename().string());
    EXPECT_TRUE(PumpUntil([&] { return web.GetCurrentURL().EndsWith(name); },
                          "the cover's page in the web control"))
        << web.GetCurrentURL().utf8_string();
    TurnFromTheCover();
    EXPECT_FALSE(view().GetWebControl()->IsShown());
    EXPECT_FALSE(view().GetPageBox()->GetValue().empty());
}

// WebKit and its page processes stay unloaded while the window shows only pages; the first web
// page makes the web control in the page's place.
TEST_F(StartAndZoom, AStartOnAPageMakesTheWebControlOnlyWhenTheFirstWebPageShows) {
    Start("WHP", "Residential");
    EXPECT_EQ(live().displayKind, KvView::kShowsPage);
    EXPECT_TRUE(page().IsShown());
    EXPECT_EQ(view().GetWebControl(), nullptr) << "no web page has shown";
    const wxRect area = view().GetPageArea();
    Click(*view().GetButton(KvView::kHelp));
    ASSERT_NE(view().GetWebControl(), nullptr);
    MFC_Controls::HtmlCtrl& web = *view().GetWebControl();
    EXPECT_TRUE(web.IsShown());
    EXPECT_FALSE(page().IsShown());
    EXPECT_EQ(web.GetRect(), area);
    EXPECT_TRUE(
        PumpUntil([&] { return web.GetWebView()->GetCurrentURL().EndsWith(wxS("index.htm")); },
                  "the help page in the web control"))
        << web.GetWebView()->GetCurrentURL().utf8_string();
    Click(*view().GetButton(KvView::kBack));
    EXPECT_TRUE(page().IsShown());
    EXPECT_FALSE(web.IsShown());
}

TEST_F(StartAndZoom, TheWhitePagesStartOnTheirPdfCoverWholeOnThePage) {
    varolis::testing::StoreDefaultZoom(1);
    Start("WHP", "Residential");
    EXPECT_EQ(live().pageIndex, KvView::kBookCover);
    EXPECT_TRUE(page().IsShown());
    ASSERT_NE(page().GetPage(), nullptr) << "the cover's one page";
    EXPECT_NE(view().GetShownDocument(), view().GetSectionDocument());
    EXPECT_TRUE(view().GetPageBox()->GetValue().empty());
    EXPECT_LT(page().GetZoom(), 0.0) << "a cover shows whole";
    // The page after the cover takes the options' default zoom afresh.
    TurnFromTheCover();
    EXPECT_EQ(view().GetShownDocument(), view().GetSectionDocument());
    EXPECT_EQ(page().GetZoom(), KvView::kFitWidthZoom);
}

TEST_F(StartAndZoom, TheFirstPageTakesTheDefaultZoomTheProfileHolds) {
    struct Case {
        int level;
        const char* saved;
        double zoom;
    };
    // Level 2, the section's default, is the optimal zoom; 3 the zoom saved on exit, at most
    // the largest scale.
    for (const Case& c : {Case{0, "", KvView::kFitPageZoom}, Case{1, "", KvView::kFitWidthZoom},
                          Case{2, "", KvView::kOptimalZoom}, Case{3, "1.5", 1.5},
                          Case{3, "0", KvView::kFitWidthZoom}, Case{3, "9e9", KvView::kMaxScale},
                          Case{3, "nonsense", KvView::kFitWidthZoom}}) {
        Close();
        varolis::testing::StoreDefaultZoom(c.level);
        StoreDefault("ZOOM_SCALE", c.saved);
        Start("yel", "Yellow Pages");
        TurnFromTheCover();
        EXPECT_EQ(live().zoom, c.zoom) << c.level << " " << c.saved;
        if (c.zoom > 0) EXPECT_DOUBLE_EQ(page().GetScale(), c.zoom) << c.saved;
        if (c.zoom <= 0 && c.zoom != KvView::kOptimalZoom) EXPECT_EQ(page().GetZoom(), c.zoom);
    }
}

TEST_F(StartAndZoom, AZoomChosenIsSavedOnExitAndTheNextStartShowsIt) {
    varolis::testing::StoreDefaultZoom(3);
    StoreDefault("ZOOM_SCALE", "");
    Start("yel", "Yellow Pages");
    TurnFromTheCover();
    Click(*view().GetButton(KvView::kZoomIn));
    const double chosen = page().GetScale();
    ASSERT_GT(live().zoom, 0.0);
    Close();
    Start("yel", "Yellow Pages");
    TurnFromTheCover();
    EXPECT_NEAR(page().GetScale(), chosen, 1e-9);
}

TEST_F(StartAndZoom, TheOptionsDefaultZoomGivesTheNextPageShownAfterTheCover) {
    varolis::testing::StoreDefaultZoom(0);
    Start("yel", "Yellow Pages");
    ChangeOptions([](KvOptions& options) { varolis::testing::Choose(*options.GetZoomList(), 1); });
    TurnFromTheCover();
    EXPECT_EQ(live().zoom, KvView::kFitWidthZoom);
    EXPECT_EQ(page().GetZoom(), KvView::kFitWidthZoom);
}

TEST_F(StartAndZoom, TheMagnifierIsAsTallAsTheOptionsSizeAtTheStartAndAfterAChange) {
    StoreDefault("KVVIEW_STATE", "1");
    StoreDefault("KVVIEW_FONT_SIZE", "30");
    Start("yel", "Yellow Pages");
    TurnFromTheCover();
    MFC_Controls::KvViewCtrl& title = *view().GetTitleView();
    ASSERT_FALSE(ClickOnAWord().empty()) << "no click put the caret on a word";
    ASSERT_TRUE(title.IsShown()) << "the magnifier is always on";
    // The text is as tall as the box: the size and two pixels of frame.
    EXPECT_EQ(title.GetSize().GetHeight(), 32);
    EXPECT_EQ(view().GetPageArea().GetTop(), title.GetRect().GetBottom() + 1 + 10);
    ChangeOptions([](KvOptions& options) {
        wxSlider& slider = *options.GetSlider();
        slider.SetValue(4);
        wxCommandEvent moved(wxEVT_SLIDER, slider.GetId());
        moved.SetEventObject(&slider);
        moved.SetInt(4);
        slider.GetEventHandler()->ProcessEvent(moved);
    });
    EXPECT_EQ(title.GetSize().GetHeight(), 36);
    EXPECT_EQ(view().GetPageArea().GetTop(), title.GetRect().GetBottom() + 1 + 10);
}

bool Dark(const unsigned char* rgb) { return rgb[0] < 96 && rgb[1] < 96 && rgb[2] < 96; }
bool Light(const unsigned char* rgb) { return rgb[0] + rgb[1] + rgb[2] > 450; }

// The pixels dark in the one picture, and of them those light in the other: what the one
// draws in black where the other leaves the paper.
std::pair<std::size_t, std::size_t> CountDarkAndGone(const wxImage& drawn, const wxImage& other) {
    std::size_t dark = 0;
    std::size_t gone = 0;
    const unsigned char* a = drawn.GetData();
    const unsigned char* b = other.GetData();
    const std::size_t pixels = static_cast<std::size_t>(drawn.GetWidth()) * drawn.GetHeight();
    for (std::size_t i = 0; i < pixels; ++i, a += 3, b += 3) {
        if (!Dark(a)) continue;
        ++dark;
        if (Light(b)) ++gone;
    }
    return {dark, gone};
}

TEST_F(StartAndZoom, ASectionsDeviceFlagKeepsTheTypeOfItsPages) {
    // Two sections over the same file: the listings with the program's drawing, the quick
    // reference with its device flag 3, which rounds the drawing to whole pixels and keeps the
    // page's text and pictures.
    frame = varolis::testing::ShowSampleFrame(document, "yel", "Listings", wxSize(1024, 768));
    ASSERT_NE(frame, nullptr);
    TurnToAListingsPage();
    const wxImage listings = page_testing::Grab(page());
    Close();
    frame =
        varolis::testing::ShowSampleFrame(document, "yel", "Quick Reference", wxSize(1024, 768));
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(view().GetSection()->GetName(), "Quick Reference");
    TurnToAListingsPage();
    const wxImage shown = page_testing::Grab(page());
    ASSERT_EQ(shown.GetSize(), listings.GetSize());
    const auto [dark, gone] = CountDarkAndGone(listings, shown);
    ASSERT_GT(dark, 10000u) << "the listings page shows its type";
    EXPECT_LT(gone, dark / 100) << "the quick reference draws the page's type; it is in "
                                << varolis::testing::SaveForInspection(shown,
                                                                       "quick-reference-flags");
}

}  // namespace
