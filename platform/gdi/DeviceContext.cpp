#include "platform/gdi/DeviceContext.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/gdi/Font.h"
#include "platform/gdi/Pen.h"

namespace gdi {

namespace {

constexpr double kPointsPerInch = 72;
// Device pixels beyond any target; conversions to 32-bit stay in range.
constexpr double kCoordinateLimit = 1 << 30;
// Screens and memory bitmaps count this many pixels to the inch.
constexpr std::int32_t kScreenDpi = 96;

std::int32_t RoundPixel(double value) {
    if (!(value == value)) return 0;
    return static_cast<std::int32_t>(
        std::lround(std::clamp(value, -kCoordinateLimit, kCoordinateLimit)));
}

cairo_line_cap_t CairoCap(std::uint32_t style) {
    switch (style & kPsEndcapMask) {
        case kPsEndcapFlat:
            return CAIRO_LINE_CAP_BUTT;
        case kPsEndcapSquare:
            return CAIRO_LINE_CAP_SQUARE;
        default:
            return CAIRO_LINE_CAP_ROUND;
    }
}

cairo_line_join_t CairoJoin(std::uint32_t style) {
    switch (style & kPsJoinMask) {
        case kPsJoinMiter:
            return CAIRO_LINE_JOIN_MITER;
        case kPsJoinBevel:
            return CAIRO_LINE_JOIN_BEVEL;
        default:
            return CAIRO_LINE_JOIN_ROUND;
    }
}

// A box of device pixels, inclusive-exclusive.
struct PixelBounds {
    std::int32_t x0 = 0;
    std::int32_t y0 = 0;
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    PixelBounds Cut(const PixelBounds& other) const {
        return {std::max(x0, other.x0), std::max(y0, other.y0), std::min(x1, other.x1),
                std::min(y1, other.y1)};
    }
};

}  // namespace

std::unique_ptr<DeviceContext> DeviceContext::CreateForSurface(cairo_surface_t* surface,
                                                               Window* window) {
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return nullptr;
    return std::unique_ptr<DeviceContext>(
        new DeviceContext(Kind::kSurface, surface, window, cairo_image_surface_get_width(surface),
                          cairo_image_surface_get_height(surface), 1.0));
}

std::unique_ptr<DeviceContext> DeviceContext::CreatePrinter(cairo_surface_t* pdf,
                                                            double widthPoints, double heightPoints,
                                                            std::int32_t dotsPerInch) {
    if (!pdf || dotsPerInch < 1) return nullptr;
    const double pixelsPerPoint = dotsPerInch / kPointsPerInch;
    return std::unique_ptr<DeviceContext>(
        new DeviceContext(Kind::kPrinter, pdf, nullptr, RoundPixel(widthPoints * pixelsPerPoint),
                          RoundPixel(heightPoints * pixelsPerPoint), 1 / pixelsPerPoint));
}

std::unique_ptr<DeviceContext> DeviceContext::CreatePrinterOn(cairo_t* job, std::int32_t width,
                                                              std::int32_t height,
                                                              std::int32_t dotsPerInch) {
    if (!job || dotsPerInch < 1) return nullptr;
    std::unique_ptr<DeviceContext> dc(new DeviceContext(Kind::kPrinter, cairo_get_target(job), nullptr,
                                                        width, height, kPointsPerInch / dotsPerInch));
    cairo_get_matrix(job, &dc->printerMatrix_);
    dc->onJob_ = true;
    return dc;
}

std::unique_ptr<DeviceContext> DeviceContext::CreateCompatibleDC(const DeviceContext*) {
    return std::unique_ptr<DeviceContext>(
        new DeviceContext(Kind::kMemory, nullptr, nullptr, 0, 0, 1.0));
}

DeviceContext::DeviceContext(Kind kind, cairo_surface_t* surface, Window* window,
                             std::int32_t width, std::int32_t height, double pointsPerPixel)
    : kind_(kind),
      surface_(surface ? cairo_surface_reference(surface) : nullptr),
      window_(window),
      width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pointsPerPixel_(pointsPerPixel) {
    cairo_matrix_init_scale(&printerMatrix_, pointsPerPixel, pointsPerPixel);
}

DeviceContext::~DeviceContext() {
    if (surface_) cairo_surface_destroy(surface_);
}

std::int32_t DeviceContext::DeviceWidth() const {
    if (kind_ != Kind::kMemory) return width_;
    return state_.bitmap ? state_.bitmap->Width() : 1;
}

std::int32_t DeviceContext::DeviceHeight() const {
    if (kind_ != Kind::kMemory) return height_;
    return state_.bitmap ? state_.bitmap->Height() : 1;
}

std::int32_t DeviceContext::GetDeviceCaps(int index) const {
    switch (index) {
        case kHorzRes:
            return DeviceWidth();
        case kVertRes:
            return DeviceHeight();
        case kLogPixelsX:
        case kLogPixelsY:
            return kind_ == Kind::kPrinter ? RoundPixel(kPointsPerInch / pointsPerPixel_)
                                           : kScreenDpi;
        default:
            return 0;
    }
}

std::int32_t DeviceContext::SaveDC() {
    saved_.push_back(state_);
    return static_cast<std::int32_t>(saved_.size());
}

bool DeviceContext::RestoreDC(std::int32_t id) {
    const auto levels = static_cast<std::int64_t>(saved_.size());
    const std::int64_t level = id < 0 ? levels + id + 1 : id;
    if (id == 0 || level < 1 || level > levels) return false;
    state_ = saved_[static_cast<std::size_t>(level - 1)];
    saved_.resize(static_cast<std::size_t>(level - 1));
    return true;
}

int DeviceContext::SetMapMode(int mode) {
    if (mode != kMmText && mode != kMmAnisotropic) return 0;
    const int previous = state_.mapMode;
    state_.mapMode = mode;
    return previous;
}

bool DeviceContext::SetWindowExtEx(std::int32_t cx, std::int32_t cy, SizeL* previous) {
    if (previous) *previous = state_.windowExt;
    if (state_.mapMode != kMmAnisotropic) return true;
    if (cx == 0 || cy == 0) return false;
    state_.windowExt = {cx, cy};
    return true;
}

bool DeviceContext::SetViewportExtEx(std::int32_t cx, std::int32_t cy, SizeL* previous) {
    if (previous) *previous = state_.viewportExt;
    if (state_.mapMode != kMmAnisotropic) return true;
    if (cx == 0 || cy == 0) return false;
    state_.viewportExt = {cx, cy};
    return true;
}

bool DeviceContext::SetWindowOrgEx(std::int32_t x, std::int32_t y, PointL* previous) {
    if (previous) *previous = state_.windowOrg;
    state_.windowOrg = {x, y};
    return true;
}

bool DeviceContext::SetViewportOrgEx(std::int32_t x, std::int32_t y, PointL* previous) {
    if (previous) *previous = state_.viewportOrg;
    state_.viewportOrg = {x, y};
    return true;
}

void DeviceContext::LogicalToDevice(double& x, double& y) const {
    x -= state_.windowOrg.x;
    y -= state_.windowOrg.y;
    if (state_.mapMode == kMmAnisotropic) {
        x = x * state_.viewportExt.cx / state_.windowExt.cx;
        y = y * state_.viewportExt.cy / state_.windowExt.cy;
    }
    x += state_.viewportOrg.x;
    y += state_.viewportOrg.y;
}

void DeviceContext::DeviceToLogical(double& x, double& y) const {
    x -= state_.viewportOrg.x;
    y -= state_.viewportOrg.y;
    if (state_.mapMode == kMmAnisotropic) {
        x = x * state_.windowExt.cx / state_.viewportExt.cx;
        y = y * state_.windowExt.cy / state_.viewportExt.cy;
    }
    x += state_.windowOrg.x;
    y += state_.windowOrg.y;
}

int DeviceContext::GetClipBox(RectL& out) const {
    PixelBounds box{0, 0, DeviceWidth(), DeviceHeight()};
    bool rectangular = true;
    if (state_.clip) {
        double minX = kCoordinateLimit, minY = kCoordinateLimit;
        double maxX = -kCoordinateLimit, maxY = -kCoordinateLimit;
        for (const PathOp& op : *state_.clip) {
            const int points = op.type == PathOp::kCurve ? 3 : op.type == PathOp::kClose ? 0 : 1;
            rectangular = rectangular && op.type != PathOp::kCurve;
            for (int i = 0; i < points; ++i) {
                minX = std::min(minX, op.x[i]);
                minY = std::min(minY, op.y[i]);
                maxX = std::max(maxX, op.x[i]);
                maxY = std::max(maxY, op.y[i]);
            }
        }
        // A rectangle: straight edges through all four corners of the bounds and nowhere
        // else.
        unsigned corners = 0;
        for (const PathOp& op : *state_.clip) {
            if (op.type != PathOp::kLine && op.type != PathOp::kMove) continue;
            const bool left = op.x[0] == minX, right = op.x[0] == maxX;
            const bool top = op.y[0] == minY, bottom = op.y[0] == maxY;
            rectangular = rectangular && (left || right) && (top || bottom);
            corners |= (left ? 1u : 0u) << (top ? 0 : 1) | (right ? 4u : 0u) << (top ? 0 : 1);
        }
        rectangular = rectangular && corners == 0xF;
        box = box.Cut({RoundPixel(std::floor(minX)), RoundPixel(std::floor(minY)),
                       RoundPixel(std::ceil(maxX)), RoundPixel(std::ceil(maxY))});
    }
    if (box.Empty()) {
        out = {};
        return kNullRegion;
    }
    double left = box.x0, top = box.y0, right = box.x1, bottom = box.y1;
    DeviceToLogical(left, top);
    DeviceToLogical(right, bottom);
    out = {RoundPixel(std::min(left, right)), RoundPixel(std::min(top, bottom)),
           RoundPixel(std::max(left, right)), RoundPixel(std::max(top, bottom))};
    return rectangular ? kSimpleRegion : kComplexRegion;
}

bool DeviceContext::BeginPath() {
    path_.clear();
    inPath_ = true;
    pathEnded_ = false;
    return true;
}

bool DeviceContext::AddPoint(PathOp::Type type, const double* xs, const double* ys, int count) {
    if (!inPath_) return false;
    const bool figureOpen = !path_.empty() && path_.back().type != PathOp::kClose;
    if (type != PathOp::kMove && !figureOpen) {
        path_.push_back({PathOp::kMove, {current_.x, 0, 0}, {current_.y, 0, 0}});
        figureStart_ = current_;
    }
    PathOp op{type, {0, 0, 0}, {0, 0, 0}};
    for (int i = 0; i < count; ++i) {
        op.x[i] = xs[i];
        op.y[i] = ys[i];
        LogicalToDevice(op.x[i], op.y[i]);
    }
    if (type == PathOp::kMove) figureStart_ = {op.x[0], op.y[0]};
    current_ = {op.x[count - 1], op.y[count - 1]};
    path_.push_back(op);
    return true;
}

bool DeviceContext::MoveToEx(std::int32_t x, std::int32_t y, PointL* previous) {
    if (previous) GetCurrentPositionEx(previous);
    const double xs[1] = {static_cast<double>(x)};
    const double ys[1] = {static_cast<double>(y)};
    if (inPath_) return AddPoint(PathOp::kMove, xs, ys, 1);
    current_ = {xs[0], ys[0]};
    LogicalToDevice(current_.x, current_.y);
    return true;
}

bool DeviceContext::LineTo(std::int32_t x, std::int32_t y) {
    const double xs[1] = {static_cast<double>(x)};
    const double ys[1] = {static_cast<double>(y)};
    if (inPath_) return AddPoint(PathOp::kLine, xs, ys, 1);
    // A line outside a path is a path of its own, stroked at once; a path being ended and not
    // yet used stays as it is.
    Path kept = std::move(path_);
    const bool ended = pathEnded_;
    BeginPath();
    path_.push_back({PathOp::kMove, {current_.x, 0, 0}, {current_.y, 0, 0}});
    AddPoint(PathOp::kLine, xs, ys, 1);
    EndPath();
    const bool done = StrokePath();
    path_ = std::move(kept);
    pathEnded_ = ended;
    return done;
}

bool DeviceContext::GetCurrentPositionEx(PointL* point) const {
    if (!point) return false;
    double x = current_.x, y = current_.y;
    DeviceToLogical(x, y);
    *point = {RoundPixel(x), RoundPixel(y)};
    return true;
}

bool DeviceContext::PolyBezierTo(const PointL* points, std::size_t count) {
    if (!inPath_ || !points || count % 3 != 0) return false;
    for (std::size_t i = 0; i < count; i += 3) {
        const double xs[3] = {static_cast<double>(points[i].x),
                              static_cast<double>(points[i + 1].x),
                              static_cast<double>(points[i + 2].x)};
        const double ys[3] = {static_cast<double>(points[i].y),
                              static_cast<double>(points[i + 1].y),
                              static_cast<double>(points[i + 2].y)};
        AddPoint(PathOp::kCurve, xs, ys, 3);
    }
    return true;
}

bool DeviceContext::CloseFigure() {
    if (!inPath_ || path_.empty() || path_.back().type == PathOp::kClose) return false;
    path_.push_back({PathOp::kClose, {0, 0, 0}, {0, 0, 0}});
    current_ = figureStart_;
    return true;
}

bool DeviceContext::EndPath() {
    if (!inPath_) return false;
    inPath_ = false;
    pathEnded_ = true;
    return true;
}

bool DeviceContext::SelectClipPath(int mode) {
    if (mode != kRgnCopy || !pathEnded_) return false;
    state_.clip = std::make_shared<const Path>(std::move(path_));
    path_.clear();
    pathEnded_ = false;
    return true;
}

Bitmap* DeviceContext::SelectBitmap(Bitmap* bitmap) {
    if (kind_ != Kind::kMemory) return nullptr;
    Bitmap* previous = state_.bitmap;
    state_.bitmap = bitmap;
    return previous;
}

Pen* DeviceContext::SelectPen(Pen* pen) {
    Pen* previous = state_.pen;
    state_.pen = pen;
    return previous;
}

bool DeviceContext::SetMiterLimit(double limit, double* previous) {
    if (previous) *previous = state_.miterLimit;
    if (!(limit >= 1)) return false;
    state_.miterLimit = limit;
    return true;
}

bool DeviceContext::EndPage() {
    if (kind_ != Kind::kPrinter || onJob_) return false;
    cairo_t* cr = cairo_create(surface_);
    cairo_show_page(cr);
    cairo_destroy(cr);
    return true;
}

bool DeviceContext::EndDoc() {
    if (kind_ != Kind::kPrinter || onJob_) return false;
    cairo_surface_finish(surface_);
    return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS;
}

void DeviceContext::AddPath(cairo_t* cr, const Path& path, double shift) {
    cairo_new_path(cr);
    for (const PathOp& op : path) {
        switch (op.type) {
            case PathOp::kMove:
                cairo_move_to(cr, op.x[0] + shift, op.y[0] + shift);
                break;
            case PathOp::kLine:
                cairo_line_to(cr, op.x[0] + shift, op.y[0] + shift);
                break;
            case PathOp::kCurve:
                cairo_curve_to(cr, op.x[0] + shift, op.y[0] + shift, op.x[1] + shift,
                               op.y[1] + shift, op.x[2] + shift, op.y[2] + shift);
                break;
            case PathOp::kClose:
                cairo_close_path(cr);
                break;
        }
    }
}

cairo_t* DeviceContext::OpenTarget(cairo_surface_t* target, std::int32_t x, std::int32_t y) const {
    cairo_t* cr = cairo_create(target);
    if (kind_ == Kind::kPrinter) cairo_set_matrix(cr, &printerMatrix_);
    cairo_translate(cr, -x, -y);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    if (state_.clip) {
        AddPath(cr, *state_.clip, 0);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_clip(cr);
    }
    return cr;
}

double DeviceContext::PenScale() const {
    if (state_.mapMode != kMmAnisotropic) return 1;
    return std::fabs(static_cast<double>(state_.viewportExt.cx) / state_.windowExt.cx);
}

void DeviceContext::StrokeOnto(cairo_t* cr, const Pen& pen) const {
    const double scale = PenScale();
    cairo_set_line_width(cr, std::max(pen.Width() * scale, 1.0));
    cairo_set_line_cap(cr, CairoCap(pen.Style()));
    cairo_set_line_join(cr, CairoJoin(pen.Style()));
    cairo_set_miter_limit(cr, state_.miterLimit);
    std::vector<double> dashes;
    for (std::uint32_t dash : pen.Dashes()) dashes.push_back(dash * scale);
    cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
    const ColorRef color = pen.Color();
    cairo_set_source_rgb(cr, (color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                         ((color >> 16) & 0xFF) / 255.0);
    // Pen positions address pixel centres.
    AddPath(cr, path_, 0.5);
    cairo_stroke(cr);
}

bool DeviceContext::StrokePath() {
    if (!pathEnded_) return false;
    const Pen* pen = state_.pen;
    std::unique_ptr<Pen> black;
    if (!pen) {
        black = Pen::Create(kPsGeometric, 1, LogBrush{});
        pen = black.get();
    }
    bool done = true;
    if (kind_ == Kind::kMemory) {
        done = StrokeIntoBitmap(*pen);
    } else {
        cairo_t* cr = OpenTarget(surface_, 0, 0);
        StrokeOnto(cr, *pen);
        cairo_destroy(cr);
    }
    path_.clear();
    pathEnded_ = false;
    return done;
}

bool DeviceContext::StrokeIntoBitmap(const Pen& pen) {
    Bitmap* bitmap = state_.bitmap;
    if (!bitmap) return false;
    double minX = kCoordinateLimit, minY = kCoordinateLimit;
    double maxX = -kCoordinateLimit, maxY = -kCoordinateLimit;
    for (const PathOp& op : path_) {
        const int points = op.type == PathOp::kCurve ? 3 : op.type == PathOp::kClose ? 0 : 1;
        for (int i = 0; i < points; ++i) {
            minX = std::min(minX, op.x[i]);
            minY = std::min(minY, op.y[i]);
            maxX = std::max(maxX, op.x[i]);
            maxY = std::max(maxY, op.y[i]);
        }
    }
    // Room for wide pens, square caps and miters.
    const double grow = pen.Width() * PenScale() * std::max(state_.miterLimit, 2.0) + 2;
    const PixelBounds box =
        PixelBounds{RoundPixel(std::floor(minX - grow)), RoundPixel(std::floor(minY - grow)),
                    RoundPixel(std::ceil(maxX + grow)), RoundPixel(std::ceil(maxY + grow))}
            .Cut({0, 0, bitmap->Width(), bitmap->Height()});
    if (box.Empty()) return true;
    cairo_surface_t* coverage =
        cairo_image_surface_create(CAIRO_FORMAT_A8, box.x1 - box.x0, box.y1 - box.y0);
    cairo_t* cr = OpenTarget(coverage, box.x0, box.y0);
    StrokeOnto(cr, pen);
    cairo_destroy(cr);
    cairo_surface_flush(coverage);
    const std::uint8_t* data = cairo_image_surface_get_data(coverage);
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(coverage));
    const std::uint8_t index = bitmap->NearestIndex(pen.Color());
    const ColorRef color = pen.Color();
    for (std::int32_t y = box.y0; y < box.y1; ++y) {
        const std::uint8_t* alpha = data + static_cast<std::size_t>(y - box.y0) * stride;
        std::uint8_t* row = bitmap->Row(y);
        for (std::int32_t x = box.x0; x < box.x1; ++x) {
            if (alpha[x - box.x0] == 0) continue;
            if (bitmap->BitCount() == 8) {
                row[x] = index;
                continue;
            }
            std::uint8_t* pixel = row + 3 * static_cast<std::size_t>(x);
            pixel[0] = static_cast<std::uint8_t>(color >> 16);
            pixel[1] = static_cast<std::uint8_t>(color >> 8);
            pixel[2] = static_cast<std::uint8_t>(color);
        }
    }
    cairo_surface_destroy(coverage);
    return true;
}

bool DeviceContext::PaintPixels(cairo_surface_t* pixels, double x, double y, double width,
                                double height) {
    double x1 = x + width, y1 = y + height;
    LogicalToDevice(x, y);
    LogicalToDevice(x1, y1);
    if (kind_ == Kind::kMemory) return PaintIntoBitmap(pixels, x, y, x1 - x, y1 - y);
    cairo_t* cr = OpenTarget(surface_, 0, 0);
    PaintOnto(cr, pixels, x, y, x1 - x, y1 - y);
    cairo_destroy(cr);
    return true;
}

void DeviceContext::PaintOnto(cairo_t* cr, cairo_surface_t* pixels, double x, double y,
                              double width, double height) {
    const int pw = cairo_image_surface_get_width(pixels);
    const int ph = cairo_image_surface_get_height(pixels);
    if (pw == 0 || ph == 0 || width == 0 || height == 0) return;
    cairo_translate(cr, x, y);
    cairo_scale(cr, width / pw, height / ph);
    cairo_set_source_surface(cr, pixels, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, 0, 0, pw, ph);
    cairo_fill(cr);
}

bool DeviceContext::PaintIntoBitmap(cairo_surface_t* pixels, double x, double y, double width,
                                    double height) {
    Bitmap* bitmap = state_.bitmap;
    if (!bitmap || bitmap->BitCount() != 24) return false;
    cairo_surface_t* target =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, bitmap->Width(), bitmap->Height());
    auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(target));
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(target)) / 4;
    for (std::int32_t row = 0; row < bitmap->Height(); ++row) {
        const std::uint8_t* source = bitmap->Row(row);
        std::uint32_t* out = data + static_cast<std::size_t>(row) * stride;
        for (std::int32_t column = 0; column < bitmap->Width(); ++column, source += 3)
            out[column] = 0xFF000000u | std::uint32_t{source[2]} << 16 |
                          std::uint32_t{source[1]} << 8 | source[0];
    }
    cairo_surface_mark_dirty(target);
    cairo_t* cr = OpenTarget(target, 0, 0);
    PaintOnto(cr, pixels, x, y, width, height);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    for (std::int32_t row = 0; row < bitmap->Height(); ++row) {
        std::uint8_t* out = bitmap->Row(row);
        const std::uint32_t* source = data + static_cast<std::size_t>(row) * stride;
        for (std::int32_t column = 0; column < bitmap->Width(); ++column, out += 3) {
            out[0] = static_cast<std::uint8_t>(source[column]);
            out[1] = static_cast<std::uint8_t>(source[column] >> 8);
            out[2] = static_cast<std::uint8_t>(source[column] >> 16);
        }
    }
    cairo_surface_destroy(target);
    return true;
}

}  // namespace gdi
