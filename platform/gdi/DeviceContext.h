#pragma once
// A device context: the drawing state of one target and the calls that draw on it. The target
// is a Cairo image surface (a window's back buffer), a Cairo PDF surface (a printer: device
// pixels at its resolution, the printing flag set) or, for a memory context, the bitmap
// selected into it. The context keeps the state callers read back: saved states, the mapping
// (window and viewport origins and extents), the clip path and clip box, the current path, the
// selected pen and bitmap and the miter limit.
//
// Coordinates given to the calls are logical; the mapping turns them into device pixels. Paths
// are kept in device pixels from the moment their points are given, as GDI keeps them. A
// context is used by one thread at a time; the pens and bitmaps selected into it stay owned
// by the caller and must outlive their selection.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/gdi/Bitmap.h"

namespace gdi {

struct Brush;
class Font;
class Pen;
class Window;

struct PointL {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const PointL&) const = default;
};
struct SizeL {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
    bool operator==(const SizeL&) const = default;
};
struct RectL {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    bool operator==(const RectL&) const = default;
};

// Mapping modes.
constexpr int kMmText = 1;
constexpr int kMmAnisotropic = 8;
// Region kinds answered by GetClipBox (0 is an error).
constexpr int kNullRegion = 1;
constexpr int kSimpleRegion = 2;
constexpr int kComplexRegion = 3;
// SelectClipPath mode: the path replaces the clip.
constexpr int kRgnCopy = 5;
// GetDeviceCaps indexes.
constexpr int kHorzRes = 8;
constexpr int kVertRes = 10;
constexpr int kLogPixelsX = 88;
constexpr int kLogPixelsY = 90;
// Raster operation of plain copies, and the colour usage of StretchDIBits.
constexpr std::uint32_t kSrcCopy = 0x00CC0020;
constexpr std::uint32_t kDibRgbColors = 0;
// SRCAND: the source ANDed into the destination.
constexpr std::uint32_t kSrcAnd = 0x008800C6;
// Background modes.
constexpr int kTransparent = 1;
constexpr int kOpaque = 2;
// Text alignment bits: horizontal (left, right, centre), vertical (top, bottom, baseline) and
// the use and update of the current position.
constexpr std::uint32_t kTaNoUpdateCp = 0;
constexpr std::uint32_t kTaUpdateCp = 1;
constexpr std::uint32_t kTaLeft = 0;
constexpr std::uint32_t kTaRight = 2;
constexpr std::uint32_t kTaCenter = 6;
constexpr std::uint32_t kTaHorizontalMask = 6;
constexpr std::uint32_t kTaTop = 0;
constexpr std::uint32_t kTaBottom = 8;
constexpr std::uint32_t kTaBaseline = 24;
constexpr std::uint32_t kTaVerticalMask = 24;

class DeviceContext {
public:
    enum class Kind { kSurface, kPrinter, kMemory };

    // A context drawing on an image surface (RGB24 or ARGB32) that belongs to a window, or to
    // none. The context holds a reference to the surface.
    static std::unique_ptr<DeviceContext> CreateForSurface(cairo_surface_t* surface,
                                                           Window* window = nullptr);
    // A printer context drawing on a PDF surface whose pages measure width × height points,
    // with dotsPerInch device pixels to the inch; null for a resolution below 1.
    static std::unique_ptr<DeviceContext> CreatePrinter(cairo_surface_t* pdf, double widthPoints,
                                                        double heightPoints,
                                                        std::int32_t dotsPerInch);
    // A printer context drawing on a print job's Cairo context: width × height device pixels
    // at dotsPerInch, where the job's current matrix maps device pixels to its surface (the
    // job's toolkit has placed it on the sheet). The job owns its pages: EndPage and EndDoc
    // are the job's, not this context's. Null for a resolution below 1 or no context.
    static std::unique_ptr<DeviceContext> CreatePrinterOn(cairo_t* job, std::int32_t width,
                                                          std::int32_t height,
                                                          std::int32_t dotsPerInch);
    // CreateCompatibleDC: a memory context with no bitmap selected (it draws nothing until one
    // is).
    static std::unique_ptr<DeviceContext> CreateCompatibleDC(const DeviceContext* dc);

    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;
    ~DeviceContext();

