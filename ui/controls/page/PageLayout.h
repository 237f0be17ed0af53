#pragma once
// Where the page control puts its page: the scale at the zoom setting, the page-image size,
// the view area and the page rectangle in client pixels, which scroll bars show and where
// their thumbs go. No toolkit here; the control applies the result to its windows.

#include <cstdint>

namespace MFC_Controls {

struct PageBox {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
};

// One scroll bar: shown or not, its range 0..range, page size and position.
struct PageBar {
    bool shown = false;
    std::int32_t range = 0;
    std::int32_t page = 0;
    std::int32_t position = 0;
};

struct PageLayout {
    // The smallest scale a layout gives: a view or zoom of no size still maps both ways.
    static constexpr double kMinScale = 1e-4;

    // cx, cy: client size; frame: frame width; bar: scroll-bar width; zoom: < 0 fit page, 0
    // fit width, > 0 the scale; pageWidth, pageHeight: the page box after its rotation, in
    // page units (no page when either is not positive); the bars' positions and ranges before.
    static PageLayout Compute(std::int32_t cx, std::int32_t cy, std::int32_t frame,
                              std::int32_t bar, double zoom, double pageWidth,
                              double pageHeight, const PageBar& oldVertical,
                              const PageBar& oldHorizontal);

    bool hasPage = false;
    double scale = 1.0;
    double fitPageScale = 1.0;
    std::int32_t imageWidth = 0;
    std::int32_t imageHeight = 0;
    PageBox pageRect;
    PageBox viewArea;
    PageBar vertical;
    PageBar horizontal;
    bool sizeBox = false;
};

}  // namespace MFC_Controls
