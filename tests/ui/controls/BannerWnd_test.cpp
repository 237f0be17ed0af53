/*
 * Checks how a strip holding banners, a button and a progress bar places its parts, loads the
 * banners' pictures and passes clicks on. The fixture shows a real frame whose panel becomes the
 * strip's parent, and writes the banner pictures into a scratch directory. A test creates the
 * strip on that panel, hands it banners and, where positions matter, calls LayoutBanners before it
 * reads rectangles. Steps that depend on a page load or a simulated click wait with PumpUntil,
 * because their effect arrives only through the event loop.
 */
#include "ui/controls/skin/BannerWnd.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <array>
#include <cstdlib>
#include <memory>

#include "book/sections/ImageBMP.h"
#include "book/sections/ImageGIF.h"
#include "book/sections/ImagePDF.h"
#include "indexes/Libraries.h"
#include "support/online/Factory.h"
#include "tests/testing/Peers.h"
#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/controls/TestSkin.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "ui/controls/RegisteredMessages.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/skin/CBannerCtrl.h"
#include "ui/controls/skin/CTextProgressCtrl.h"
#include "ui/controls/skin/SkinButtonCtrl.h"

namespace {

using MFC_Controls::BannerWnd;
using MFC_Controls::CBannerCtrl;
using varolis::testing::Pump;
using varolis::testing::PumpUntil;
using varolis::testing::Solid;

class BannerWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The 40 by 20 pixels return in the expected layout: the progress bar starts at x 40 and
        // the button row is 20 high.
        skin_.AddBitmap(427, Solid(40, 20, wxColour(200, 100, 0)));
        frame_ = new wxFrame(nullptr, wxID_ANY, wxS("banners"), wxPoint(0, 0), wxSize(400, 700));
        panel_ = new wxPanel(frame_, wxID_ANY, wxPoint(0, 0), wxSize(400, 700));
        // The strips are created with this same id and get no size from the tests. The width 252
        // behind the expected positions is this panel's; its top and height are not kept, since
        // the layout test ends with a strip 236 high at y 464.
        new wxPanel(panel_, 1035, wxPoint(0, 500), wxSize(252, 100));
        panel_->Bind(HTMLCTRL_MESSAGE_APP_JX,
                     [this](RegisteredMessageEvent& event) { apps_.push_back(event.text); });
        frame_->Show();
        Pump();
    }
    // Runs before the members are destroyed, so the windows go while the skin and the picture
    // files still exist.
    void TearDown() override { varolis::testing::CloseFrame(frame_); }
    // The name decides the file, so two calls with one name write the same path. The reload test
    // depends on that: it keeps one banner to ask for the same file and uses a new name to ask for
    // another.
    Kv::Banner MakeBanner(const std::string& name, int width, int height) {
        const std::filesystem::path file = files_ / (name + ".bmp");
        Solid(width, height, wxColour(0, 90, 160))
            .SaveFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_BMP);
        return Kv::Banner(name, std::make_shared<Kv::ImageBMP>(file.string(), name), "", 10, "g",
                          1);
    }
    // A GIF banner (made by ImageMagick) whose picture links to the link.
    Kv::Banner LinkedBanner(const std::string& name, const std::string& link) {
        // Needs ImageMagick's convert, so a test that calls this first declares the program with
        // VAROLIS_REQUIRE_PROGRAMS.
        const std::filesystem::path file = files_ / (name + ".gif");
        EXPECT_EQ(varolis::testing::RunProgram(
                      {"convert", "-size", "72x60", "xc:rgb(0,90,160)", file.string()}),
                  0);
        return Kv::Banner(name,
                          std::make_shared<Kv::ImageGIF>(file.string(), name, link,
                                                         std::array<std::uint8_t, 3>{153, 204, 255},
                                                         false),
                          link, 10, "g", 1);
    }
    // Allows each channel to be off by at most 15, as a picture shown by the web view need not
    // match exactly. Against the green 90, a 105 passes and a 106 does not.
    static bool Near(const wxColour& a, const wxColour& b) {
        return std::abs(a.Red() - b.Red()) < 16 && std::abs(a.Green() - b.Green()) < 16 &&
               std::abs(a.Blue() - b.Blue()) < 16;
    }
    std::vector<wxPoint> Places(const BannerWnd& strip) const {
        std::vector<wxPoint> places;
        for (const CBannerCtrl* banner : strip.GetBanners())
            places.push_back(banner->GetPosition());
        return places;
    }

    static inline const wxColour kBannerBlue{0, 90, 160};
    // The banners' pages are temporary files.
    v5r::Factory_for_Windows platform_;
    varolis::testing::TestSkin skin_;
    varolis::testing::ScratchDir files_;
    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    std::vector<std::string> apps_;
};

