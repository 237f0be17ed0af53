#pragma once
// The base of devices that draw nothing: every drawing, clipping, image and font operation is
// empty and the device reports itself as a text device. Derived devices add what they do
// keep (a clip rectangle, the page's bounds, words).

#include "pdf/content/engine/PdfDevice.h"
#include "support/core/Rect.h"

class PdfSilentDevice : public PdfDevice {
public:
    PdfSilentDevice() = default;
    ~PdfSilentDevice() override { ReleaseEngine(); }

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
    std::int32_t GetKind() override { return kTextKind; }
};
