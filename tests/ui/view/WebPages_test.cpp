// Web pages in the main view's page area, driven with the mouse and the keyboard on the sample
// catalogue: a section whose cover is a picture, chosen in the View tab's section list, shows
// the picture in the web control (with single pages and with facing pages); a web page left
// with back comes again with forward, and a page left for a web page comes again with back.
#include <gtest/gtest.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvDoc.h"
#include "ui/app/KvFrame.h"
#include "ui/controls/HtmlCtrl.h"
#include "ui/controls/lists/KvCascadeCB.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/tabs/TabCtrl.h"
#include "ui/tabs/view/TabPageForView.h"
#include "ui/view/KvView.h"

namespace {

namespace fs = std::filesystem;
using page_testing::PageFrame;

// The quick reference's cover: 8 by 4 pixels, grey steps from black to white and one red pixel.
const fs::path kSectionCover =
    fs::path(VAROLIS_SAMPLE_DIR) / "books" / "yel26" / "banners" / "section.bmp";
// The background the cover pages are drawn on.
const wxColour kCoverBackground(0x99, 0xCC, 0xFF);

// Whether the picture stands, pixel for pixel, somewhere in the screen picture.
bool Contains(const wxImage& screen, const wxImage& picture) {
    for (int y = 0; y + picture.GetHeight() <= screen.GetHeight(); ++y) {
        for (int x = 0; x + picture.GetWidth() <= screen.GetWidth(); ++x) {
            bool same = true;
            for (int py = 0; same && py < picture.GetHeight(); ++py) {
                for (int px = 0; same && px < picture.GetWidth(); ++px) {
                    same = varolis::testing::PixelAt(screen, x + px, y + py) ==
                           varolis::testing::PixelAt(picture, px, py);
                }
            }
            if (same) return true;
        }
    }
    return false;
}

// The share of the picture's pixels that have the colour.
double ShareOf(const wxImage& picture, const wxColour& colour) {
    long count = 0;
    for (int y = 0; y < picture.GetHeight(); ++y) {
        for (int x = 0; x < picture.GetWidth(); ++x) {
            if (varolis::testing::PixelAt(picture, x, y) == colour) ++count;
        }
    }
    return static_cast<double>(count) /
           (static_cast<double>(picture.GetWidth()) * picture.GetHeight());
}

class WebPages : public varolis::testing::YellowPagesFrame {
protected:
    WebPages() : YellowPagesFrame(wxDefaultSize) {}

