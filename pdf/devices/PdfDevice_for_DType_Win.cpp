/*
 * Copies the raster device's painted boxes to a screen or printer context and draws dashed strokes
 * with a pen. BeginPage saves the context, measures the print scale and fills the copy header that
 * Blit uses until EndPage restores the context. A dashed stroke clears its box in the stroke
 * bitmap, has StrokeDashed draw the path there, moves the rows to the coverage plane, composites
 * them and copies the box out. Undashed strokes, and dashed ones when no stroke bitmap can be
 * made, go to the base class.
 */
#include "pdf/devices/PdfDevice_for_DType_Win.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "pdf/content/color/PdfColorSpace.h"
#include "pdf/content/engine/PdfEngine.h"

namespace {

// Coordinates beyond any context; conversions to 32-bit stay in range.
constexpr double kCoordinateLimit = 1 << 30;
// Dash lengths beyond this many device pixels are taken as this.
constexpr double kMaxDashLength = 1 << 20;
constexpr std::int32_t kPixelsPerMeter = 640;

std::int32_t Trunc(double value) {
    // NaN is the one value unequal to itself; it becomes 0 here because clamp would let it through
    // to the cast, which is undefined for it.
    if (!(value == value)) return 0;
    return static_cast<std::int32_t>(
        std::trunc(std::clamp(value, -kCoordinateLimit, kCoordinateLimit)));
}

// The numbers are PDF line cap styles; 0 and unknown values give the flat cap, just as Join falls
// back to the miter.
std::uint32_t EndCap(std::uint16_t lineCap) {
    switch (lineCap) {
        case 1:
            return gdi::kPsEndcapRound;
        case 2:
            return gdi::kPsEndcapSquare;
        default:
            return gdi::kPsEndcapFlat;
    }
}

std::uint32_t Join(std::uint16_t lineJoin) {
    switch (lineJoin) {
        case 1:
            return gdi::kPsJoinRound;
        case 2:
            return gdi::kPsJoinBevel;
        default:
            return gdi::kPsJoinMiter;
    }
}

gdi::PointL DevicePoint(v5r::Point point) { return {Trunc(point.x), Trunc(point.y)}; }

}  // namespace

// For lengths 2.25 and 1, up to five repetitions are tried. Four of them give 2 1 3 1 2 1 2 1,
// which is 13 pixels for a true length of 13, so the error is 0 and these eight entries are
// returned.
std::vector<std::uint32_t> PdfDevice_for_DType_Win::DashStyle(const std::vector<double>& lengths) {
    if (lengths.empty()) return {};
    const std::size_t count = lengths.size();
    // Whole division: three entries are tried up to 3 times over, and a pattern of more than ten
    // entries just once.
    const std::size_t repeats = std::max<std::size_t>(kRepeatEntries / count, 1);
    std::vector<std::uint32_t> style;
    double realTotal = 0;
    double intTotal = 0;
    double carried = 0;
    std::size_t best = 1;
    double bestError = std::numeric_limits<double>::infinity();
    for (std::size_t repeat = 1; repeat <= repeats; ++repeat) {
        for (double length : lengths) {
            length = std::isfinite(length) ? std::clamp(length, 0.0, kMaxDashLength) : 0.0;
            // No entry falls below one pixel, which also keeps intTotal above zero for the
            // division below. The excess is taken from later entries: 0 and 3 become 1 and 2.
            const double rounded = std::max(1.0, std::trunc(length + carried + 0.5));
            style.push_back(static_cast<std::uint32_t>(rounded));
            realTotal += length;
            intTotal += rounded;
            carried = realTotal - intTotal;
        }
        const double error = std::fabs(carried / intTotal);
        if (error < bestError) {
            bestError = error;
            best = repeat;
        }
    }
    // Drops the repetitions tried after the best one; the second limit matters for patterns that
    // are themselves longer than a pen accepts.
    style.resize(std::min(best * count, kMaxStyleEntries));
    return style;
}

PdfDevice_for_DType_Win::PdfDevice_for_DType_Win() = default;

PdfDevice_for_DType_Win::~PdfDevice_for_DType_Win() { ReleaseEngine(); }

v5r::Rect& PdfDevice_for_DType_Win::GetDeviceRect(v5r::Rect& out) {
    if (IsOnePass()) return out = GetOnePassRect();
    if (!dc_) return GetClipBox(out);
    if (dc_->IsPrinting()) {
        const gdi::SizeL viewport = dc_->GetViewportExt();
        return out = v5r::Rect(0, 0, viewport.cx, viewport.cy);
    }
    gdi::Window* window = dc_->GetWindow();
    if (!window) return GetClipBox(out);
    // The scroll position is added so that the rectangle is in the coordinates of the scrolled
    // content: with a client area 400 high, scrolled down by 300, it spans 300 to 700.
    const gdi::RectL client = window->GetClientRect();
    return out = v5r::Rect(window->GetScrollPos(gdi::kSbHorz) + client.left,
                           window->GetScrollPos(gdi::kSbVert) + client.top,
                           client.right - client.left, client.bottom - client.top);
}

