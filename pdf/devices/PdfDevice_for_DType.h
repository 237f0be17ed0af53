#pragma once
// The raster device: paints a page through the glyph engine into memory planes (a 24-bit
// colour plane, blue-green-red with rows bottom-up; an 8-bit clip mask, 0 paintable and 255
// clipped away; an 8-bit coverage plane) and hands each painted box to Blit, which the
// subclasses supply along with the device rectangle and the clip box. Pages are rendered in
// horizontal bands that fit a fixed byte budget; each band is a full pass of the content.
//
// A device is used by one thread at a time. It paints shapes with an engine of its own, so
// devices on different threads never share engine state.

#include <boost/container/vector.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "pdf/content/engine/PdfDevice.h"
#include "pdf/devices/PaintedRows.h"
#include "pdf/devices/PdfGlyphCache.h"
#include "pdf/document/PdfPath.h"
#include "platform/dtype/DType.h"

class DTypeShape;
class PdfCmd_Text;

class PdfDevice_for_DType : public PdfDevice {
public:
    // Bytes of the three planes of one band: 1,310,720 for each 8-bit plane and 3,932,160 for
    // the colour plane.
    static constexpr std::size_t kBandBudget = 6553600;
    // Bytes of the three planes of one pass of a reduced render (RenderToReducedImage): a third
    // of a band, so that each thread of a page export holds less and the rows of a pass are
    // more likely still in the processor's cache when they are reduced.
    static constexpr std::size_t kReducedPassBudget = kBandBudget / 4;
    // No surface grows beyond this many bytes for its three planes; larger areas are cut.
    static constexpr std::size_t kMaxSurfaceBytes = 8 * kBandBudget;
    // Render flag: copies wait for the page end.
    static constexpr std::uint16_t kCopyAtEnd = 0x100;

    // One plane; width and height are the same for the three planes. The buffer grows without
    // filling: whoever paints a plane clears the part it uses first.
    struct Surface {
        platform::dtype::SurfaceRecord record{};
        boost::container::vector<std::uint8_t> buffer;
        // Of the colour plane and the clip mask: the runs of their rows that may differ from
        // their clear value (white, and 0), widened by every paint, so that clearing and
        // reading them skip what is known to be clear.
        PaintedRows painted;
    };
    // Clip stack entry kinds.
    enum ClipKind : std::int32_t {
        kClipNonZero = 0,
        kClipEvenOdd = 1,
        kClipText = 2,
        kSaveMarker = 3
    };
    // The glyphs of a text clip: each glyph's coverage (0 inside, 255 outside) at its
    // device position.
    struct TextClip;
    // Inclusive-exclusive box of device pixels.
    struct PixelBox {
        std::int32_t x0 = 0;
        std::int32_t y0 = 0;
        std::int32_t x1 = 0;
        std::int32_t y1 = 0;
        bool Empty() const { return x1 <= x0 || y1 <= y0; }
    };
    struct ClipEntry {
        ClipKind kind;
        // The clipping path or the glyphs, kept with the entry so that it never refers to a
        // command.
        std::shared_ptr<const PdfPath> path;
        std::shared_ptr<const TextClip> text = nullptr;
        // The outline of a stroke that a pattern paints, and the box it covers.
        std::shared_ptr<const DTypeShape> outline = nullptr;
        PixelBox outlineBox{};
    };

    // An image's copy for drawing (blue-green-red, rows top first).
    struct PreparedImage;

    PdfDevice_for_DType();
    ~PdfDevice_for_DType() override;

    // Renders the clip box (or the whole device rectangle) in bands.
    void Render(std::uint16_t flags) override;
    void RenderBands(std::uint16_t flags);
    void AttachPage(PdfView* page) override;

    void BeginPage() override;
    void EndPage() override;
    std::int32_t IsPixelDevice() override { return 1; }
    std::int32_t CanRenderGroups() override { return 1; }
    std::int32_t GetKind() override { return kRasterKind; }

    void SaveState() override;
    void RestoreState() override;
    void ClipPath() override;
    void StrokePath() override;
    void FillPath() override;

