#pragma once
// The off-screen image device: the window device used only in one pass, rendering a page, or
// a rectangle of it, into a new RGB image instead of a window. It has no device context: its device
// rectangle and clip box are one fixed rectangle (the page's crop box in device space unless the
// caller sets one), and copies go nowhere. While it renders it watches what the page draws, so that
// callers can ask whether the page is nothing but one image covering the whole area.
//
// The result image stays with the device until the next render, which deletes it first.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "pdf/devices/PdfDevice_for_DType_Win.h"

class PdfDevice_for_DType_Image : public PdfDevice_for_DType_Win {
public:
    PdfDevice_for_DType_Image();
    ~PdfDevice_for_DType_Image() override;

    // Renders the fixed rectangle into a new result image.
    void Render(std::uint16_t flags) override;
    // Renders a rectangle of device pixels into a new result image, which is answered (the
    // device keeps it).
    PdfImage* RenderRect(const v5r::Rect& rect, std::uint16_t flags);
    // Renders the fixed rectangle resampled to width × height pixels as it goes into a new
    // result image, which is answered (the device keeps it); its samples are the picture.
    PdfImage* RenderReduced(std::int32_t width, std::int32_t height, std::uint16_t flags);
    // Renders the fixed rectangle in bands and hands each row of its picture, top first, to
    // take as red-green-blue bytes; no result image is made, so the picture may be of any
    // height. Its size is PictureSize().
    void RenderPictureRows(std::uint16_t flags,
                           const std::function<void(const std::uint8_t*)>& take);
    std::pair<std::int32_t, std::int32_t> PictureSize() {
        return PdfDevice_for_DType::PictureSize(FixedRect());
    }
    // True when the last render drew exactly one image covering the area and no smaller
    // image, no glyph image and no vector art.
    bool IsSingleImagePage() const;

    // The fixed rectangle, made from the attached page's crop box when none is set.
    v5r::Rect& GetDeviceRect(v5r::Rect& out) override;
    v5r::Rect& GetClipBox(v5r::Rect& out) override;
    // Sets the fixed rectangle; the clips of a render's own passes leave it as it is.
    void SetClipRect(v5r::Rect rect) override;

    void BeginPage() override;
    void StrokePath() override;
    void FillPath() override;
    void DrawImage(PdfImage& image, double x, double y) override;
    void DrawImageMask(PdfImage& image, double x, double y, std::uint32_t rgb) override;
    PdfImage* GetGlyphImage(PdfFont& font, std::int32_t code) override;
    void Blit(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}

    PdfImage* GetResultImage() const { return result_.get(); }
    // The watch values of the last render.
    std::int32_t GetFullAreaImageCount() const { return fullAreaImages_; }
    bool GetSmallerImage() const { return smallerImage_ != 0; }
    bool GetGlyphImageRequested() const { return glyphImage_ != 0; }
    bool GetVectorArt() const { return vectorArt_ != 0; }

private:
    const v5r::Rect& FixedRect();
    void WatchPath();
    // Counts an image of w x h device pixels that matches the area, or flags a smaller one.
    void WatchImage(std::int32_t width, std::int32_t height, double tolerance, double toleranceY);

    std::unique_ptr<PdfImage> result_;
    std::optional<v5r::Rect> fixed_;
    std::int32_t fullAreaImages_ = 0;
    std::int32_t smallerImage_ = 0;
    std::int32_t glyphImage_ = 0;
    std::int32_t vectorArt_ = 0;
};
