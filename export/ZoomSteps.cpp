/*
 * Turns the requested sizes in pixels into zoom ratios for one page box and relates them to one
 * reference ratio.
 */
#include "export/ZoomSteps.h"

#include "support/core/V5R_Exception.h"

ZoomSteps ZoomSteps::Compute(const ZoomSizes& sizes, const v5r::Rect& box, double maxZoom) {
    // Written as negations so that a NaN is refused too.
    if (!(box.width > 0) || !(box.height > 0))
        throw V5R_EXCEPTION("the page has no width or height");
    ZoomSteps steps;
    for (const auto& [dimension, pixels] : sizes) {
        if (pixels <= 0) throw V5R_EXCEPTION("a zoom size without pixels");
        // 800 pixels across a page 400 units wide give 2.
        double ratio = pixels / (dimension == 0 ? box.width : box.height);
        if (maxZoom != 0 && ratio > maxZoom) ratio = maxZoom;
        steps.capped.push_back(ratio);
    }
    if (steps.capped.empty()) return steps;
    if (steps.capped.size() == 3) {
        steps.reference = 1;
    } else {
        for (std::size_t i = 1; i < steps.capped.size(); ++i) {
            // Strictly greater keeps the first of equal ratios: 1, 3, 3, 2 gives index 1.
            if (steps.capped[i] > steps.capped[steps.reference])
                steps.reference = static_cast<std::int32_t>(i);
        }
    }
    steps.referenceZoom = steps.capped[steps.reference];
    for (double ratio : steps.capped) steps.relative.push_back(ratio / steps.referenceZoom);
    return steps;
}
