#pragma once
// The colour of a radial shading at any device point: the point is taken back to shading space
// and the parameter s of the circle through it is solved for (the circle of centre c0 + s·(c1 −
// c0) and radius r0 + s·(r1 − r0)); the largest s whose radius is not negative and which lies
// in [0, 1], or beyond an end that is extended, picks the colour. Colours come from a table of
// n + 1 steps across the parameter, the steps a ring-by-ring rasteriser would stroke.

#include <array>
#include <optional>
#include <vector>

#include "pdf/content/color/PdfColor.h"
#include "pdf/document/PdfMatrix.h"

class RadialShadingField {
public:
    // coords are x0 y0 r0 x1 y1 r1 in shading space, which ctm maps to the device; colors
    // holds at least one colour, the first for s = 0 and the last for s = 1.
    RadialShadingField(const std::array<double, 6>& coords, const std::array<bool, 2>& extend,
                       const PdfMatrix& ctm, std::vector<PdfRGB> colors);

    // False when the matrix cannot be inverted: no device point maps back to the shading.
    bool IsUsable() const { return usable_; }
    // The parameter s at a device point, or nothing where no circle passes.
    std::optional<double> ParameterAt(double x, double y) const;
    // The colour at a device point; false where no circle passes.
    bool ColorAt(double x, double y, PdfRGB& color) const;

private:
    bool Accepts(double s) const;

    std::array<double, 6> coords_;
    std::array<bool, 2> extend_;
    PdfMatrix inverse_;
    std::vector<PdfRGB> colors_;
    bool usable_ = false;
    // The quadratic's fixed parts: the centre's travel, the radius's change and the leading
    // coefficient |c1 − c0|² − (r1 − r0)².
    double dx_ = 0;
    double dy_ = 0;
    double dr_ = 0;
    double a_ = 0;
};