    Kind GetKind() const { return kind_; }
    // The MFC printing flag: set on printer contexts.
    bool IsPrinting() const { return kind_ == Kind::kPrinter; }
    // The window the context belongs to, or null.
    Window* GetWindow() const { return window_; }
    std::int32_t GetDeviceCaps(int index) const;

    // SaveDC gives the new save level (1 for the first); RestoreDC takes a level, or a
    // negative count of levels back from the top, and fails for anything else.
    std::int32_t SaveDC();
    bool RestoreDC(std::int32_t id);

    int SetMapMode(int mode);
    int GetMapMode() const { return state_.mapMode; }
    // Extents count only in the anisotropic mode; zero extents are refused.
    bool SetWindowExtEx(std::int32_t cx, std::int32_t cy, SizeL* previous = nullptr);
    bool SetViewportExtEx(std::int32_t cx, std::int32_t cy, SizeL* previous = nullptr);
    bool SetWindowOrgEx(std::int32_t x, std::int32_t y, PointL* previous = nullptr);
    bool SetViewportOrgEx(std::int32_t x, std::int32_t y, PointL* previous = nullptr);
    SizeL GetWindowExt() const { return state_.windowExt; }
    SizeL GetViewportExt() const { return state_.viewportExt; }
    PointL GetWindowOrg() const { return state_.windowOrg; }
    PointL GetViewportOrg() const { return state_.viewportOrg; }
    // A logical point in device pixels, and back.
    void LogicalToDevice(double& x, double& y) const;
    void DeviceToLogical(double& x, double& y) const;

    // The smallest logical rectangle around the drawable area (the target cut by the clip
    // path) and the kind of the clip.
    int GetClipBox(RectL& out) const;

    bool BeginPath();
    // Inside a path these add to it; outside one MoveToEx sets the current position and LineTo
    // draws a line from it with the selected pen (black, one unit wide, when none is).
    bool MoveToEx(std::int32_t x, std::int32_t y, PointL* previous = nullptr);
    bool LineTo(std::int32_t x, std::int32_t y);
    bool GetCurrentPositionEx(PointL* point) const;
    // Cubic curves from the current point, three points each.
    bool PolyBezierTo(const PointL* points, std::size_t count);
    bool CloseFigure();
    bool EndPath();
    // The ended path becomes the clip (only kRgnCopy); the path is used up.
    bool SelectClipPath(int mode);
    // Strokes the ended path with the selected pen, without anti-aliasing; the path is used
    // up.
    bool StrokePath();
    bool HasClipPath() const { return state_.clip != nullptr; }

    // SelectObject for bitmaps (memory contexts only; null elsewhere) and pens; each gives
    // the previous selection.
    Bitmap* SelectBitmap(Bitmap* bitmap);
    Pen* SelectPen(Pen* pen);
    Bitmap* GetBitmap() const { return state_.bitmap; }
    Pen* GetPen() const { return state_.pen; }
    bool SetMiterLimit(double limit, double* previous = nullptr);
    double GetMiterLimit() const { return state_.miterLimit; }

    // Text (the definitions are in DeviceContextText.cpp). The selected font stays owned by
    // the caller; without one the default face at the default height is used. The text is
    // drawn in the text colour, over the background colour when the background mode is
    // kOpaque. TextOut places the text by the alignment bits; with kTaUpdateCp it starts at
    // the current position, ignores x and y and moves the position past the text (leftwards
    // for right-aligned text, not at all for centred text).
    Font* SelectFont(Font* font);
    Font* GetFont() const { return state_.font; }
    ColorRef SetTextColor(ColorRef color);
    ColorRef GetTextColor() const { return state_.textColor; }
    ColorRef SetBkColor(ColorRef color);
    int SetBkMode(int mode);
    int GetBkMode() const { return state_.bkMode; }
    std::uint32_t SetTextAlign(std::uint32_t align);
    std::uint32_t GetTextAlign() const { return state_.textAlign; }
    bool TextOut(std::int32_t x, std::int32_t y, std::string_view text);
    // The advance width and the cell height of the text in logical units.
    bool GetTextExtentPoint32(std::string_view text, SizeL* size) const;
    // Fills the rectangle, right and bottom edges excluded, with the brush's colour.
    bool FillRect(const RectL& rect, const Brush& brush);
    // StretchBlt from the bitmap selected into a memory context, kSrcCopy or kSrcAnd, scaling
    // without smoothing. A one-bit bitmap gives this context's text colour for its 0 bits and
    // the background colour for its 1 bits. kSrcAnd is done per pixel on image surfaces and
    // as a multiplication on printers (the same for black, white and either against white);
    // into memory contexts only kSrcCopy is done. False for other raster operations and for
    // sources without a bitmap.
    bool StretchBlt(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                    const DeviceContext& source, std::int32_t xSrc, std::int32_t ySrc,
                    std::int32_t wSrc, std::int32_t hSrc, std::uint32_t rop);

