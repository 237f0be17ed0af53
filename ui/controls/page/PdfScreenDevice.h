#pragma once
// The page control's screen device: the interactive device whose page pictures are rendered
// into an image surface without the overlays (link frames, highlight lists, caret tint), which
// the control composes over the picture when it paints. Between pictures the device has no
// context, so caret moves change the text layer only.

#include <cairo.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "pdf/devices/PdfDevice_Interactive.h"

namespace MFC_Controls {

class PdfScreenDevice : public PdfDevice_Interactive {
public:
    PdfScreenDevice() = default;
    ~PdfScreenDevice() override;

    // Asked between the drawing commands and bands of a picture, at most every kAskEvery;
    // true abandons the picture. None by default: pictures always finish.
    using AbandonCheck = std::function<bool()>;
    static constexpr std::chrono::milliseconds kAskEvery{10};
    // A picture is rendered in strips of whole rows whose three render planes (five bytes a
    // pixel) take at most kStripBytes, so that the planes stay a fraction of the picture, but
    // in no more than kMaxStrips strips, since each strip is a pass of the page's content (a
    // large zoom then takes larger strips). The planes are allocated to the device's band
    // budget, but pages of them that no strip touches need not become resident.
    static constexpr std::size_t kStripBytes = std::size_t{2} << 20;
    static constexpr std::int32_t kMaxStrips = 6;
    // The rows of one strip of a picture of width × height pixels; at least one.
    static std::int32_t StripRows(std::int32_t width, std::int32_t height);

    // Renders the attached page into the surface (RGB24, filled white first) with the page
    // image's pixel (x, y) at the surface's top-left corner; the origin the device had is
    // restored afterwards and the render planes are given up (ReleasePlanes), so that the
    // devices of one thread hold one set between them. False when the check abandoned the
    // picture: the surface then holds a part of the page only. A picture rendered with an
    // empty check always finishes.
    bool RenderPicture(cairo_surface_t* surface, std::int32_t x, std::int32_t y, std::uint16_t flags,
                       const AbandonCheck& check = {});

    std::int32_t IsAborted() override;

    void DrawLinkFrame(PdfLink& link) override;
    void DrawHighlights() override;
    void DrawSearchHits() override;
    void DrawPageHighlights() override;

private:
    bool picture_ = false;
    // The check of the picture being rendered, the last time it was asked, and whether it said
    // to abandon the picture.
    const AbandonCheck* check_ = nullptr;
    std::chrono::steady_clock::time_point asked_;
    bool abandoned_ = false;
};

}  // namespace MFC_Controls