    // Images keep a prepared copy (blue-green-red, rows top first) as their device data.
    void PrepareImageKeyed(PdfImage& image) override;
    void PrepareImage(PdfImage& image) override;
    void ReleaseImageKeyed(PdfImage& image) override;
    void ReleaseImage(PdfImage& image) override;
    // Copies the image into the colour plane inside the clip mask, skipping key-coloured
    // pixels of a keyed image.
    void DrawImage(PdfImage& image, double x, double y) override;
    // Paints the colour through the image's channels (0 paints fully, 255 leaves the pixel)
    // inside the clip mask.
    void DrawImageMask(PdfImage& image, double x, double y, std::uint32_t rgb) override;
    // Paints through the clip mask in the fill transparency (a shading fill solidly where the
    // mask is not 255), one colour query per pixel.
    bool PaintPixels(const v5r::Rect& area,
                     const std::function<bool(double, double, PdfRGB&)>& colorAt) override;

    // Fonts are engine fonts of the font manager's shared engine with a typeface at the
    // font's device size and orientation; glyphs are drawn as cached glyph images.
    void InitFont(PdfFont& font) override;
    void ReleaseFont(PdfFont& font) override;
    void DrawGlyph(PdfFont& font, std::int32_t code, double x, double y) override;
    PdfImage* GetGlyphImage(PdfFont& font, std::int32_t code) override;
    // Paints each glyph image of the run in the text colour, or in the link-text colour over
    // URI links when that switch is on.
    void DrawText(PdfFont& font, const v5r::Rect& box, const std::vector<v5r::Point>& positions,
                  const std::vector<std::uint32_t>& codes) override;
    // Renders a command list onto fresh surfaces over a device rectangle and gives them as a
    // new RGB image owned by the caller; a group less than a pixel wide or high gives a blank
    // 4 x 4 gray image. May run inside a page: the page's surfaces and clips are set back.
    PdfImage* RenderGroup(std::vector<std::unique_ptr<PdfCmd>>& commands, const PdfMatrix& matrix,
                          const v5r::Rect& rect, PdfDirectObj* resources) override;

    // Copies a box of the colour plane (device pixels) to the output.
    virtual void Blit(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) = 0;
    // Renders a rectangle of device pixels of the attached page in one pass into a new RGB
    // image: as wide as the rectangle rounded up to a multiple of 4, as high as the rectangle
    // rounded (at least one row). Areas beyond one surface's limit take one pass per strip.
    virtual std::unique_ptr<PdfImage> RenderToImage(v5r::Rect rect, std::uint16_t flags);
    // The picture of RenderToImage resampled by block averages to width × height pixels as its
    // rows are rendered, without a buffer of the rectangle's size: the image's samples are the
    // resampled picture. Throws "PdfImage::MakeRGB() - Image too large" for a size past the
    // RGB cap.
    std::unique_ptr<PdfImage> RenderToReducedImage(v5r::Rect rect, std::uint16_t flags,
                                                   std::int32_t width, std::int32_t height);
    // The picture of RenderToImage handed row by row, top first, to take as red-green-blue
    // bytes of the rounded-up width, so that a picture of any height is rendered within one
    // surface's memory. Throws "PdfDevice_for_DType::RenderToRows() - Invalid image size" for a
    // rectangle wider than one surface row.
    void RenderToRows(v5r::Rect rect, std::uint16_t flags,
                      const std::function<void(const std::uint8_t*)>& take);
    // The width and height of the picture RenderToImage gives for a rectangle.
    static std::pair<std::int32_t, std::int32_t> PictureSize(const v5r::Rect& rect);

    virtual void StrokeDirect();
    virtual void StrokeClipped();
    virtual void FillPattern();
    // Paints the stroke with its pattern: the pattern fills the stroke's box, clipped to the
    // stroke's outline.
    virtual void StrokePattern();
    virtual void FillDirect();
    virtual void FillClipped();

    // Gives up the three planes between renders: they become the thread's spare when larger
    // than the spare it holds (the next render of this or another device of the thread takes
    // them), else they are freed. Devices of one thread that take turns then share one set.
    void ReleasePlanes();

    // Grows the three planes to a byte budget: a fifth for each 8-bit plane, three fifths for
    // the colour plane. Buffers only grow.
    void EnsureBuffers(std::size_t bytes);

