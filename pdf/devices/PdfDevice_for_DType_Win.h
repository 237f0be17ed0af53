#pragma once
// The raster device shown on a device context: a window's context on screen, or a printer or
// other mapped context when printing. The device rectangle and clip box come from the context,
// clipping is a clip path on it, and every painted box is copied to it (DrawDib on screens,
// StretchDIBits scaled by the context's viewport-to-window ratio on printers). Dashed strokes
// are drawn with a geometric pen into a private 8-bit stroke bitmap and then composited like
// any other coverage.
//
// Without a context the device still renders: the device rectangle falls back to the clip box
// and the clip box to zero, copies go nowhere and strokes are the raster device's. While the
// raster device renders one pass into memory, the one-pass rectangle is the device rectangle
// and the clip box, and nothing is copied out.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "pdf/devices/PdfDevice_for_DType.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/DibTransfer.h"
#include "platform/gdi/Pen.h"
#include "platform/gdi/Window.h"

class PdfDevice_for_DType_Win : public PdfDevice_for_DType {
public:
    // The most entries of a pen's style: repetitions of the dash pattern are cut to fit.
    static constexpr std::size_t kMaxStyleEntries = gdi::Pen::kMaxStyleEntries;
    // The dash pattern is repeated at most this many entries' worth (ten entries).
    static constexpr std::size_t kRepeatEntries = 10;

    // The integer dash style of a pattern of device-pixel lengths: 1 to k repetitions, k = 10
    // / entries (at least 1), are tried with the error carried from length to length; the
    // count of least absolute relative error wins, the first on ties.
    static std::vector<std::uint32_t> DashStyle(const std::vector<double>& lengths);

    PdfDevice_for_DType_Win();
    ~PdfDevice_for_DType_Win() override;

    // The context drawn on (not owned); null for none. The page control sets it before every
    // render.
    void SetDC(gdi::DeviceContext* dc) { dc_ = dc; }
    gdi::DeviceContext* GetDC() const { return dc_; }
    // Takes a window's context into a holder that releases it when it goes.
    static gdi::WindowDC AcquireWindowDC(gdi::Window& window) { return gdi::WindowDC(window); }
    // Nonzero when the system is taken to draw user-styled pens (Windows NT 5 or later); on
    // by default. When off, dashed strokes are drawn solid, still through the pen.
    void SetStyledPens(bool on) { styledPens_ = on; }
    bool GetStyledPens() const { return styledPens_; }

    v5r::Rect& GetDeviceRect(v5r::Rect& out) override;
    v5r::Rect& GetClipBox(v5r::Rect& out) override;
    // Rounds each of x, y, width and height to the nearest whole pixel and makes that
    // rectangle the context's clip path.
    void SetClipRect(v5r::Rect rect) override;

    void BeginPage() override;
    void EndPage() override;
    void Blit(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) override;
    void StrokeDirect() override;
    void StrokeClipped() override;

    double GetScaleX() const { return scaleX_; }
    double GetScaleY() const { return scaleY_; }
    const gdi::BitmapInfoHeader& GetCopyHeader() const { return copyHeader_; }
    // The stroke bitmap of the current page; null between pages.
    const gdi::Bitmap* GetStrokeBitmap() const { return strokeBitmap_.get(); }
    // The integer style of the last dashed stroke drawn through the pen (empty for a solid
    // pen).
    const std::vector<std::uint32_t>& GetLastPenStyle() const { return lastPenStyle_; }

protected:
    // Draws the current path with a geometric pen into the memory context.
    void StrokeDashed();

private:
    void StrokeThroughPen(bool clipped);
    bool PrintingDC() const { return dc_ && dc_->IsPrinting(); }
    void CreateStrokeBitmap();
    // The stroke bitmap matches the current surfaces (a group rendered inside the page
    // replaces them for a while).
    bool StrokeBitmapFits() const;
    void FreeStrokeBitmap();

    double scaleX_ = 1.0;
    double scaleY_ = 1.0;
    gdi::DeviceContext* dc_ = nullptr;
    std::int32_t savedDC_ = 0;
    std::unique_ptr<gdi::DrawDib> drawDib_;
    gdi::BitmapInfoHeader copyHeader_;
    std::unique_ptr<gdi::Bitmap> strokeBitmap_;
    gdi::Bitmap* previousBitmap_ = nullptr;
    std::uint8_t* strokePixels_ = nullptr;
    std::unique_ptr<gdi::DeviceContext> memoryDC_;
    bool styledPens_ = true;
    std::vector<std::uint32_t> lastPenStyle_;
};
