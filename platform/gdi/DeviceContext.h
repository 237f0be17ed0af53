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
#include <vector>

#include "platform/gdi/Bitmap.h"

namespace gdi {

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
    bool MoveToEx(std::int32_t x, std::int32_t y);
    bool LineTo(std::int32_t x, std::int32_t y);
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

    // Printing: EndPage finishes the current page of a printer's surface, EndDoc the file.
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

    Kind kind_;
    cairo_surface_t* surface_;
    Window* window_;
    std::int32_t width_;
    std::int32_t height_;
    double pointsPerPixel_;
    State state_;
    std::vector<State> saved_;
    Path path_;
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
