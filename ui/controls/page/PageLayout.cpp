/*
 * Works out the page's geometry from plain numbers and keeps nothing between calls. Compute insets
 * the client area by the frame, picks a scale for the zoom setting, takes scroll-bar widths off
 * the view, and centres an image smaller than the view. The bars come last because their page
 * sizes are read from the view as all these steps have left it.
 */
#include "ui/controls/page/PageLayout.h"

#include <algorithm>
#include <cmath>

namespace MFC_Controls {

namespace {

// Rounds half up, which holds for the non-negative lengths passed here: 10.5 gives 11.
std::int32_t Pixels(double length) { return static_cast<std::int32_t>(length + 0.5); }

// a / b, or 0 for a b of no size.
double Ratio(double a, double b) { return b > 0 ? a / b : 0; }

double AtLeastMin(double scale) { return std::max(scale, PageLayout::kMinScale); }

// The bar keeps its thumb at the same share of the page when the length changes.
PageBar Bar(bool shown, std::int32_t length, std::int32_t page, const PageBar& old) {
    PageBar bar;
    if (!shown) return bar;
    bar.shown = true;
    bar.range = length;
    bar.page = page;
    // Position 300 in a range of 1000 becomes 600 when the length grows to 2000. A bar that was
    // hidden has range 0 and so starts at 0.
    bar.position = old.range > 0 ? static_cast<std::int32_t>(static_cast<double>(old.position) /
                                                             old.range * length)
                                 : 0;
    // The inner max keeps the upper bound from falling below 0, which std::clamp requires.
    bar.position = std::clamp(bar.position, 0, std::max(0, length - page));
    return bar;
}

}  // namespace

PageLayout PageLayout::Compute(std::int32_t cx, std::int32_t cy, std::int32_t frame,
                               std::int32_t bar, double zoom, double pageWidth,
                               double pageHeight, const PageBar& oldVertical,
                               const PageBar& oldHorizontal) {
    PageLayout layout;
    layout.pageRect = {0, 0, cx, cy};
    layout.viewArea = {frame, frame, cx - frame, cy - frame};
    // The negated tests also catch NaN. The caller then gets hidden bars, scale 1 and hasPage
    // false.
    if (!(pageWidth > 0) || !(pageHeight > 0)) return layout;
    layout.hasPage = true;
    PageBox& view = layout.viewArea;
    const auto fit = [&] {
        return std::min(Ratio(view.Width(), pageWidth), Ratio(view.Height(), pageHeight));
    };
    double scale = 0;
    if (zoom < 0) {
        scale = AtLeastMin(fit());
    } else if (zoom > 0) {
        scale = zoom;
        if (Pixels(pageHeight * scale) > view.Height()) view.right -= bar;
        // Measures the width left beside a vertical bar: a 95-pixel image fits a 100-pixel view,
        // but no longer once a 10-pixel bar is taken off.
        if (Pixels(pageWidth * scale) > view.Width()) view.bottom -= bar;
    } else {
        scale = AtLeastMin(Ratio(view.Width(), pageWidth));
        if (Pixels(pageHeight * scale) > view.Height()) {
            scale = AtLeastMin(Ratio(view.Width() - bar, pageWidth));
            view.right -= bar;
        }
    }
    const std::int32_t width = Pixels(pageWidth * scale);
    const std::int32_t height = Pixels(pageHeight * scale);
    layout.scale = scale;
    layout.imageWidth = width;
    layout.imageHeight = height;
    if (height < view.Height()) {
        // Halving drops the odd pixel: a 103-pixel view round a 100-pixel image moves in by 1 on
        // each side and stays 101 high. The page rectangle moves by the same amount, so the border
        // between the two keeps its width.
        const std::int32_t d = (view.Height() - height) / 2;
        view.top += d;
        view.bottom -= d;
        layout.pageRect.top += d;
        layout.pageRect.bottom -= d;
    }
    if (width < view.Width()) {
        const std::int32_t d = (view.Width() - width) / 2;
        view.left += d;
        view.right -= d;
        layout.pageRect.left += d;
        layout.pageRect.right -= d;
    }
    const bool verticalShown = height > view.Height();
    const bool horizontalShown = width > view.Width();
    layout.sizeBox = verticalShown && horizontalShown;
    layout.vertical = Bar(verticalShown, height, view.Height(), oldVertical);
    layout.horizontal = Bar(horizontalShown, width, view.Width(), oldHorizontal);
    layout.fitPageScale = AtLeastMin(fit());
    return layout;
}

}  // namespace MFC_Controls
