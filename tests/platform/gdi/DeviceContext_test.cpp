#include "platform/gdi/DeviceContext.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/gdi/Window.h"

namespace {

using gdi::DeviceContext;
using gdi::RectL;

// A 100 x 80 window context.
class GdiDeviceContext : public ::testing::Test {
protected:
    gdi::Window window{100, 80};
    gdi::WindowDC held{window};
    DeviceContext& dc = *held.Get();
};

void ClipToPolygon(DeviceContext& dc, std::initializer_list<gdi::PointL> points) {
    dc.BeginPath();
    bool first = true;
    for (const gdi::PointL& p : points) {
        first ? dc.MoveToEx(p.x, p.y) : dc.LineTo(p.x, p.y);
        first = false;
    }
    dc.CloseFigure();
    dc.EndPath();
    dc.SelectClipPath(gdi::kRgnCopy);
}

TEST_F(GdiDeviceContext, ClipBoxFollowsTheClipPathAndTheMapping) {
    RectL box;
    EXPECT_EQ(dc.GetClipBox(box), gdi::kSimpleRegion);
    EXPECT_EQ(box, (RectL{0, 0, 100, 80}));

    ClipToPolygon(dc, {{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    EXPECT_EQ(dc.GetClipBox(box), gdi::kSimpleRegion);
    EXPECT_EQ(box, (RectL{0, 0, 10, 10}));

    ClipToPolygon(dc, {{20, 20}, {60, 20}, {20, 50}});
    EXPECT_EQ(dc.GetClipBox(box), gdi::kComplexRegion);
    EXPECT_EQ(box, (RectL{20, 20, 60, 50}));

    // A clip beyond the window is cut to it; one wholly outside leaves nothing.
    ClipToPolygon(dc, {{90, 70}, {90, 200}, {200, 200}, {200, 70}});
    EXPECT_EQ(dc.GetClipBox(box), gdi::kSimpleRegion);
    EXPECT_EQ(box, (RectL{90, 70, 100, 80}));
    ClipToPolygon(dc, {{200, 200}, {200, 300}, {300, 300}});
    EXPECT_EQ(dc.GetClipBox(box), gdi::kNullRegion);
    EXPECT_EQ(box, RectL{});
}

TEST_F(GdiDeviceContext, AnisotropicMappingScalesLogicalUnits) {
    // Window extents only count in the anisotropic mode.
    EXPECT_TRUE(dc.SetWindowExtEx(50, 40));
    EXPECT_EQ(dc.GetWindowExt(), (gdi::SizeL{1, 1}));
    EXPECT_EQ(dc.SetMapMode(gdi::kMmAnisotropic), gdi::kMmText);
    EXPECT_TRUE(dc.SetWindowExtEx(50, 40));
    EXPECT_TRUE(dc.SetViewportExtEx(100, 80));
    EXPECT_FALSE(dc.SetViewportExtEx(0, 80));
    EXPECT_TRUE(dc.SetWindowOrgEx(5, 0));
    double x = 10, y = 10;
    dc.LogicalToDevice(x, y);
    EXPECT_DOUBLE_EQ(x, 10);
    EXPECT_DOUBLE_EQ(y, 20);
    RectL box;
    dc.GetClipBox(box);
    EXPECT_EQ(box, (RectL{5, 0, 55, 40}));
    // Path points are mapped when they are given.
    ClipToPolygon(dc, {{5, 0}, {5, 10}, {15, 10}, {15, 0}});
    dc.SetMapMode(gdi::kMmText);
    dc.SetWindowOrgEx(0, 0);
    dc.GetClipBox(box);
    EXPECT_EQ(box, (RectL{0, 0, 20, 20}));
}

TEST_F(GdiDeviceContext, RestoreDCTakesLevelsAndRelativeCounts) {
    struct Step {
        std::int32_t restore;
        bool ok;
        std::int32_t originAfter;
        std::int32_t levelsLeft;
    };
    // Each row starts from three saved levels with origins 1, 2 and 3 saved and 4 current.
    const Step steps[] = {
        {1, true, 1, 0},  {2, true, 2, 1},  {3, true, 3, 2},  {-1, true, 3, 2},
        {-3, true, 1, 0}, {4, false, 4, 3}, {0, false, 4, 3}, {-4, false, 4, 3},
    };
    for (const Step& step : steps) {
        while (dc.RestoreDC(-1)) {
        }
        for (std::int32_t origin = 1; origin <= 3; ++origin) {
            dc.SetWindowOrgEx(origin, 0);
            EXPECT_EQ(dc.SaveDC(), origin);
        }
        dc.SetWindowOrgEx(4, 0);
        EXPECT_EQ(dc.RestoreDC(step.restore), step.ok) << step.restore;
        EXPECT_EQ(dc.GetWindowOrg().x, step.originAfter) << step.restore;
        EXPECT_EQ(dc.SaveDC(), step.levelsLeft + 1) << step.restore;
    }
}

TEST_F(GdiDeviceContext, SaveDCKeepsTheClipPath) {
    const std::int32_t id = dc.SaveDC();
    ClipToPolygon(dc, {{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    EXPECT_TRUE(dc.HasClipPath());
    EXPECT_TRUE(dc.RestoreDC(id));
    EXPECT_FALSE(dc.HasClipPath());
    RectL box;
    dc.GetClipBox(box);
    EXPECT_EQ(box, (RectL{0, 0, 100, 80}));
}

TEST_F(GdiDeviceContext, WindowContextsAreHeldAndReleased) {
    EXPECT_EQ(window.GetDCCount(), 1);
    {
        gdi::WindowDC second(window);
        EXPECT_EQ(second.Get(), &dc);
        EXPECT_EQ(dc.GetWindow(), &window);
        EXPECT_EQ(window.GetDCCount(), 2);
    }
    EXPECT_EQ(window.GetDCCount(), 1);
    EXPECT_FALSE(dc.IsPrinting());
}

}  // namespace