v5r::Rect& PdfDevice_for_DType_Win::GetClipBox(v5r::Rect& out) {
    if (IsOnePass()) return out = GetOnePassRect();
    if (!dc_) return out = v5r::Rect();
    gdi::RectL box;
    dc_->GetClipBox(box);
    // Widened to double before subtracting, so that edges far apart cannot overflow 32 bits.
    return out = v5r::Rect(box.left, box.top, static_cast<double>(box.right) - box.left,
                           static_cast<double>(box.bottom) - box.top);
}

void PdfDevice_for_DType_Win::SetClipRect(v5r::Rect rect) {
    if (!dc_) return;
    const std::int32_t x = Trunc(rect.x + 0.5);
    const std::int32_t y = Trunc(rect.y + 0.5);
    const std::int32_t w = Trunc(rect.width + 0.5);
    const std::int32_t h = Trunc(rect.height + 0.5);
    dc_->BeginPath();
    dc_->MoveToEx(x, y);
    dc_->LineTo(x, y + h);
    dc_->LineTo(x + w, y + h);
    dc_->LineTo(x + w, y);
    dc_->LineTo(x, y);
    dc_->EndPath();
    // Copy mode replaces the old clip instead of cutting it further, so a later call can also make
    // the clip larger.
    dc_->SelectClipPath(gdi::kRgnCopy);
}

void PdfDevice_for_DType_Win::BeginPage() {
    if (dc_) {
        // Lets EndPage undo the clip paths and the window extent that are set while the page is
        // drawn.
        savedDC_ = dc_->SaveDC();
        if (dc_->IsPrinting()) {
            const gdi::SizeL window = dc_->GetWindowExt();
            const gdi::SizeL viewport = dc_->GetViewportExt();
            // Must be measured before the first Blit, which sets the window extent equal to the
            // viewport; after that the ratio would read 1. A window 1000 wide on a viewport of
            // 4000 gives 4.
            scaleX_ = window == viewport ? 1.0 : static_cast<double>(viewport.cx) / window.cx;
            scaleY_ = window == viewport ? 1.0 : static_cast<double>(viewport.cy) / window.cy;
        }
    }
    // The base class begins first because the header below takes its size from the colour plane.
    PdfDevice_for_DType::BeginPage();
    if (IsOnePass()) return;
    const Surface& color = GetColorPlane();
    copyHeader_ = gdi::BitmapInfoHeader{};
    copyHeader_.width = color.record.width;
    copyHeader_.height = color.record.height;
    copyHeader_.bitCount = 24;
    copyHeader_.compression = gdi::kBiRgb;
    // The header field has 32 bits, so a larger buffer size is capped rather than wrapped.
    copyHeader_.sizeImage = static_cast<std::uint32_t>(
        std::min<std::size_t>(color.buffer.size(), std::numeric_limits<std::uint32_t>::max()));
    copyHeader_.xPelsPerMeter = kPixelsPerMeter;
    copyHeader_.yPelsPerMeter = kPixelsPerMeter;
    drawDib_ = std::make_unique<gdi::DrawDib>();
}

void PdfDevice_for_DType_Win::EndPage() {
    // Comes first because Blit does nothing once drawDib_ is gone, so a copy made while the page
    // ends still needs it.
    PdfDevice_for_DType::EndPage();
    if (!IsOnePass()) drawDib_.reset();
    FreeStrokeBitmap();
    if (dc_ && savedDC_ != 0) dc_->RestoreDC(savedDC_);
    // Zero means nothing is saved, so a second EndPage does not restore again.
    savedDC_ = 0;
}

void PdfDevice_for_DType_Win::CreateStrokeBitmap() {
    FreeStrokeBitmap();
    const Surface& color = GetColorPlane();
    gdi::BitmapInfoHeader header;
    header.width = color.record.width;
    header.height = color.record.height;
    header.bitCount = 8;
    header.clrUsed = 2;
    // The pen's colour lands on palette index 0 or 1. As coverage both are practically full ink,
    // since 255 stands for none, and the real colour is applied only when compositing.
    strokeBitmap_ = gdi::Bitmap::CreateDibSection(header, {{0, 0, 0, 0}, {255, 255, 255, 0}});
    if (!strokeBitmap_) return;
    strokePixels_ = strokeBitmap_->Bits();
    memoryDC_ = gdi::DeviceContext::CreateCompatibleDC(nullptr);
    previousBitmap_ = memoryDC_->SelectBitmap(strokeBitmap_.get());
    // With this origin the path can be drawn in device coordinates: the surface's left top pixel
    // falls on column 0, row 0.
    memoryDC_->SetWindowOrgEx(GetSurfaceX(), GetSurfaceY());
}

