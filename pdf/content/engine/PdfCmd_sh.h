#pragma once
// The sh operator: paints a shading, from the /Shading resources by name or, inside a shading
// pattern, from the pattern's shading dictionary. Axial (type 2) and radial (type 3) shadings
// are rasterised here into filled strips and stroked rings of the device, in at most kMaxSteps
// colour steps; other types paint only their background and are logged.
//
// The clip area (the device bounds of the path painted just before, usually the clip of
// "re W n"; for a shading pattern the region being filled) is kept between passes and rebuilt
// when the matrix changed, the CTM differs from the one it was computed under, or the bounds it
// came from moved (a form drawn at two places, a pattern filling two paths). The shading
// dictionary is read again on every pass that paints (InitShade).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/content/engine/PdfCmd_PathPaint.h"
#include "pdf/content/color/PdfColor.h"
#include "pdf/content/color/PdfColorSpace.h"
#include "pdf/content/engine/PdfFunction.h"
#include "support/core/Rect.h"

class PdfDirectObj;

class PdfCmd_sh : public PdfCmd_PathPaint {
public:
    // Strips of an axial shading at most; a radial one strokes one ring more.
    static constexpr std::int32_t kMaxSteps = 256;
    // Rings that one extension of a radial shading strokes at most beyond its end circle (its
    // circles need not ever cover the area or leave it).
    static constexpr std::int32_t kMaxExtensionRings = 4096;

    PdfCmd_sh();
    ~PdfCmd_sh() override;

    void Init(PdfEngine* engine, PdfOperands& operands, std::istream& in) override;
    void Render() override;
    void Write(std::ostream& out) override;
    std::int32_t GetType() const override { return 64; }

    // Drops what was prepared for painting (clip area, colour space, background, areas).
    void ReleaseShading();
    // Initialises from a shading dictionary instead of operands (shading patterns).
    void InitShading(PdfEngine* engine, PdfDirectObj* shading);
    // Reads the shading dictionary; false when part of it is still loading (the engine's retry
    // flag is raised then). Malformed entries throw, or fall back to their defaults.
    bool InitShade();
    void DrawAxial();
    void DrawRadial();

    // The tests that end the extensions of a radial shading, for a device centre, radius and
    // direction, against the device area: the first (backwards from the start circle) is the
    // square test when d > 0 and the corner test when d < 0; the second (forwards from the end
    // circle) the other way round; both are false when d is 0.
    bool FirstCircleTest(double x, double y, double r, double d) const;
    bool SecondCircleTest(double x, double y, double r, double d) const;

    const std::string& GetName() const { return name_; }
    PdfDirectObj* GetShading() const { return shading_; }
    // The clip area in device space; null before the first render.
    const v5r::Rect* GetClipArea() const { return clipArea_.get(); }
    std::int32_t GetShadingType() const { return type_; }
    // The area in user space and in device space, as the last InitShade read them: the clip
    // area, within the /BBox when there is one.
    const v5r::Rect& GetArea() const { return area_; }
    const v5r::Rect& GetDeviceArea() const { return deviceArea_; }
    const PdfColor* GetBackground() const { return background_.get(); }
    const std::array<double, 6>& GetCoords() const { return coords_; }
    const std::array<double, 2>& GetDomain() const { return domain_; }
    const std::array<bool, 2>& GetExtend() const { return extend_; }

protected:
    const Traits& GetTraits() const override;

private:
    // The device rectangle the clip area comes from.
    v5r::Rect ClipSource() const;
    void ComputeClipArea(const v5r::Rect& source);
    void ApplyCapturedClip();
    void PaintShading();
    PdfDirectObj* ResolveShading();
    // The object itself, a reference resolved, or null (with loading_ set while it is still
    // loading).
    PdfDirectObj* Resolve(PdfDirectObj* object);
    void ReadBackground(PdfDirectObj* background);
    void ReadArea(PdfDirectObj* box);
    bool ReadFunctions(PdfDirectObj* function);

    // The component bytes of the colour at parameter step i of n.
    PdfColor ColorAt(std::int32_t i, std::int32_t n);
    // Fills a quadrilateral given in user space.
    void FillQuad(const std::array<v5r::Point, 4>& corners);
    // Paints the radial shading pixel by pixel in n + 1 colour steps; false when the device
    // cannot, or the matrix cannot be inverted.
    bool PaintRadialPixels(std::int32_t n);
    // The ring of centre (x, y) in user space and device radius radius, into shape_.
    void TraceRing(double x, double y, double radius);
    void StrokeRing(double x, double y, double radius);
    // Fills the extension of nested circles beyond an end circle: the circle's inside, or the
    // device area outside it.
    void FillExtension(double x, double y, double radius, bool outside);
    // Strokes rings beyond the start (direction -1) or end (+1) circle while its test holds.
    void ExtendRings(double x, double y, double radius, std::int32_t direction);
    bool SquareTest(double x, double y, double r) const;
    bool CornerTest(double x, double y, double r) const;

    std::string name_;
    PdfDirectObj* shading_ = nullptr;
    // Made for a shading pattern: the clip area is the region being filled.
    bool pattern_ = false;
    bool loading_ = false;

    std::unique_ptr<v5r::Rect> clipArea_;
    v5r::Rect clipSource_;
    PdfMatrix clipCtm_;
    std::int32_t capturedClip_ = 0;
    std::int32_t capturedRule_ = 0;

    std::int32_t type_ = 0;
    std::unique_ptr<PdfColorSpace> space_;
    std::unique_ptr<PdfColor> background_;
    v5r::Rect area_;
    v5r::Rect deviceArea_;
    // The /BBox, when there is one: it clips what is painted.
    bool boxed_ = false;
    v5r::Rect box_;
    std::array<double, 6> coords_{};
    std::array<double, 2> domain_{0, 1};
    // One function, or one per colour component (at most four are read).
    std::vector<PdfFunction> functions_;
    std::array<bool, 2> extend_{false, false};

    // Working values of the rasterisers: the device-space strip or ring, and the step of a
    // radial shading in user space and in device radius.
    PdfPath shape_;
    double stepX_ = 0;
    double stepY_ = 0;
    double stepR_ = 0;
    // The CTM's largest and smallest stretch of a unit vector, for the rings of a radial shading.
    double stretch_ = 0;
    double narrowest_ = 0;
};
