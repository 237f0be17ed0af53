#pragma once
// A device that draws nothing. Walked over a page it records where the page's content falls:
// the extent of everything drawn and clipped, and the extent of what was drawn, in device
// units. The export devices attach it to a page at zoom 1 for its mappings between page and
// device space. A short-lived local object of its caller, used by one thread.

#include <cstdint>

#include "export/ClipStack.h"
#include "pdf/content/engine/PdfDevice.h"
#include "support/core/Rect.h"

class PdfDevice_Null : public PdfDevice {
public:
    PdfDevice_Null() = default;
    ~PdfDevice_Null() override;

    // Both answer the drawn extent.
    v5r::Rect& GetDeviceRect(v5r::Rect& out) override { return out = drawn_; }
    v5r::Rect& GetClipBox(v5r::Rect& out) override { return out = drawn_; }
    // The clip rectangle, the full extent and the drawn extent all become the rectangle.
    void SetClipRect(v5r::Rect rect) override;
    void SaveState() override { clips_.Save(); }
    void RestoreState() override { clips_.Restore(); }
    void ClipPath() override;
    void StrokePath() override { RecordPath(); }
    void FillPath() override { RecordPath(); }
    void PrepareImageKeyed(PdfImage&) override {}
    void ReleaseImageKeyed(PdfImage&) override {}
    void DrawImage(PdfImage& image, double x, double y) override;
    void PrepareImage(PdfImage&) override {}
    void ReleaseImage(PdfImage&) override {}
    void DrawImageMask(PdfImage& image, double x, double y, std::uint32_t) override {
        DrawImage(image, x, y);
    }
    void InitFont(PdfFont&) override {}
    void ReleaseFont(PdfFont&) override {}
    std::int32_t GetKind() override { return kTextKind; }
    // Text runs are added unclipped.
    void DrawText(PdfFont& font, const v5r::Rect& box, const std::vector<v5r::Point>& positions,
                  const std::vector<std::uint32_t>& codes) override;
    void DrawLinkFrame(PdfLink&) override {}
    // Empties the drawn extent; the warning counts stay.
    void BeginPage() override { drawn_ = v5r::Rect(); }

    const v5r::Rect& GetClipRect() const { return clip_; }
    const v5r::Rect& GetFullExtent() const { return full_; }
    const v5r::Rect& GetDrawnExtent() const { return drawn_; }
    const ClipStack& GetClipStack() const { return clips_; }

private:
    void RecordPath();
    // Adds a drawn rectangle, cut to the clip, to both extents.
    void AddDrawn(v5r::IntRect rect);
    static v5r::Rect ToRect(const v5r::IntRect& rect);

    v5r::Rect clip_;
    v5r::Rect full_;
    v5r::Rect drawn_;
    ClipStack clips_;
};
