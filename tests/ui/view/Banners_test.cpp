// The banner strip under the tab strip fed by the banner rotation, the border lines of the page
// frame, the download progress in the strip's bar, the book's cover on the logo button, and a
// banner's link tested before the user's browser gets it, on the sample catalogue.
#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "book/Archive.h"
#include "book/Book.h"
#include "platform/shell/OpenLink.h"
#include "tests/testing/NginxServer.h"
#include "tests/testing/Process.h"
#include "tests/ui/app/CopiedSample.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "tests/ui/testing/WindowWaits.h"
#include "tests/ui/view/BannerPictures.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvDoc.h"
#include "ui/app/KvFrame.h"
#include "ui/controls/skin/BannerWnd.h"
#include "ui/controls/skin/CBannerCtrl.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/view/KvView.h"

namespace {

using page_testing::PageFrame;
using varolis::testing::GrabWindow;
using varolis::testing::PixelAt;

using view_testing::Near;
using view_testing::RunUntil;
using view_testing::ScreenPixel;

// Colours of the sample's banners, of the yellow pages' front page (their cover picture) and of
// the frame.
const wxColour kNavy = view_testing::kNavy;
const wxColour kYellow = view_testing::kYellow;
const wxColour kCoverYellow(255, 217, 26);
const wxColour kCoverRed(217, 51, 26);
const wxColour kLightFrame(100, 145, 204);
const wxColour kDarkFrame(13, 31, 55);

class Banners : public varolis::testing::YellowPagesFrame {
protected:
    MFC_Controls::BannerWnd& strip() { return *view().GetBannerStrip(); }
    std::int32_t BookByCode(const std::string& code) {
        Kv::Archive& catalogue = *view().GetCurrentCatalogue();
        for (std::size_t i = 0; i < catalogue.GetBookCount(); ++i) {
            if (catalogue.GetBook(i)->GetCode() == code) return static_cast<std::int32_t>(i);
        }
        return -1;
    }
};

TEST_F(Banners, TheStripShowsAGlobalBannerOfTheKeptListAndTheLogoAtTheBottomLeft) {
    ASSERT_TRUE(RunUntil([&] { return strip().GetTopBanner() && !strip().GetBanners().empty(); }))
        << "no banner reached the strip";
    EXPECT_TRUE(view().GetBanners().GetTimer().IsRunning());
    // The book's global banners replaced its older banner blocks.
    const std::string top = strip().GetTopBanner()->GetBanner().GetName();
    EXPECT_TRUE(top == "Harbour" || top == "Ferry") << top;
    ASSERT_EQ(strip().GetBanners().size(), 1u);
    EXPECT_TRUE(strip().GetBanners()[0]->GetBanner().GetImage()->IsLogo());
    // The strip stands at the bottom of the view, under the tab strip, and holds no blank
    // button: the skin has no about-button picture.
    const wxRect rect = strip().GetRect();
    EXPECT_EQ(rect.GetBottom() + 1, view().GetClientSize().GetHeight());
    EXPECT_EQ(rect.GetWidth(), MFC_Controls::BannerWnd::kWidth);
    EXPECT_EQ(view().GetTabs()->GetStrip().GetRect().GetBottom() + 1, rect.GetTop());
    EXPECT_FALSE(strip().GetButton()->IsShown());
    // The pictures show: the logo's yellow ring, and the banner's navy or yellow top rows.
    EXPECT_TRUE(view_testing::YellowPagesBannersShown(view())) << "the pictures do not show";
}

// The program on a screen narrower than 1024 pixels.
class NarrowScreenBanners : public Banners {
protected:
    void SetUp() override {
        KvApp& app = KvApp::Get();
        width_ = app.GetScreenWidth();
        height_ = app.GetScreenHeight();
        app.SetScreenSize(1000, 700);
        Banners::SetUp();
    }
    void TearDown() override {
        Banners::TearDown();
        KvApp::Get().SetScreenSize(width_, height_);
    }

private:
    int width_ = 0;
    int height_ = 0;
};

TEST_F(NarrowScreenBanners, TheTopBannerStandsInTheMiddleOfTheStrip) {
    ASSERT_TRUE(RunUntil([&] { return strip().GetTopBanner() != nullptr; }))
        << "no banner reached the strip";
    varolis::testing::SettleBanners(view());
    const wxRect top = strip().GetTopBanner()->GetRect();
    const int width = top.GetWidth() - 1;
    EXPECT_EQ(top.GetLeft(), (MFC_Controls::BannerWnd::kWidth - width) / 2);
}

TEST_F(Banners, ABookWithoutLogosEmptiesTheLowerRowAndShowsItsOwnBanners) {
    ASSERT_TRUE(RunUntil([&] { return !strip().GetBanners().empty(); }));
    const std::int32_t white = BookByCode("WHP");
    ASSERT_GE(white, 0);
    Kv::Book& book = *view().GetCurrentCatalogue()->GetBook(static_cast<std::size_t>(white));
    ASSERT_TRUE(view().OpenBookSection(nullptr, white, book.GetSection(0)->GetName(), 0));
    ASSERT_TRUE(RunUntil([&] {
        return strip().GetBanners().empty() && strip().GetTopBanner() &&
               strip().GetTopBanner()->GetBanner().GetName() != "Harbour" &&
               strip().GetTopBanner()->GetBanner().GetName() != "Ferry";
    })) << "the white pages' banners did not replace the yellow pages' ones";
}

TEST_F(Banners, TheBorderLinesFrameThePageAreaBesideTheTabStrip) {
    const wxRect frameRect = view().FindWindow(1025)->GetRect();
    const wxRect top = view().FindWindow(KvView::kTopBorder)->GetRect();
    const wxRect tab = view().FindWindow(KvView::kTabBorder)->GetRect();
    const wxRect left = view().FindWindow(KvView::kLeftBorder)->GetRect();
    EXPECT_EQ(top, wxRect(frameRect.GetLeft(), frameRect.GetTop() - 1, frameRect.GetWidth(), 1));
    EXPECT_EQ(tab, wxRect(frameRect.GetLeft() - 1, frameRect.GetTop() - 1, 1, 31));
    EXPECT_EQ(left.GetTopLeft(), wxPoint(frameRect.GetLeft() - 1, frameRect.GetTop() + 30));
    EXPECT_EQ(left.GetBottom(), frameRect.GetBottom());
    EXPECT_TRUE(view().FindWindow(KvView::kTabBorder)->IsShown());
    const wxImage shown = GrabWindow(view());
    EXPECT_TRUE(Near(PixelAt(shown, top.GetLeft() + 400, top.GetTop()), kDarkFrame));
    EXPECT_TRUE(Near(PixelAt(shown, left.GetLeft(), left.GetTop() + 100), kLightFrame));
}

TEST_F(Banners, DownloadProgressMovesTheBarOnlyForLargeByteCounts) {
    struct Case {
        int code;
        int done;
        int total;
        int expected;
    };
    const Case cases[] = {
        {14, 15000, 30000, 50},  {14, 5000, 20000, 0},    {13, 15000, 30000, 0},
        {14, 30000, 30000, 100}, {14, 45000, 30000, 100}, {14, -1, 30000, 100},
        {14, 0, 30000, 0},
    };
    for (const Case& c : cases) {
        strip().SetProgressPos(0);
        view().GetDownloadProgress().Show(c.code, c.done, c.total);
        EXPECT_EQ(strip().GetProgressPos(), c.expected)
            << c.code << " " << c.done << "/" << c.total;
    }
    // From another thread the progress arrives on the window thread.
    strip().SetProgressPos(0);
    std::thread([] { ViewDownloadProgress::Callback(14, 25000, 100000); }).join();
    PageFrame::Settle();
    EXPECT_EQ(strip().GetProgressPos(), 25);
    // A full bar is emptied by the next banner update; the search's progress stops at 100.
    view().GetListings().SetSearchProgress(150);
    EXPECT_EQ(strip().GetProgressPos(), 100);
    view().GetBanners().UpdateStrip();
    EXPECT_EQ(strip().GetProgressPos(), 0);
}

TEST_F(Banners, TheLogoButtonShowsTheBooksCoverFittedIntoTheSkinsLogo) {
    MFC_Controls::SkinButtonCtrl& logo = *view().GetButton(KvView::kLogo);
    // The yellow pages' cover, their front page, upright in the middle of the logo: yellow above
    // its dark title band, the red disc below right of the middle (above its white words).
    EXPECT_EQ(logo.GetSize(), wxSize(236, 57));
    EXPECT_TRUE(Near(ScreenPixel(logo, wxPoint(118, 2)), kCoverYellow));
    EXPECT_TRUE(Near(ScreenPixel(logo, wxPoint(122, 28)), kCoverRed))
        << varolis::testing::SaveForInspection(varolis::testing::GrabWindow(logo), "logo-cover");
    EXPECT_TRUE(Near(ScreenPixel(logo, wxPoint(5, 28)), kNavy)) << "the sides show the background";
    // The book has no cover link and the program's publisher link is "NONE": no link.
    EXPECT_TRUE(view().GetToolbar().GetLogoLink().empty());
    // The white pages' cover is a PDF page: drawn upright in the middle of the logo.
    const std::int32_t white = BookByCode("WHP");
    ASSERT_GE(white, 0);
    Kv::Book& book = *view().GetCurrentCatalogue()->GetBook(static_cast<std::size_t>(white));
    ASSERT_TRUE(view().OpenBookSection(nullptr, white, book.GetSection(0)->GetName(), 0));
    PageFrame::Settle();
    EXPECT_EQ(logo.GetSize(), wxSize(236, 57));
    EXPECT_FALSE(Near(ScreenPixel(logo, wxPoint(100, 10)), kYellow));
    EXPECT_TRUE(Near(ScreenPixel(logo, wxPoint(5, 28)), kNavy)) << "the sides show the background";
}

// The addresses the program hands to the user's browser while it lives, caught so nothing opens.
class CaughtLaunches {
public:
    CaughtLaunches() {
        platform::shell::SetLauncher([this](const std::vector<std::string>& arguments) {
            if (arguments.size() == 2) addresses.push_back(arguments[1]);
            return true;
        });
    }
    ~CaughtLaunches() { platform::shell::SetLauncher({}); }
    CaughtLaunches(const CaughtLaunches&) = delete;
    CaughtLaunches& operator=(const CaughtLaunches&) = delete;

