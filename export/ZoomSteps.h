#pragma once
// The zoom steps of a web edition for one page: one ratio per zoom size, capped, and the
// reference entry every ratio is measured against.

#include <cstdint>
#include <utility>
#include <vector>

#include "support/core/Rect.h"

// (dimension, pixels): dimension 0 asks for a page that many pixels wide, any other for a
// page that many pixels high.
using ZoomSizes = std::vector<std::pair<std::int32_t, std::int32_t>>;

struct ZoomSteps {
    // Capped ratios of page units to pixels, in list order.
    std::vector<double> capped;
    // The capped ratios divided by the reference zoom: the reference entry is 1.
    std::vector<double> relative;
    std::int32_t reference = 0;
    // 1 when the list is empty.
    double referenceZoom = 1;

    // The reference is the first largest ratio, except that a list of exactly three takes its
    // middle entry. A maximum of 0 caps nothing. Throws V5R_EXCEPTION for a page box without
    // width or height, or a size without pixels.
    static ZoomSteps Compute(const ZoomSizes& sizes, const v5r::Rect& box, double maxZoom);
};
