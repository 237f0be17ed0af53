#pragma once
// A device that draws nothing and clips nothing: a render through it only lays the page's
// commands out, so that text, paths and placed XObjects know their device-space boxes for the
// content editing operations.

#include "pdf/content/PdfDevice.h"
#include "support/core/Rect.h"

class PdfBoundsDevice : public PdfDevice {
public:
    PdfBoundsDevice() = default;
    ~PdfBoundsDevice() override { ReleaseEngine(); }

    v5r::Rect& GetDeviceRect(v5r::Rect& out) override;
    v5r::Rect& GetClipBox(v5r::Rect& out) override { return GetDeviceRect(out); }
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
    void DrawLinkFrame(PdfLink&) override {}
};
