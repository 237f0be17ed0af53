// Each tab of the program's frame on the sample's yellow pages shows its own place when the user
// clicks it: Directories its help page, Tear Pages its own page with the banners gone from the
// strip, the View tab its page again; the logo shows the skin's picture on the first two and the
// book's cover on the View tab.
#include <wx/webview.h>

#include <filesystem>
#include <string>

#include "tests/ui/panes/PaneFixture.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/app/KvApp.h"
#include "ui/controls/HtmlCtrl.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/skin/BannerWnd.h"
#include "ui/controls/skin/CBannerCtrl.h"
#include "ui/controls/skin/SkinButtonCtrl.h"

namespace {

namespace fs = std::filesystem;
using panes_testing::PaneFixture;
using page_testing::PageFrame;

constexpr int kSkinLogo = 159;
// A point of the logo where the yellow pages' cover (a yellow card) differs from the skin's.
const wxPoint kLogoPoint(100, 10);

class TabPlaces : public PaneFixture {
protected:
    void SetUp() override { ShowSample("yel", "Yellow Pages"); }

    // The file the view's web control shows, once it has loaded one of that name.
    bool WebPageShows(const std::string& name) {
        return varolis::testing::PumpUntil(
            [&] {
                MFC_Controls::HtmlCtrl* web = view().GetWebControl();
                if (!web || !web->IsShownOnScreen() || web->GetWebView()->IsBusy()) return false;
                const std::string url = web->GetWebView()->GetCurrentURL().utf8_string();
                return fs::path(url).filename() == name;
            },
            ("the web page " + name).c_str());
    }
    bool BannersOnScreen() {
        MFC_Controls::CBannerCtrl* top = view().GetBannerStrip()->GetTopBanner();
        return top && top->IsShownOnScreen();
    }
    wxColour LogoPixel() {
        return varolis::testing::PixelAt(
            varolis::testing::GrabWindow(*view().GetButton(KvView::kLogo)), kLogoPoint.x,
            kLogoPoint.y);
    }
    static bool Near(const wxColour& a, const wxColour& b) {
        return std::abs(a.Red() - b.Red()) < 16 && std::abs(a.Green() - b.Green()) < 16 &&
               std::abs(a.Blue() - b.Blue()) < 16;
    }
};

TEST_F(TabPlaces, DirectoriesAndTearPagesShowTheirOwnPagesAndTheViewTabItsPageAgain) {
    const std::int32_t page = view().GetHistory().Live().pageIndex;
    ASSERT_GE(page, 0);
    ASSERT_TRUE(BannersOnScreen());
    const wxColour cover = LogoPixel();
    const wxImage skin = UiResources::LoadBitmap(kSkinLogo).ConvertToImage();
    const wxColour skinPixel = varolis::testing::PixelAt(skin, kLogoPoint.x, kLogoPoint.y);
    ASSERT_FALSE(Near(cover, skinPixel)) << "the cover and the skin's logo look alike there";

    ClickTab(ViewTabs::kDirectories);
    EXPECT_TRUE(WebPageShows("mapus.htm"));
    EXPECT_FALSE(view().GetPageControl()->IsShown());
    EXPECT_EQ(view().GetHistory().Live().displayKind, KvView::kShowsWebPage);
    EXPECT_TRUE(BannersOnScreen());
    EXPECT_TRUE(Near(LogoPixel(), skinPixel));

    ClickTab(ViewTabs::kTearPages);
    EXPECT_TRUE(WebPageShows("tearpage.htm"));
    EXPECT_FALSE(BannersOnScreen());
    // The strip keeps its about button and progress bar.
    EXPECT_TRUE(view().GetBannerStrip()->IsShownOnScreen());
    EXPECT_TRUE(Near(LogoPixel(), skinPixel));

    ClickTab(ViewTabs::kView);
    EXPECT_TRUE(varolis::testing::PumpUntil(
        [&] { return view().GetPageControl()->IsShownOnScreen(); }, "the page control"));
    EXPECT_FALSE(view().GetWebControl()->IsShown());
    EXPECT_EQ(view().GetHistory().Live().pageIndex, page);
    EXPECT_TRUE(BannersOnScreen());
    EXPECT_TRUE(Near(LogoPixel(), cover));

    // Back on Directories, the help page again.
    ClickTab(ViewTabs::kDirectories);
    EXPECT_TRUE(WebPageShows("mapus.htm"));
}

}  // namespace
