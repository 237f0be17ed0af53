#pragma once
// A device that draws nothing and clips nothing: a render through it only lays the page's
// commands out, so that text, paths and placed XObjects know their device-space boxes for the
// content editing operations.

#include "pdf/content/engine/PdfSilentDevice.h"
#include "support/core/Rect.h"

class PdfBoundsDevice : public PdfSilentDevice {
public:
    PdfBoundsDevice() = default;
    ~PdfBoundsDevice() override { ReleaseEngine(); }

    v5r::Rect& GetDeviceRect(v5r::Rect& out) override;
    v5r::Rect& GetClipBox(v5r::Rect& out) override { return GetDeviceRect(out); }
    void DrawLinkFrame(PdfLink&) override {}
};
