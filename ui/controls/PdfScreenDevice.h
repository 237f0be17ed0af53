#pragma once
// The page control's screen device: the interactive device whose page pictures are rendered
// into an image surface without the overlays (link frames, highlight lists, caret tint), which
// the control composes over the picture when it paints. Between pictures the device has no
// context, so caret moves change the text layer only.

#include <cairo.h>

#include <cstdint>

#include "pdf/devices/PdfDevice_Interactive.h"

namespace MFC_Controls {

class PdfScreenDevice : public PdfDevice_Interactive {
public:
    PdfScreenDevice() = default;
    ~PdfScreenDevice() override;

    // Renders the attached page into the surface (RGB24, filled white first) with the page
    // image's pixel (x, y) at the surface's top-left corner; the origin the device had is
    // restored afterwards.
    void RenderPicture(cairo_surface_t* surface, std::int32_t x, std::int32_t y,
                       std::uint16_t flags);

    void DrawLinkFrame(PdfLink& link) override;
    void DrawHighlights() override;
    void DrawSearchHits() override;
    void DrawPageHighlights() override;

private:
    bool picture_ = false;
};

}  // namespace MFC_Controls