    std::vector<std::string> addresses;
};

// The yellow pages of a copy of the sample whose catalogue sends its outside links through a
// redirector at another address than the sample's.
class BannersThroughARedirector : public varolis::testing::CopiedSampleTest {
protected:
    void OpenWithRedirector(const std::string& redirector) {
        const std::filesystem::path catalogue = Books() / "_bksinst.kva";
        std::string text = varolis::testing::ScratchDir::Read(catalogue);
        const std::string sample = "http://127.0.0.1/redirect?";
        const std::size_t at = text.find(sample);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, sample.size(), redirector);
        std::ofstream(catalogue, std::ios::binary | std::ios::trunc) << text;
        ASSERT_TRUE(OpenCopy("yel", "Yellow Pages"));
        ASSERT_TRUE(view_testing::YellowPagesBannersShown(view()));
    }
    MFC_Controls::CBannerCtrl& TopBanner() { return *view().GetBannerStrip()->GetTopBanner(); }
    // Clicks the middle of the top banner, whose page opens its link in a new window.
    void ClickTopBanner() {
        const wxRect shown = TopBanner().GetScreenRect();
        mouse.MouseMove(shown.GetPosition() + wxPoint(shown.width / 2, shown.height / 2));
        PageFrame::Settle();
        mouse.MouseClick();
    }
    // The banner still shows its picture: nothing was opened inside it.
    bool BannerStillShown() {
        MFC_Controls::CBannerCtrl& banner = TopBanner();
        const wxColour top = ScreenPixel(banner, wxPoint(banner.GetSize().GetWidth() / 2, 2));
        return Near(top, kNavy) || Near(top, kYellow);
    }
};

