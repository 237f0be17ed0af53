// The zoom steps of a page: ratios per zoom size, the cap, and the reference entry.
#include <gtest/gtest.h>

#include <vector>

#include "export/ZoomSteps.h"
#include "support/core/V5R_Exception.h"

namespace {

// US Letter at 72 points to the inch. Width and height differ, so a ratio taken along the wrong
// side shows up in the numbers.
const v5r::Rect kLetter(0, 0, 612, 792);

// The first number of a size picks the side it is measured against, 0 for width and 1 for height;
// the second is pixels. A maxZoom of 0 means no cap.
struct Case {
    const char* name;
    ZoomSizes sizes;
    double maxZoom;
    std::vector<double> capped;
    std::int32_t reference;
    std::vector<double> relative;
};

// Three sizes take entry 1 as reference; the lists of two and four take the first of their largest
// capped ratios. With 2000 and 2400 pixels the raw ratios 3.27 and 3.03 both become 3.0, so the
// tie goes to entry 0.
TEST(ZoomSteps, RatiosCapAndReference) {
    const std::vector<Case> cases = {
        {"width and height", {{0, 800}, {1, 600}}, 3.0, {800 / 612.0, 600 / 792.0}, 0,
         {1.0, (600 / 792.0) / (800 / 612.0)}},
        {"three take the middle", {{0, 100}, {0, 200}, {0, 1500}}, 3.0,
         {100 / 612.0, 200 / 612.0, 1500 / 612.0}, 1, {0.5, 1.0, 7.5}},
        {"capped before the choice", {{0, 2000}, {1, 2400}}, 3.0, {3.0, 3.0}, 0, {1.0, 1.0}},
        {"no cap", {{0, 2000}, {1, 2400}}, 0, {2000 / 612.0, 2400 / 792.0}, 0,
         {1.0, (2400 / 792.0) / (2000 / 612.0)}},
        {"first largest", {{0, 306}, {0, 612}, {0, 612}, {0, 10}}, 0, {0.5, 1, 1, 10 / 612.0}, 1,
         {0.5, 1, 1, 10 / 612.0}},
    };
    for (const Case& c : cases) {
        const ZoomSteps steps = ZoomSteps::Compute(c.sizes, kLetter, c.maxZoom);
        ASSERT_EQ(steps.capped.size(), c.capped.size()) << c.name;
        for (std::size_t i = 0; i < c.capped.size(); ++i) {
            EXPECT_NEAR(steps.capped[i], c.capped[i], 1e-9) << c.name << " " << i;
            EXPECT_NEAR(steps.relative[i], c.relative[i], 1e-9) << c.name << " " << i;
        }
        EXPECT_EQ(steps.reference, c.reference) << c.name;
        // The reference zoom is the ratio after the cap, so relative times referenceZoom gives
        // capped back.
        EXPECT_NEAR(steps.referenceZoom, c.capped[c.reference], 1e-9) << c.name;
    }
}

// 800 / 612 is 1.307 and 600 / 792 is 0.758; the second over the first is 0.58.
TEST(ZoomSteps, TheEdgeCaseOfTheLetterPage) {
    const ZoomSteps steps = ZoomSteps::Compute({{0, 800}, {1, 600}}, kLetter, 3.0);
    EXPECT_NEAR(steps.capped[0], 1.307, 0.001);
    EXPECT_NEAR(steps.capped[1], 0.758, 0.001);
    EXPECT_NEAR(steps.relative[1], 0.58, 0.001);
}

// With no sizes there is no entry to refer to, so the zoom falls back to 1 rather than 0.
TEST(ZoomSteps, AnEmptyListRendersAtOne) {
    const ZoomSteps steps = ZoomSteps::Compute({}, kLetter, 3.0);
    EXPECT_TRUE(steps.relative.empty());
    EXPECT_EQ(steps.referenceZoom, 1);
}

// The second call measures against the width alone, yet a page of zero height is still refused.
TEST(ZoomSteps, APageWithoutAreaOrASizeWithoutPixelsIsRefused) {
    EXPECT_THROW(ZoomSteps::Compute({{0, 800}}, v5r::Rect(0, 0, 0, 792), 3.0), V5R_EXCEPTION);
    EXPECT_THROW(ZoomSteps::Compute({{0, 800}}, v5r::Rect(0, 0, 612, 0), 3.0), V5R_EXCEPTION);
    EXPECT_THROW(ZoomSteps::Compute({{0, 0}}, kLetter, 3.0), V5R_EXCEPTION);
}

}  // namespace