    // Printing: EndPage finishes the current page of a printer's surface, EndDoc the file;
    // both false on a context made on a print job.
    bool EndPage();
    bool EndDoc();

    // Copies a rectangle of pixels to a logical rectangle of the context, scaling without
    // smoothing. The pixels are Cairo RGB24; the clip applies. Used by the bitmap transfers.
    bool PaintPixels(cairo_surface_t* pixels, double x, double y, double width, double height);

private:
    struct PathOp {
        enum Type { kMove, kLine, kCurve, kClose } type;
        double x[3];
        double y[3];
    };
    using Path = std::vector<PathOp>;
    struct State {
        int mapMode = kMmText;
        PointL windowOrg;
        PointL viewportOrg;
        SizeL windowExt{1, 1};
        SizeL viewportExt{1, 1};
        std::shared_ptr<const Path> clip;
        Bitmap* bitmap = nullptr;
        Pen* pen = nullptr;
        double miterLimit = 10;
        Font* font = nullptr;
        ColorRef textColor = 0;
        ColorRef bkColor = 0xFFFFFF;
        int bkMode = kOpaque;
        std::uint32_t textAlign = kTaLeft | kTaTop | kTaNoUpdateCp;
    };

    DeviceContext(Kind kind, cairo_surface_t* surface, Window* window, std::int32_t width,
                  std::int32_t height, double pointsPerPixel);

    // The device's drawable area in device pixels.
    std::int32_t DeviceWidth() const;
    std::int32_t DeviceHeight() const;
    // A Cairo context on a target in device pixels with the clip applied: the context's own
    // surface, or for memory contexts a surface of bitmap pixels whose top-left pixel is the
    // device pixel (x, y).
    cairo_t* OpenTarget(cairo_surface_t* target, std::int32_t x, std::int32_t y) const;
    static void AddPath(cairo_t* cr, const Path& path, double shift);
    static void PaintOnto(cairo_t* cr, cairo_surface_t* pixels, double x, double y, double width,
                          double height);
    // Device pixels of one logical unit of pen width and dash length.
    double PenScale() const;
    void StrokeOnto(cairo_t* cr, const Pen& pen) const;
    bool StrokeIntoBitmap(const Pen& pen);
    bool PaintIntoBitmap(cairo_surface_t* pixels, double x, double y, double width, double height);
    bool AddPoint(PathOp::Type type, const double* xs, const double* ys, int count);
    // Device pixels of one logical unit of text height.
    double TextScale() const;
    // The selected font, or the default one.
    const Font* TextFont() const;
    // A Cairo context for text on the target, with the font set at its device size.
    cairo_t* OpenText(cairo_surface_t* target) const;
    // The rectangle (x, y, width, height) of the selected bitmap's pixels as a Cairo RGB24
    // surface; one-bit pixels in the two colours, pixels outside the bitmap white. Null
    // without a bitmap.
    cairo_surface_t* BitmapPixels(std::int32_t x, std::int32_t y, std::int32_t width,
                                  std::int32_t height, ColorRef zeroColor, ColorRef oneColor) const;
    bool AndPixels(cairo_surface_t* pixels, double x, double y, double width, double height);

    Kind kind_;
    cairo_surface_t* surface_;
    Window* window_;
    std::int32_t width_;
    std::int32_t height_;
    double pointsPerPixel_;
    // Device pixels to the printer surface's units.
    cairo_matrix_t printerMatrix_;
    // Made on a print job's context, whose pages the job ends.
    bool onJob_ = false;
    State state_;
    std::vector<State> saved_;
    Path path_;
    // The default font, made on first use by the text calls.
    mutable std::unique_ptr<Font> defaultFont_;
    // The current position and the start of the open figure, in device pixels.
    struct DevicePoint {
        double x = 0;
        double y = 0;
    };
    DevicePoint current_;
    DevicePoint figureStart_;
    bool inPath_ = false;
    bool pathEnded_ = false;
};

}  // namespace gdi
