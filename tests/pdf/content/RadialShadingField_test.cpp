#include "pdf/content/engine/RadialShadingField.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using Coords = std::array<double, 6>;
using Extend = std::array<bool, 2>;

// A colour per step: red counts the step.
std::vector<PdfRGB> Steps(int count) {
    std::vector<PdfRGB> colors;
    for (int i = 0; i < count; ++i) colors.push_back({static_cast<std::uint8_t>(i), 0, 0});
    return colors;
}

struct ParameterCase {
    const char* name;
    Coords coords;
    Extend extend;
    double x;
    double y;
    // Nothing where no circle passes.
    std::optional<double> expected;
};

const ParameterCase kParameterCases[] = {
    {"concentric, inside", {0, 0, 0, 0, 0, 100}, {false, false}, 30, 40, 0.5},
    {"concentric, beyond the end circle",
     {0, 0, 0, 0, 0, 100},
     {false, false},
     80,
     80,
     std::nullopt},
    {"concentric, end extended", {0, 0, 0, 0, 0, 100}, {false, true}, 120, 160, 2},
    {"concentric, ring between radii", {0, 0, 50, 0, 0, 100}, {false, false}, 75, 0, 0.5},
    {"concentric, inside the start circle",
     {0, 0, 50, 0, 0, 100},
     {false, false},
     10,
     0,
     std::nullopt},
    // Inside the start circle the extension runs until the radius reaches 0, at s = −1.
    {"concentric, start extended", {0, 0, 50, 0, 0, 100}, {true, false}, 10, 0, -0.8},
    {"shrinking circles", {0, 0, 100, 0, 0, 0}, {false, false}, 0, 25, 0.75},
    // Circles of radius 20 moving right from x = 0 to x = 100: the point (60, 10) lies on two
    // of them; the later one (the larger s) is drawn.
    {"moving circles, the later circle wins",
     {0, 0, 20, 100, 0, 20},
     {false, false},
     60,
     10,
     (60 + std::sqrt(300.0)) / 100},
    {"moving circles, beside the swept band",
     {0, 0, 20, 100, 0, 20},
     {false, false},
     50,
     30,
     std::nullopt},
    // A cone whose centre moves as fast as its radius grows: the quadratic is linear.
    {"cone, linear case", {0, 0, 0, 100, 0, 100}, {false, false}, 100, 100, 1},
    {"cone, apex side", {0, 0, 0, 100, 0, 100}, {false, false}, -10, 0, std::nullopt},
};

class RadialParameter : public testing::TestWithParam<ParameterCase> {};

TEST_P(RadialParameter, SolvesTheLargestAcceptedCircle) {
    const ParameterCase& c = GetParam();
    const RadialShadingField field(c.coords, c.extend, PdfMatrix(1, 0, 0, 1, 0, 0), Steps(2));
    const std::optional<double> s = field.ParameterAt(c.x, c.y);
    if (!c.expected) {
        EXPECT_FALSE(s.has_value()) << *s;
        return;
    }
    ASSERT_TRUE(s.has_value());
    EXPECT_NEAR(*s, *c.expected, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, RadialParameter, testing::ValuesIn(kParameterCases),
                         [](const testing::TestParamInfo<ParameterCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// Device points go back through the matrix: under a scale of 2 and a shift of 10, the device
// point (70, 10) is the shading point (30, 0).
TEST(RadialShadingField, MapsDevicePointsBackThroughTheMatrix) {
    const RadialShadingField field({0, 0, 0, 0, 0, 60}, {false, false},
                                   PdfMatrix(2, 0, 0, 2, 10, 10), Steps(2));
    const std::optional<double> s = field.ParameterAt(70, 10);
    ASSERT_TRUE(s.has_value());
    EXPECT_NEAR(*s, 0.5, 1e-9);
}

TEST(RadialShadingField, PicksTheNearestStepAndTheEndStepsInExtensions) {
    const RadialShadingField field({0, 0, 0, 0, 0, 100}, {true, true}, PdfMatrix(1, 0, 0, 1, 0, 0),
                                   Steps(11));
    PdfRGB color;
    ASSERT_TRUE(field.ColorAt(34, 0, color));
    EXPECT_EQ(color.red, 3);
    ASSERT_TRUE(field.ColorAt(36, 0, color));
    EXPECT_EQ(color.red, 4);
    ASSERT_TRUE(field.ColorAt(500, 0, color));
    EXPECT_EQ(color.red, 10);
}

TEST(RadialShadingField, ASingularMatrixLeavesItUnusable) {
    const RadialShadingField field({0, 0, 0, 0, 0, 100}, {true, true}, PdfMatrix(1, 0, 2, 0, 0, 0),
                                   Steps(2));
    EXPECT_FALSE(field.IsUsable());
    PdfRGB color;
    EXPECT_FALSE(field.ColorAt(1, 1, color));
}

}  // namespace
