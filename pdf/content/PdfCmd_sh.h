#pragma once
// The sh operator: paints a shading, from the /Shading resources by name or, inside a shading
// pattern, from the pattern's shading dictionary. This side keeps the operand and the clip
// area (the bounds of the path painted just before, usually the clip of "re W n"), rebuilt
// when the matrix changed or the CTM differs from the one it was computed under. The
// rasterisers are not built yet: the command paints nothing.

#include <memory>
#include <string>

#include "pdf/content/PdfCmd_PathPaint.h"
#include "support/core/Rect.h"

class PdfDirectObj;

class PdfCmd_sh : public PdfCmd_PathPaint {
public:
    void Init(PdfEngine* engine, PdfOperands& operands, std::istream& in) override;
    void Render() override;
    void Write(std::ostream& out) override;
    std::int32_t GetType() const override { return 64; }

    // Drops what was prepared for painting (the clip area).
    void ReleaseShading();
    // Initialises from a shading dictionary instead of operands (shading patterns).
    void InitShading(PdfEngine* engine, PdfDirectObj* shading);
    const std::string& GetName() const { return name_; }
    PdfDirectObj* GetShading() const { return shading_; }
    // The clip area in device space; null before the first render.
    const v5r::Rect* GetClipArea() const { return clipArea_.get(); }

protected:
    const Traits& GetTraits() const override;

private:
    void ComputeClipArea();

    std::string name_;
    PdfDirectObj* shading_ = nullptr;
    std::unique_ptr<v5r::Rect> clipArea_;
    bool areaBuilt_ = false;
    PdfMatrix areaCtm_;
};