    // Blend of one channel: weight 0 gives the new value, 255 the old one. Inline: it runs
    // for every channel of every painted pixel.
    static std::uint8_t Blend(std::uint8_t fresh, std::uint8_t old, std::uint8_t weight) {
        if (weight == 0) return fresh;
        if (weight == 255) return old;
        // An arithmetic shift: a negative product rounds toward minus infinity.
        const int product = (fresh - old) * weight;
        return static_cast<std::uint8_t>(fresh - (product >> 8));
    }

    const Surface& GetColorPlane() const { return color_; }
    const Surface& GetMaskPlane() const { return mask_; }
    std::int32_t GetSurfaceX() const { return surfaceX_; }
    std::int32_t GetSurfaceY() const { return surfaceY_; }
    const std::vector<ClipEntry>& GetClipStack() const { return clipStack_; }
    bool IsMaskStale() const { return maskStale_; }
    bool GetMaskedPaint() const { return maskedPaint_; }
    // The colour plane's pixel at device (x, y) as red, green, blue; white outside it.
    PdfRGB GetSurfacePixel(std::int32_t x, std::int32_t y) const;
    // The band of the last RenderBands: its rows, and how many passes it made.
    std::int32_t GetBandRows() const { return bandRows_; }
    std::int32_t GetBandCount() const { return bandCount_; }

protected:
    // The route decision of a paint: the masked-paint flag from the colour, against the
    // previous paint's colour.
    void PrepareStyle(PdfRGB color);
    bool HasClipEntries() const;
    // The area of a render: the clip box cut to the device rectangle, or the device
    // rectangle when the clip box is empty.
    v5r::Rect RenderArea();
    // Set while the device renders a rectangle or a group into memory only; the subclasses
    // then answer the one-pass rectangle as device rectangle and clip box and copy nothing.
    bool IsOnePass() const { return onePass_ != 0; }
    const v5r::Rect& GetOnePassRect() const { return onePassRect_; }
    // For subclasses that paint coverage of their own: the coverage plane, the paint box of
    // a path grown by whole pixels, the composite of coverage through the clip mask, and
    // whether copies wait for the page end.
    Surface& GetCoveragePlane() { return coverage_; }
    PixelBox GetPaintBox(const PdfPath& path, double grow) const { return PaintBox(path, grow); }
    void CompositeCoverage(const PixelBox& box, PdfRGB color) { CompositeBox(box, color, false); }
    bool CopiesAtEnd() const { return (renderFlags_ & kCopyAtEnd) != 0; }
    // Lets later paints of the page be copied out as they are drawn.
    void ClearCopyAtEnd() { renderFlags_ &= static_cast<std::uint16_t>(~kCopyAtEnd); }

private:
    class RenderGuard;
    class GroupScope;
    struct GlyphFont;

    // The engine font of a font (its embedded program, or its substitute when it has none,
    // when substitutes are asked for or when the program cannot be loaded); fills the
    // handle's key and substitute flag.
    platform::dtype::DtId LoadEngineFont(PdfFont& font, GlyphFont& handle);

    // The glyph image of a code drawn in the font's typeface; nothing for a glyph without ink.
    PdfGlyphCache::Glyph RasterizeGlyph(PdfFont& font, const GlyphFont& handle,
                                        std::int32_t code);
    // A new glyph image (owned by the caller) of a glyph's coverage, null for a glyph without
    // one.
    PdfImage* GlyphImage(const PdfGlyphCache::Glyph& glyph);

    // The first channel of a prepared image, rows top first; empty without one.
    std::vector<std::uint8_t> PreparedChannel(const PdfImage& image) const;
    std::shared_ptr<const TextClip> MakeTextClip(PdfCmd_Text& command);
    // Adds the filled glyph of a stroking font's code to a clip: clips take the glyph's
    // inside, not its stroke.
    void AddFilledGlyph(PdfFont& font, std::uint32_t code, v5r::Point origin, TextClip& clip);
    // Merges a run of text clips from the clip stack into the coverage plane.
    void MergeTextClip(const TextClip& clip);
    // Adds the coverage plane to the mask inside the clip box; 255 outside it. `previous` is
    // the clip box before this region, outside which the mask is 255 already.
    void MergeCoverage(const PixelBox& previous);
    std::uint32_t TextColor() const;
    std::uint32_t GlyphColor(v5r::Point position, std::uint32_t textColor);