    void SetUp() override {
        YellowPagesFrame::SetUp();
        ASSERT_NE(view().GetTabs(), nullptr);
    }
    Kv::KvStateItem& live() { return view().GetHistory().Live(); }
    MFC_Controls::KvCascadeCB& combo() {
        auto& strip = dynamic_cast<MFC_Controls::TabCtrl&>(view().GetTabs()->GetStrip());
        auto& tab = dynamic_cast<Tabs::View::TabPageForView&>(
            *strip.GetPage(view().GetTabs()->IndexOf(ViewTabs::kView)));
        return *tab.GetSectionCombo();
    }
    void Key(int key) {
        mouse.Char(key);
        PageFrame::Settle();
    }
    // Opens the section list with a click and takes the section whose name begins with the
    // letter.
    void ChooseByLetter(int letter) {
        Click(combo());
        ASSERT_TRUE(combo().GetDroppedState());
        Key(letter);
        Key(WXK_RETURN);
        ASSERT_FALSE(combo().GetDroppedState());
    }
    // Lets the window run until the web control is done loading and shows the page's
    // background over most of its area.
    void WaitForWebPage(const wxColour& background) {
        MFC_Controls::HtmlCtrl& web = *view().GetWebControl();
        ASSERT_TRUE(varolis::testing::PumpUntil([&] { return !web.GetWebView()->IsBusy(); },
                                                "the web page to load"));
        // The page is drawn by WebKit's own process, which a busy machine may keep waiting.
        if (!varolis::testing::PumpUntil(
                [&] {
                    return ShareOf(varolis::testing::GrabScreen(web.GetScreenRect()), background) >
                           0.9;
                },
                "the web page's background on the screen", std::chrono::seconds(120))) {
            ADD_FAILURE() << "the screen shows "
                          << varolis::testing::SaveForInspection(
                                 varolis::testing::GrabScreen(web.GetScreenRect()),
                                 "web-page-awaited");
        }
    }
    wxImage WebArea() { return varolis::testing::GrabWindow(*view().GetWebControl()); }
    // Checks that the page area shows the quick reference's cover picture on its background.
    void ExpectSectionCoverShown(const std::string& name) {
        EXPECT_EQ(live().pageIndex, KvView::kSectionCover);
        EXPECT_EQ(live().displayKind, KvView::kShowsWebPage);
        ASSERT_TRUE(view().GetWebControl()->IsShownOnScreen());
        EXPECT_FALSE(view().GetPageControl()->IsShownOnScreen());
        const wxImage cover(wxString::FromUTF8(kSectionCover.string()), wxBITMAP_TYPE_BMP);
        ASSERT_TRUE(cover.IsOk());
        // WebKit's own process draws the picture after the page's background; a busy machine
        // may keep it waiting.
        wxImage shown;
        const bool drawn = varolis::testing::PumpUntil(
            [&] {
                shown = WebArea();
                return ShareOf(shown, kCoverBackground) > 0.9 && Contains(shown, cover);
            },
            "the cover picture on its background", std::chrono::seconds(120));
        if (!drawn) varolis::testing::SaveForInspection(shown, name);
    }
};

TEST_F(WebPages, ASectionWhosePictureCoverIsChosenInTheSectionListShowsThatPicture) {
    ChooseByLetter('q');
    WaitForWebPage(kCoverBackground);
    ExpectSectionCoverShown("quick-reference-cover");
}

TEST_F(WebPages, ThePictureCoverShowsAlsoWhenFacingPagesWereOn) {
    Click(*view().GetButton(KvView::kFacing));
    ASSERT_EQ(live().facingPages, 1);
    ChooseByLetter('q');
    WaitForWebPage(kCoverBackground);
    ExpectSectionCoverShown("quick-reference-cover-facing");
}

// A help page of the test's own beside the program (the test program's folder), green all over;
// removed when the test ends.
class HelpPage {
public:
    HelpPage() : folder_(fs::path(KvApp::Get().GetProgramFolder()) / "help") {
        created_ = !fs::exists(folder_);
        fs::create_directories(folder_);
        std::ofstream(folder_ / "index.htm") << "<html><body bgcolor=\"#336633\"></body></html>\n";
    }
    ~HelpPage() {
        std::error_code ignored;
        fs::remove(folder_ / "index.htm", ignored);
        if (created_) fs::remove(folder_, ignored);
    }

private:
    fs::path folder_;
    bool created_ = false;
};
const wxColour kHelpGreen(0x33, 0x66, 0x33);

// The help page, opened with the help button over a book page: back shows the page again,
// forward the help page again, each as it looked.
TEST_F(WebPages, BackAndForwardBringBackTheWebPageAndThePageItCameFrom) {
    const HelpPage helpPage;
    Click(*view().GetButton(KvView::kNextPage));
    ASSERT_EQ(live().pageIndex, 1);
    const wxImage page = varolis::testing::GrabWindow(*view().GetPageControl());
    Click(*view().GetButton(KvView::kHelp));
    WaitForWebPage(kHelpGreen);
    ASSERT_EQ(live().displayKind, KvView::kShowsWebPage);
    const std::string help = live().text;
    ASSERT_FALSE(help.empty());
    const wxImage helpShown = WebArea();
    ASSERT_TRUE(view().GetWebControl()->IsShownOnScreen());
    ASSERT_GT(ShareOf(helpShown, kHelpGreen), 0.9) << "the help page did not show";

    Click(*view().GetButton(KvView::kBack));
    varolis::testing::PumpUntil([&] { return view().GetPageControl()->IsShownOnScreen(); },
                                "the page shown again");
    EXPECT_EQ(live().displayKind, KvView::kShowsPage);
    EXPECT_EQ(live().pageIndex, 1);
    EXPECT_FALSE(view().GetWebControl()->IsShownOnScreen());
    ASSERT_TRUE(view().GetPageControl()->IsShownOnScreen());
    const auto back = varolis::testing::ComparePictures(
        varolis::testing::GrabWindow(*view().GetPageControl()), page);
    EXPECT_TRUE(back.sameSize && back.differingFraction < 0.01) << "the page did not come back";

    Click(*view().GetButton(KvView::kForward));
    WaitForWebPage(kHelpGreen);
    EXPECT_EQ(live().displayKind, KvView::kShowsWebPage);
    EXPECT_EQ(live().text, help);
    EXPECT_FALSE(view().GetPageControl()->IsShownOnScreen());
    ASSERT_TRUE(view().GetWebControl()->IsShownOnScreen())
        << "forward did not bring the help page back";
    const wxImage forward = WebArea();
    varolis::testing::SaveForInspection(forward, "forward-to-help");
    EXPECT_GT(ShareOf(forward, kHelpGreen), 0.9) << "the help page did not come back";
    const auto again = varolis::testing::ComparePictures(forward, helpShown);
    EXPECT_TRUE(again.sameSize && again.differingFraction < 0.01)
        << "the help page did not come back";
}

}  // namespace
