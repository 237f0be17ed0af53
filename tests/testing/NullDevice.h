#pragma once
// A device that draws nothing: every operation is empty. Tests and benchmarks derive from it
// to watch one operation, or use it to drive the interpreter without output.

#include "pdf/content/PdfDevice.h"
#include "support/core/Rect.h"

namespace varolis::testing {

class NullDevice : public PdfDevice {
public:
    explicit NullDevice(std::int32_t kind = kTextKind) : kind_(kind) {}
    ~NullDevice() override { ReleaseEngine(); }

    v5r::Rect& GetDeviceRect(v5r::Rect& out) override { return out = v5r::Rect(); }
    v5r::Rect& GetClipBox(v5r::Rect& out) override { return out = v5r::Rect(); }
    void SetClipRect(v5r::Rect) override {}
    void SaveState() override {}
    void RestoreState() override {}
    void ClipPath() override {}
    void StrokePath() override {}
    void FillPath() override {}
    void PrepareImageKeyed(PdfImage&) override {}
    void ReleaseImageKeyed(PdfImage&) override {}
    void DrawImage(PdfImage&, double, double) override {}
    void PrepareImage(PdfImage&) override {}
    void ReleaseImage(PdfImage&) override {}
    void DrawImageMask(PdfImage&, double, double, std::uint32_t) override {}
    void InitFont(PdfFont&) override {}
    void ReleaseFont(PdfFont&) override {}
    std::int32_t GetKind() override { return kind_; }
    void DrawLinkFrame(PdfLink&) override {}

private:
    std::int32_t kind_;
};

}  // namespace varolis::testing