// The redirector's address answers: it is asked first, then the user's browser gets it.
TEST_F(BannersThroughARedirector, AClickOnTheTopBannerOpensItsLinkInTheUsersBrowser) {
    const varolis::testing::NginxServer redirector;
    OpenWithRedirector(redirector.Url("redirect?"));
    const CaughtLaunches launches;
    std::string link = TopBanner().GetBanner().GetLink();
    ASSERT_FALSE(link.empty());
    ClickTopBanner();
    ASSERT_TRUE(varolis::testing::PumpUntil([&] { return !launches.addresses.empty(); },
                                            "the banner's link to reach the browser"));
    PageFrame::Settle();
    ASSERT_EQ(launches.addresses.size(), 1u);
    // The catalogue's redirector takes the link, its '&' written as '^'.
    std::replace(link.begin(), link.end(), '&', '^');
    EXPECT_EQ(launches.addresses[0].rfind(redirector.Url("redirect?"), 0), 0u)
        << launches.addresses[0];
    EXPECT_NE(launches.addresses[0].find("url=" + link + "&"), std::string::npos)
        << launches.addresses[0];
    const auto requests = redirector.Requests();
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const auto& request) {
        return request.method == "HEAD";
    })) << "the address was not tested before the browser got it";
    EXPECT_TRUE(BannerStillShown());
}

// Nothing answers at the redirector's address: the user is told a connection is needed, and no
// browser starts.
TEST_F(BannersThroughARedirector, AClickOnTheTopBannerWithoutAnAnswerSaysAConnectionIsNeeded) {
    OpenWithRedirector("http://127.0.0.1:" + std::to_string(varolis::testing::FreePort()) +
                       "/redirect?");
    const CaughtLaunches launches;
    std::string told;
    varolis::testing::ModalAnswers::Instance().ExpectAnswered(wxID_OK, [&told](wxDialog& dialog) {
        if (auto* box = dynamic_cast<wxMessageDialog*>(&dialog))
            told = box->GetMessage().utf8_string();
    });
    ClickTopBanner();
    ASSERT_TRUE(varolis::testing::PumpUntil(
        [&] { return varolis::testing::ModalAnswers::Instance().Pending() == 0; },
        "the message that a connection is needed"));
    PageFrame::Settle();
    EXPECT_EQ(told.rfind("This operation requires a connection to the Internet.", 0), 0u) << told;
    EXPECT_TRUE(launches.addresses.empty()) << launches.addresses.front();
    EXPECT_TRUE(BannerStillShown());
}

}  // namespace