    PreparedImage* Prepare(PdfImage& image);
    // DrawImageMask for an image of one channel: only each row's ink is visited.
    void DrawGrayMask(const PreparedImage& prepared, std::int32_t left, std::int32_t top,
                      const PixelBox& box, const std::uint8_t paint[3]);
    // The box of a prepared image drawn at whole pixel (x, y), cut to the surface.
    PixelBox ImageBox(const PreparedImage& prepared, std::int32_t x, std::int32_t y) const;
    void CopyOut(const PixelBox& box);
    // One row of the colour plane over device pixels (left .. left + width, y) in blue-green-red
    // order: the plane's own row where the surface covers it all, else a copy in line with
    // white where it does not. With painted, also the run of the row's columns (from left)
    // outside which it is white.
    const std::uint8_t* ColorRow(std::vector<std::uint8_t>& line, std::int32_t left, std::int32_t y,
                                 std::int32_t width, PaintedRows::Span* painted = nullptr) const;
    // Takes one row of a render and the run of its columns outside which it is white.
    using RowTaker = std::function<void(const std::uint8_t*, PaintedRows::Span)>;
    // Renders a rectangle of device pixels in passes as RenderToImage does and hands each of
    // its rows, top first, to take as blue-green-red bytes of the rounded-up width. A pass's
    // three planes take at most passBytes (whole rows, one row at least).
    void RenderRows(v5r::Rect rect, std::uint16_t flags, const RowTaker& take,
                    std::size_t passBytes = kMaxSurfaceBytes);

    void InitClipPath();
    void ApplyKnockouts();
    void SelectPlane(Surface& plane, int bitsPerPixel);
    void SelectStyle(std::uint8_t transparency, PdfRGB color, const char* failure);
    // Fills a shape into the selected plane, moved by minus the surface origin.
    void PaintShape(const DTypeShape& shape, const PixelBox& box, bool evenOdd);
    // Marks what PaintShape may paint of the colour plane for a paint box.
    void MarkShape(const PixelBox& box);
    PixelBox PaintBox(const PdfPath& path, double grow) const;
    PixelBox SurfaceBox() const;
    void ResetBox(Surface& plane, const PixelBox& box, std::uint8_t value);
    // Sets every pixel of a plane to value, only its painted runs when they are known.
    void Clear(Surface& plane, int bytesPerPixel, std::uint8_t value);
    // Widens the colour plane's painted runs to a box of device pixels.
    void MarkPainted(const PixelBox& box);
    void CompositeBox(const PixelBox& box, PdfRGB color, bool solid);
    void Fill(bool clipped);
    void Stroke(bool clipped);
    PixelBox StrokeBox() const;
    // Narrows the clip mask to a stroke outline within its box.
    void MergeOutlineClip(const DTypeShape& outline, const PixelBox& box);
    DTypeShape StrokeShape() const;
    bool SnapToPixels() const { return (GetRenderOptions() & 1) != 0; }
    void ResizePlanes(std::int32_t width, std::int32_t height);
    std::uint8_t* Pixel(Surface& plane, int bytesPerPixel, std::int32_t x, std::int32_t y);
    const std::uint8_t* Pixel(const Surface& plane, int bytesPerPixel, std::int32_t x,
                              std::int32_t y) const;

    struct EngineDeleter {
        void operator()(platform::dtype::DTypeEngine* engine) const;
    };
    std::unique_ptr<platform::dtype::DTypeEngine, EngineDeleter> engine_;
    Surface mask_;
    Surface coverage_;
    Surface color_;
    std::int32_t surfaceX_ = 0;
    std::int32_t surfaceY_ = 0;
    v5r::Rect savedClip_;
    bool maskStale_ = true;
    // Set by InitClipPath when no clip narrows the page: the mask is 0 everywhere then.
    bool maskOpen_ = false;
    PixelBox clipBox_;
    std::vector<ClipEntry> clipStack_;
    std::uint16_t renderFlags_ = 0;
    bool maskedPaint_ = false;
    PdfRGB lastColor_;
    std::int32_t bandRows_ = 0;
    std::int32_t bandCount_ = 0;
    std::int32_t onePass_ = 0;
    v5r::Rect onePassRect_;
};