bool PdfDevice_for_DType_Win::StrokeBitmapFits() const {
    if (!strokeBitmap_ || !memoryDC_) return false;
    const Surface& color = GetColorPlane();
    const gdi::PointL origin = memoryDC_->GetWindowOrg();
    // The origin counts as much as the size: for an equally large surface at another place, the
    // strokes would land shifted.
    return strokeBitmap_->Width() == color.record.width &&
           strokeBitmap_->Height() == color.record.height && origin.x == GetSurfaceX() &&
           origin.y == GetSurfaceY();
}

void PdfDevice_for_DType_Win::FreeStrokeBitmap() {
    // GDI does not delete a bitmap that is selected into a context, so the earlier one goes back
    // in first, then the context goes, then the bitmap. With nothing created, the whole method has
    // no effect.
    if (memoryDC_) memoryDC_->SelectBitmap(previousBitmap_);
    memoryDC_.reset();
    previousBitmap_ = nullptr;
    strokeBitmap_.reset();
    strokePixels_ = nullptr;
}

void PdfDevice_for_DType_Win::Blit(std::int32_t x0, std::int32_t y0, std::int32_t x1,
                                   std::int32_t y1) {
    if (IsOnePass() || !dc_ || !drawDib_) return;
    const std::int32_t w = x1 - x0;
    const std::int32_t h = y1 - y0;
    const std::int32_t sx = x0 - GetSurfaceX();
    const std::int32_t sy = y0 - GetSurfaceY();
    const void* bits = GetColorPlane().buffer.data();
    if (!dc_->IsPrinting()) {
        drawDib_->Draw(*dc_, x0, y0, w, h, copyHeader_, bits, sx, sy, w, h);
        return;
    }
    const gdi::SizeL viewport = dc_->GetViewportExt();
    // Makes one logical unit one printer pixel, so that the scaling is done only once, by the
    // factors below.
    if (!(dc_->GetWindowExt() == viewport)) dc_->SetWindowExtEx(viewport.cx, viewport.cy);
    // The colour plane is stored bottom-up, where StretchDIBits counts source rows from the
    // bottom.
    const std::int32_t fromBottom = copyHeader_.height - sy - h;
    // The source row is counted from the bottom: in a plane 100 high, a box 20 high starting at
    // row 10 has fromBottom 70.
    gdi::StretchDIBits(*dc_, Trunc(x0 * scaleX_), Trunc(y0 * scaleY_), Trunc(scaleX_ * w),
                       Trunc(scaleY_ * h), sx, fromBottom, w, h, bits, copyHeader_,
                       gdi::kDibRgbColors, gdi::kSrcCopy);
}

void PdfDevice_for_DType_Win::StrokeDirect() {
    if (GetEngine()->GetState().dash.empty()) {
        PdfDevice_for_DType::StrokeDirect();
        return;
    }
    StrokeThroughPen(false);
}

void PdfDevice_for_DType_Win::StrokeClipped() {
    if (GetEngine()->GetState().dash.empty()) {
        PdfDevice_for_DType::StrokeClipped();
        return;
    }
    StrokeThroughPen(true);
}

