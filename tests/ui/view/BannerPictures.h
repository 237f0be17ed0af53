#pragma once
// Waiting for the banner strip's pictures: the rotation hands the strip its banners at the
// first tick of the view's timer, and their web views draw them some time later.

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "tests/ui/page/PageFixture.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "ui/controls/skin/BannerWnd.h"
#include "ui/controls/skin/CBannerCtrl.h"
#include "ui/view/KvView.h"

namespace view_testing {

// Colours of the sample's banner pictures.
inline const wxColour kNavy(15, 63, 125);
inline const wxColour kYellow(243, 233, 60);

inline bool Near(const wxColour& a, const wxColour& b) {
    return std::abs(a.Red() - b.Red()) < 24 && std::abs(a.Green() - b.Green()) < 24 &&
           std::abs(a.Blue() - b.Blue()) < 24;
}

// Lets the window run until the condition holds or the window tests' deadline passed.
inline bool RunUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + varolis::testing::kWindowWait;
    while (std::chrono::steady_clock::now() < end) {
        page_testing::PageFrame::Settle();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

inline wxColour ScreenPixel(wxWindow& window, const wxPoint& at) {
    return varolis::testing::PixelAt(varolis::testing::GrabWindow(window), at.x, at.y);
}

// The sample's yellow pages on screen: a global banner (navy or yellow at the top of its
// middle) and the logo (its yellow ring) drawn in the strip.
inline bool YellowPagesBannersShown(KvView& view) {
    MFC_Controls::BannerWnd& strip = *view.GetBannerStrip();
    return RunUntil([&] {
        if (!strip.GetTopBanner() || strip.GetBanners().size() != 1) return false;
        MFC_Controls::CBannerCtrl& banner = *strip.GetTopBanner();
        const wxColour top = ScreenPixel(banner, wxPoint(banner.GetSize().GetWidth() / 2, 2));
        return (Near(top, kNavy) || Near(top, kYellow)) &&
               Near(ScreenPixel(*strip.GetBanners()[0], wxPoint(26, 4)), kYellow);
    });
}

}  // namespace view_testing
