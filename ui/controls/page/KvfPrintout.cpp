#include "ui/controls/page/KvfPrintout.h"

#include <algorithm>
#include <cmath>

#include "book/sections/kvf/KvPage.h"
#include "platform/gdi/Brush.h"
#include "platform/gdi/DeviceContext.h"

namespace MFC_Controls {

namespace {

constexpr std::int32_t kFullSize = 100;
// The frame is 1/75 inch wide.
constexpr std::int32_t kFrameDivisor = 75;

// Fills the band of width m around the rectangle in black, leaving the rectangle itself.
void FillFrame(gdi::DeviceContext& dc, const gdi::RectL& inner, std::int32_t m) {
    const gdi::Brush black{0};
    const gdi::RectL outer{inner.left - m, inner.top - m, inner.right + m, inner.bottom + m};
    dc.FillRect({outer.left, outer.top, outer.right, inner.top}, black);
    dc.FillRect({outer.left, inner.bottom, outer.right, outer.bottom}, black);
    dc.FillRect({outer.left, inner.top, inner.left, inner.bottom}, black);
    dc.FillRect({inner.right, inner.top, outer.right, inner.bottom}, black);
}

}  // namespace

KvfPrintout::KvfPrintout(KVF::KvPage& page) : SheetPrintout(wxS("Page ???")), page_(page) {}

bool KvfPrintout::PrintSheet(gdi::DeviceContext& dc, std::int32_t dotsPerInch, std::int32_t width,
                             std::int32_t height) {
    const v5r::Rect box = page_.GetPageRect();
    // A page without a box has nothing to scale onto the sheet: it is not printed.
    if (!(box.width > 0) || !(box.height > 0)) return false;
    const std::int32_t m = dotsPerInch / kFrameDivisor;
    const double aw = width - 2 * m;
    const double ah = height - 2 * m;
    const float s =
        std::min(static_cast<float>(aw / box.width), static_cast<float>(ah / box.height));
    const double ox = (aw - s * box.width) / 2;
    const double oy = (ah - s * box.height) / 2;
    const std::int32_t saved = dc.SaveDC();
    FillFrame(dc,
              {static_cast<std::int32_t>(ox + m), static_cast<std::int32_t>(oy + m),
               static_cast<std::int32_t>(s * box.width + ox),
               static_cast<std::int32_t>(s * box.height + oy)},
              m);
    dc.RestoreDC(saved);
    // The page's units onto the sheet at one scale for both directions, the smaller of the two.
    const double k = std::min(width / box.width, height / box.height);
    dc.SetMapMode(gdi::kMmAnisotropic);
    dc.SetWindowExtEx(static_cast<std::int32_t>(box.width), static_cast<std::int32_t>(box.height));
    dc.SetViewportExtEx(static_cast<std::int32_t>(std::lround(k * box.width)),
                        static_cast<std::int32_t>(std::lround(k * box.height)));
    const gdi::PointL origin = page_.GetDrawOffset();
    const std::int32_t zoom = page_.GetZoom();
    page_.SetDrawOffset(static_cast<std::int32_t>(ox / s), static_cast<std::int32_t>(oy / s));
    page_.Prepare(kFullSize);
    struct GiveBack {
        KVF::KvPage& page;
        std::int32_t zoom;
        gdi::PointL origin;
        ~GiveBack() {
            page.Prepare(zoom);
            page.SetDrawOffset(origin.x, origin.y);
        }
    } giveBack{page_, zoom, origin};
    const std::int32_t drawing = dc.SaveDC();
    page_.Draw(dc);
    dc.RestoreDC(drawing);
    return true;
}

}  // namespace MFC_Controls