void PdfDevice_for_DType_Win::StrokeThroughPen(bool clipped) {
    const PdfGraphicsState& state = GetEngine()->GetState();
    if (!state.strokeSpace || !state.path) return;
    // Most pages have no dashed line: the page-sized stroke bitmap is made at the first one.
    if (!StrokeBitmapFits()) CreateStrokeBitmap();
    // Asked again to learn whether the creation worked; if not, the base class draws the stroke.
    if (!StrokeBitmapFits()) {
        if (clipped) {
            PdfDevice_for_DType::StrokeClipped();
        } else {
            PdfDevice_for_DType::StrokeDirect();
        }
        return;
    }
    PixelBox box = GetPaintBox(*state.path, state.lineWidthInt);
    v5r::Rect clip;
    // An empty clip box does not narrow the paint box. Without a context the clip box is the zero
    // rectangle, and cutting to it would leave nothing to paint.
    if (clipped && !GetClipBox(clip).IsEmpty()) {
        box.x0 = std::max(box.x0, Trunc(clip.x));
        box.y0 = std::max(box.y0, Trunc(clip.y));
        box.x1 = std::min(box.x1, Trunc(clip.x + clip.width));
        box.y1 = std::min(box.y1, Trunc(clip.y + clip.height));
    }
    if (box.Empty()) return;
    const std::int32_t left = box.x0 - GetSurfaceX();
    const auto width = static_cast<std::size_t>(box.x1 - box.x0);
    // Only the box is reset to no ink. Older strokes may remain outside it, but the copy below
    // reads the same box and never meets them.
    for (std::int32_t y = box.y0; y < box.y1; ++y)
        std::fill_n(strokeBitmap_->Row(y - GetSurfaceY()) + left, width, std::uint8_t{255});
    StrokeDashed();
    // The stroke bitmap and the coverage plane share size and row order.
    Surface& coverage = GetCoveragePlane();
    const std::size_t stride = static_cast<std::size_t>(coverage.record.width);
    for (std::int32_t y = box.y0; y < box.y1; ++y) {
        const std::int32_t row = y - GetSurfaceY();
        // Row 0 is the top one but is stored last: in a plane 100 high it is stored row 99.
        const std::size_t stored = static_cast<std::size_t>(coverage.record.height - 1 - row);
        std::copy_n(strokeBitmap_->Row(row) + left, width,
                    coverage.buffer.begin() + static_cast<std::ptrdiff_t>(stored * stride) + left);
    }
    CompositeCoverage(box, state.strokeSpace->ColorToRGB(state.strokeColor));
    if (!CopiesAtEnd()) Blit(box.x0, box.y0, box.x1, box.y1);
}

void PdfDevice_for_DType_Win::StrokeDashed() {
    const PdfGraphicsState& state = GetEngine()->GetState();
    if (!memoryDC_ || !state.path || !state.strokeSpace) return;
    std::uint32_t style = gdi::kPsGeometric | EndCap(state.lineCap) | Join(state.lineJoin);
    if (state.lineJoin == 0) memoryDC_->SetMiterLimit(state.miterLimit);
    const PdfRGB color = state.strokeSpace->ColorToRGB(state.strokeColor);
    const gdi::LogBrush brush{gdi::kBsSolid, gdi::PaletteRgb(color.red, color.green, color.blue)};
    lastPenStyle_.clear();
    if (styledPens_ && !state.dash.empty()) {
        // A dash is a user-space length along the line: it scales with the length of the
        // mapped unit vector, whatever the rotation.
        const v5r::Point unit = state.ctm.TransformVector({1, 0});
        // A matrix that turns by 90 degrees and doubles maps the unit vector to (0, 2), so the
        // scale is 2 and a dash of 3 becomes 6 pixels.
        const double scale = std::hypot(unit.x, unit.y);
        std::vector<double> lengths;
        lengths.reserve(state.dash.size());
        for (double length : state.dash) lengths.push_back(std::fabs(length) * scale);
        lastPenStyle_ = DashStyle(lengths);
        style |= gdi::kPsUserStyle;
    }
    const auto width = static_cast<std::uint32_t>(std::max(state.lineWidthInt, 0));
    std::unique_ptr<gdi::Pen> pen = gdi::Pen::Create(style, width, brush, lastPenStyle_);
    // Without a pen the box stays at 255, so the caller composites no ink.
    if (!pen) return;
    gdi::Pen* previous = memoryDC_->SelectPen(pen.get());
    const PdfPath& path = *state.path;
    for (std::size_t i = 0; i < path.GetSubpathCount(); ++i) {
        const PdfPath::Subpath& subpath = path.GetSubpath(i);
        if (subpath.empty()) continue;
        memoryDC_->BeginPath();
        const gdi::PointL start = DevicePoint(subpath.front().start);
        memoryDC_->MoveToEx(start.x, start.y);
        for (const PdfPathSegment& segment : subpath) {
            const gdi::PointL end = DevicePoint(segment.end);
            // Lines are stored as curves whose control points sit on their ends.
            const bool straight =
                segment.control1 == segment.start && segment.control2 == segment.end;
            if (straight) {
                memoryDC_->LineTo(end.x, end.y);
                continue;
            }
            const gdi::PointL points[3] = {DevicePoint(segment.control1),
                                           DevicePoint(segment.control2), end};
            memoryDC_->PolyBezierTo(points, 3);
        }
        // Joins the last segment to the first with the line join; otherwise both ends would get
        // caps.
        if (path.IsClosed(i)) memoryDC_->CloseFigure();
        memoryDC_->EndPath();
        memoryDC_->StrokePath();
    }
    // The pen is destroyed on return and must not be selected then.
    memoryDC_->SelectPen(previous);
}