TEST_F(BannerWndTest, FourSmallBannersMakeARowOfThreeAndACentredFourth) {
    // The panel becomes the parent in Create, and the strip is destroyed with it when the frame
    // closes, so no test deletes it.
    auto* strip = new BannerWnd;
    ASSERT_TRUE(strip->Create(1035, panel_));
    strip->SetTopBanner(MakeBanner("top", 234, 60));
    std::vector<Kv::Banner> small;
    for (int i = 0; i < 4; ++i) small.push_back(MakeBanner("b" + std::to_string(i), 72, 60));
    strip->SetBanners(small);
    strip->LayoutBanners();
    // A control is one pixel larger each way than its picture, 235 by 61 for 234 by 60, but is
    // centred by the picture's width: (252 - 234) / 2 = 9.
    EXPECT_EQ(strip->GetTopBanner()->GetRect(), wxRect(9, 0, 235, 61));
    // Three pictures of 72 with gaps of 9 fill 234 pixels, so the row starts at 9 and steps by 81.
    // The fourth stands alone at (252 - 72) / 2 = 90, one row of 60 + 9 further down.
    EXPECT_EQ(Places(*strip), (std::vector<wxPoint>{{9, 69}, {90, 69}, {171, 69}, {90, 138}}));
    EXPECT_EQ(strip->GetBanners()[3]->GetId(), 1006);
    // Content: top 60 + 9, two rows of 60 + 9; then the button row and a gap.
    EXPECT_EQ(strip->GetButton()->GetPosition(), wxPoint(0, 207));
    // The bar fills the row beside the button up to a margin of 9: 252 - 40 - 9 = 203.
    EXPECT_EQ(strip->GetProgress()->GetRect(), wxRect(40, 207, 203, 20));
    EXPECT_EQ(strip->GetRect(), wxRect(0, 700 - (207 + 20 + 9), 252, 207 + 20 + 9));

    // An empty banner removes the top control altogether, and the next layout moves the rows up by
    // its 69 pixels.
    strip->SetTopBanner(Kv::Banner());
    EXPECT_EQ(strip->GetTopBanner(), nullptr);
    strip->LayoutBanners();
    EXPECT_EQ(Places(*strip), (std::vector<wxPoint>{{9, 0}, {90, 0}, {171, 0}, {90, 69}}));
}

TEST_F(BannerWndTest, TheSameFileAgainIsReloadedOnceLoadedAndAnotherOneNavigated) {
    auto* strip = new BannerWnd;
    ASSERT_TRUE(strip->Create(1035, panel_));
    const Kv::Banner first = MakeBanner("one", 72, 60);
    // No events are pumped between this call and the next SetBanners, which keeps the page in its
    // loading state for the second request.
    strip->SetBanners({first});
    CBannerCtrl* control = strip->GetBanners()[0];
    EXPECT_EQ(control->GetNavigations(), 1);
    // Asked for again while its page still loads: a reload then would load the web view's
    // empty start page, so the page is asked for again.
    strip->SetBanners({first});
    EXPECT_EQ(control->GetNavigations(), 2);
    EXPECT_EQ(control->GetReloads(), 0);
    ASSERT_TRUE(PumpUntil([&] { return !control->IsLoading(); }, "the banner's page loaded"));
    strip->SetBanners({first});
    EXPECT_EQ(control->GetNavigations(), 2);
    EXPECT_EQ(control->GetReloads(), 1);
    // Another file navigates the control that is already there. A control is reused by its place
    // in the list, so its counters run on from 2 to 3.
    strip->SetBanners({MakeBanner("two", 72, 60)});
    EXPECT_EQ(strip->GetBanners()[0], control);
    EXPECT_EQ(control->GetNavigations(), 3);
    strip->SetBanners({});
    EXPECT_TRUE(strip->GetBanners().empty());
}

TEST_F(BannerWndTest, OnANarrowScreenWithShrinkingOffTheBannersGoFromTheSecondLayoutOn) {
    auto* strip = new BannerWnd;
    ASSERT_TRUE(strip->Create(1035, panel_));
    strip->SetScreen(true, "off");
    strip->SetTopBanner(MakeBanner("top", 200, 50));
    strip->SetBanners({MakeBanner("a", 72, 60)});
    strip->LayoutBanners();
    EXPECT_TRUE(strip->GetTopBanner()->IsShown());
    // Centred in the strip: (252 - 200) / 2 = 26.
    EXPECT_EQ(strip->GetTopBanner()->GetRect(), wxRect(26, 0, 201, 51));
    // The first layout still shows the banners and only this second one hides them, so both calls
    // are needed.
    strip->LayoutBanners();
    EXPECT_FALSE(strip->GetTopBanner()->IsShown());
    EXPECT_FALSE(strip->GetBanners()[0]->IsShown());
}

TEST_F(BannerWndTest, TheButtonOpensTheAboutBoxAndAClickOnAnAppLinkGoesToTheParent) {
    VAROLIS_REQUIRE_PROGRAMS("convert");
    auto* strip = new BannerWnd;
    ASSERT_TRUE(strip->Create(1035, panel_));
    int abouts = 0;
    strip->SetAboutCommand([&abouts] { ++abouts; });
    strip->LayoutBanners();
    Pump();
    wxUIActionSimulator sim;
    MFC_Controls::SkinButtonCtrl* button = strip->GetButton();
    sim.MouseMove(button->ClientToScreen(wxPoint(10, 10)));
    Pump();
    sim.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return abouts == 1; }));

    // A banner whose link is an app link: a click on its picture hands the link to the parent.
    strip->SetBanners({LinkedBanner("a", "app:heading=Bakers")});
    strip->LayoutBanners();
    CBannerCtrl& banner = *strip->GetBanners()[0];
    ASSERT_EQ(banner.GetSize(), wxSize(73, 61));
    // The picture must be on the screen before the click, or there would be no link under the
    // mouse yet. The middle pixel of the 73 by 61 control is the sign that it has arrived.
    ASSERT_TRUE(PumpUntil(
        [&] {
            const wxImage shown = varolis::testing::GrabWindow(banner);
            return Near(varolis::testing::PixelAt(shown, 36, 30), kBannerBlue);
        },
        "the banner's picture"));
    sim.MouseMove(banner.ClientToScreen(wxPoint(36, 30)));
    Pump();
    sim.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return !apps_.empty(); }, "the banner's app link"));
    // The parent gets the text after "app:", without the prefix.
    EXPECT_EQ(apps_, std::vector<std::string>{"heading=Bakers"});
    strip->SetProgressPos(40);
    EXPECT_EQ(strip->GetProgressPos(), 40);
    EXPECT_TRUE(strip->GetProgress()->IsShown());
}

TEST_F(BannerWndTest, APdfBannerIsDrawnByTheControlItself) {
    Kv::StartedLibraries libraries;
    const std::filesystem::path pdf = files_ / "banner.pdf";
    const std::string script = "import cairo; s = cairo.PDFSurface('" + pdf.string() +
                               "', 72, 60); c = cairo.Context(s); c.set_source_rgb(0.8, 0.1, 0.1);"
                               " c.paint(); s.finish()";
    // The script uses single quotes inside, because the shell command wraps it in double quotes.
    // The page is 72 by 60 points, which gives the same 73 by 61 control as a bitmap of 72 by 60
    // pixels.
    ASSERT_EQ(std::system(("/usr/bin/python3 -c \"" + script + "\"").c_str()), 0);
    auto* strip = new BannerWnd;
    ASSERT_TRUE(strip->Create(1035, panel_));
    strip->SetBanners(
        {Kv::Banner("pdf", std::make_shared<Kv::ImagePDF>(pdf.string(), "pdf"), "", 10, "g", 1)});
    strip->LayoutBanners();
    CBannerCtrl* banner = strip->GetBanners()[0];
    ASSERT_TRUE(banner->GetPdfPicture().IsOk());
    EXPECT_FALSE(banner->GetWebView()->IsShown());
    EXPECT_EQ(banner->GetSize(), wxSize(73, 61));
    const wxImage shown = varolis::testing::Shown(*banner);
    const wxColour middle = varolis::testing::PixelAt(shown, 36, 30);
    // The fill of 0.8, 0.1, 0.1 is about 204, 25, 25 on the scale to 255; the tolerance of 12
    // leaves room for rendering.
    EXPECT_NEAR(middle.Red(), 204, 12);
    EXPECT_NEAR(middle.Green(), 25, 12);
    EXPECT_NEAR(middle.Blue(), 25, 12);
    // A new image object for the same path still counts as a reload, so the file decides and not
    // the object.
    strip->SetBanners(
        {Kv::Banner("pdf", std::make_shared<Kv::ImagePDF>(pdf.string(), "pdf"), "", 10, "g", 1)});
    EXPECT_EQ(banner->GetReloads(), 1);
}

TEST_F(BannerWndTest, WithTheProgressSwitchedOffTheBarStaysHidden) {
    // Set before Create, since the bar's state is read straight after it, without a layout.
    skin_.AddString(349, "no");
    auto* strip = new BannerWnd;
    ASSERT_TRUE(strip->Create(1035, panel_));
    EXPECT_FALSE(strip->GetProgress()->IsShown());
}

}  // namespace
