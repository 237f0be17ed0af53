/*
 * Renders a page as a series of bands and keeps the planes, clip stack and page start and end that
 * painting relies on. RenderBands narrows the clip box to one band and starts the engine;
 * BeginPage sizes the planes from that clip box, and EndPage applies knockouts, makes any delayed
 * copy and sets the clip box back. Clip changes only edit a stack and mark the mask stale, leaving
 * its making to the next paint that needs it. Plane buffers pass between the devices of a thread
 * through one spare set.
 */
#include "pdf/devices/PdfDevice_for_DType.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "pdf/content/engine/PdfCmd_Text.h"
#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/content/page/PdfView.h"
#include "pdf/document/PdfBead.h"
#include "platform/dtype/DTypeEngine.h"
#include "support/core/V5R_Exception.h"

namespace dt = platform::dtype;

namespace {

// Device coordinates far beyond any surface, so that conversions never overflow.
constexpr double kCoordinateLimit = 1 << 30;

// Cuts toward zero, so 7.9 gives 7 and -0.5 gives 0. NaN, the one value not equal to itself, gives
// 0, because casting it to an integer is undefined.
std::int32_t ToPixel(double value) {
    if (!(value == value)) return 0;
    return static_cast<std::int32_t>(
        std::trunc(std::clamp(value, -kCoordinateLimit, kCoordinateLimit)));
}

// A width rounded down to a multiple of 4 after adding 3; 4 when that gives 0.
std::int32_t AlignedWidth(double width) {
    // 10.9 becomes 10, then 13, then 12. With a multiple of 4 pixels, rows of one and of three
    // bytes a pixel both fill whole groups of 4 bytes.
    const std::int64_t aligned = (std::int64_t{std::max(ToPixel(width), 0)} + 3) & ~std::int64_t{3};
    return aligned == 0 ? 4 : static_cast<std::int32_t>(aligned);
}

std::size_t Bytes(std::int32_t width, std::int32_t height, std::size_t perPixel) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * perPixel;
}

v5r::Rect CutTo(const v5r::Rect& rect, const v5r::Rect& limit) {
    return rect.Intersect(limit.x, limit.y, limit.width, limit.height);
}

constexpr const char kKnockoutTitle[] = "** KNOCKOUT **";

// The plane buffers of the last device of this thread to go, kept for the next device that
// needs planes no larger: memory touched for the first time costs a page fault for each page,
// which over the planes of a large render costs more than painting it.
struct SparePlanes {
    boost::container::vector<std::uint8_t> mask;
    boost::container::vector<std::uint8_t> coverage;
    boost::container::vector<std::uint8_t> color;
    PaintedRows maskPainted;
    PaintedRows colorPainted;
};
// One set for each thread, so planes change hands without a lock; a device destroyed on another
// thread leaves its planes there.
thread_local SparePlanes spare;

}  // namespace

// Restores the clip box a band render began with and ends the render, on every way out.
class PdfDevice_for_DType::RenderGuard {
public:
    RenderGuard(PdfDevice_for_DType& device, const v5r::Rect& clip)
        : device_(device), clip_(clip) {}
    // A copy would set the clip back and end the render a second time.
    RenderGuard(const RenderGuard&) = delete;
    RenderGuard& operator=(const RenderGuard&) = delete;
    ~RenderGuard() {
        device_.SetClipRect(clip_);
        device_.EndRender(0);
    }

private:
    PdfDevice_for_DType& device_;
    v5r::Rect clip_;
};

void PdfDevice_for_DType::EngineDeleter::operator()(dt::DTypeEngine* engine) const {
    dt::f_exit(engine);
}

PdfDevice_for_DType::PdfDevice_for_DType() {
    dt::Handle handle = nullptr;
    const std::uint8_t reserved[20] = {};
    dt::f_ini_min(&handle, 2048000, reserved);
    // The handle is owned before the calls that follow, so the engine is released even if one of
    // them throws.
    engine_.reset(handle);
    dt::f_new_dvc(handle, 1.0);
    dt::f_set_clp(handle, 0, 0, 0, 0, 0);
    dt::f_set_hnt(handle, 0);
}

PdfDevice_for_DType::~PdfDevice_for_DType() {
    ReleaseEngine();
    ReleasePlanes();
}

void PdfDevice_for_DType::ReleasePlanes() {
    // The three planes grow together, so the mask's size stands for the whole set. A set no larger
    // than the spare is freed below instead.
    if (mask_.buffer.size() > spare.mask.size()) {
        spare.mask = std::move(mask_.buffer);
        spare.coverage = std::move(coverage_.buffer);
        spare.color = std::move(color_.buffer);
        // The runs must travel with the buffers whose contents they describe; otherwise the next
        // Clear could skip pixels that are still painted.
        spare.maskPainted = std::move(mask_.painted);
        spare.colorPainted = std::move(color_.painted);
    }
    for (Surface* surface : {&mask_, &coverage_, &color_}) {
        surface->buffer = {};
        // The record holds a pointer into the buffer just given up, so it is reset too.
        surface->record = {};
        surface->painted.Forget();
    }
}

// Clips of the page attached before must not narrow the new one.
void PdfDevice_for_DType::AttachPage(PdfView* page) {
    clipStack_.clear();
    maskStale_ = true;
    PdfDevice::AttachPage(page);
}

// The request is capped first: at most 52,428,800 bytes, which is 10,485,760 for each 8-bit plane.
// Planes that are already large enough stay as they are; otherwise their contents are lost, so
// callers paint only afterwards.
void PdfDevice_for_DType::EnsureBuffers(std::size_t bytes) {
    bytes = std::min(bytes, kMaxSurfaceBytes);
    const std::size_t plane = bytes / 5;
    if (mask_.buffer.size() >= plane) return;
    const std::array<std::pair<Surface*, std::size_t>, 3> planes{
        {{&mask_, plane}, {&coverage_, plane}, {&color_, 3 * bytes / 5}}};
    // Both sizes are checked because the divisions round separately: 7 bytes ask for 1 in the mask
    // but 4 in the colour plane.
    if (spare.mask.size() >= plane && spare.color.size() >= 3 * bytes / 5) {
        mask_.buffer = std::move(spare.mask);
        coverage_.buffer = std::move(spare.coverage);
        color_.buffer = std::move(spare.color);
        mask_.painted = std::move(spare.maskPainted);
        color_.painted = std::move(spare.colorPainted);
        spare = {};
        for (Surface* surface : {&mask_, &coverage_, &color_})
            surface->record.pixels = surface->buffer.data();
        return;
    }
    for (const auto& [surface, size] : planes) {
        // A fresh buffer: the old contents are not kept, and untouched pages cost nothing.
        surface->buffer = {};
        // The new bytes are left unset, so the runs are forgotten below and the next Clear fills
        // whole rows.
        surface->buffer.resize(size, boost::container::default_init);
        surface->record.pixels = surface->buffer.data();
        surface->painted.Forget();
    }
}

// Only the records change: rows are packed at the new width from the start of each buffer.
// EnsureBuffers must have made room for width times height pixels before this.
void PdfDevice_for_DType::ResizePlanes(std::int32_t width, std::int32_t height) {
    for (Surface* surface : {&mask_, &coverage_, &color_}) {
        surface->record.width = width;
        surface->record.height = height;
        surface->record.pixels = surface->buffer.data();
    }
}

v5r::Rect PdfDevice_for_DType::RenderArea() {
    v5r::Rect device;
    GetDeviceRect(device);
    v5r::Rect clip;
    GetClipBox(clip);
    return clip.IsEmpty() ? device : CutTo(clip, device);
}

void PdfDevice_for_DType::Render(std::uint16_t flags) { RenderBands(flags); }

void PdfDevice_for_DType::RenderBands(std::uint16_t flags) {
    renderFlags_ = flags;
    // Knockouts recolour the finished picture in EndPage, so nothing may be copied out before
    // then.
    if ((flags & PdfEngine::kNoViewUpdate) || GetKnockout()) renderFlags_ |= kCopyAtEnd;
    EnsureBuffers(kBandBudget);
    const v5r::Rect area = RenderArea();
    const std::int32_t x0 = ToPixel(area.x);
    std::int32_t y = ToPixel(area.y);
    const std::int32_t width = AlignedWidth(area.width);
    // A width of 1000 gives 6553600 / 3000 = 2184 rows, so an area 5000 high takes three passes,
    // starting at rows 0, 2184 and 4368.
    const auto budgetRows =
        static_cast<double>(kBandBudget / (3 * static_cast<std::size_t>(width)));
    // At least one row a band, so that the loop always advances.
    const std::int32_t rows = std::max(ToPixel(std::min(budgetRows, area.height)), 1);
    const std::int32_t end = ToPixel(area.y + area.height);
    // The clip box is read before the loop replaces it, and the guard puts it back even when a
    // pass throws or is aborted.
    v5r::Rect saved;
    GetClipBox(saved);
    bandRows_ = rows;
    bandCount_ = 0;
    RenderGuard guard(*this, saved);
    do {
        // Cutting to the area shortens the last band, which would otherwise reach below it. The
        // loop tests at its end, so even an empty area gets one pass.
        SetClipRect(CutTo(v5r::Rect(x0, y, width, rows), area));
        ++bandCount_;
        GetEngine()->Render(this, &renderFlags_);
        if (IsAborted()) break;
        y += rows;
    } while (y < end);
}

void PdfDevice_for_DType::BeginPage() {
    PdfDevice::BeginPage();
    clipStack_.clear();
    maskStale_ = true;
    v5r::Rect pageBox;
    if (PdfView* page = GetPage()) pageBox = PageToDeviceRect(page->GetViewPageRect());
    // Kept for EndPage; during RenderBands this is the clip box of the current band.
    GetClipBox(savedClip_);
    v5r::Rect area = RenderArea();
    if (GetPage()) area = CutTo(area, pageBox);
    // Height is rounded to the nearest row, 10.6 to 11, while the width follows AlignedWidth and
    // is at least 4, which keeps the division below from meeting zero.
    std::int32_t height = std::max(ToPixel(area.height + 0.5), 0);
    std::int32_t width = AlignedWidth(area.width);
    // The largest surface allowed: whole rows of the capped width.
    const std::size_t maxWidth = kMaxSurfaceBytes / 5;
    width = static_cast<std::int32_t>(
        std::min<std::size_t>(static_cast<std::size_t>(width), maxWidth & ~std::size_t{3}));
    // Five bytes a pixel cover the three planes: a width of 1000 allows 52428800 / 5000 = 10485
    // rows, and rows beyond that are cut off.
    const std::size_t maxHeight = kMaxSurfaceBytes / (5 * static_cast<std::size_t>(width));
    height = static_cast<std::int32_t>(
        std::min<std::size_t>(static_cast<std::size_t>(height), maxHeight));
    EnsureBuffers(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 5);
    surfaceX_ = ToPixel(area.x + 0.5);
    surfaceY_ = ToPixel(area.y + 0.5);
    // This follows EnsureBuffers, which may replace the buffers the records point to, and precedes
    // Clear, which takes its size from the record.
    ResizePlanes(width, height);
    Clear(color_, 3, 255);
    // The clip mask is stale: the first paint that reads it clears it (InitClipPath).
    SelectPlane(color_, 24);
    maskedPaint_ = false;
    lastColor_ = {};
}

void PdfDevice_for_DType::Clear(Surface& plane, int bytesPerPixel, std::uint8_t value) {
    const std::int32_t width = plane.record.width;
    const std::int32_t height = plane.record.height;
    const auto perPixel = static_cast<std::size_t>(bytesPerPixel);
    const std::size_t stride = Bytes(width, 1, perPixel);
    plane.painted.Resize(width, height);
    // Rows are counted as stored, bottom row first. A row whose run is empty already holds the
    // clear value and is skipped.
    for (std::int32_t r = 0; r < height; ++r) {
        const PaintedRows::Span span = plane.painted.Stored(r);
        if (span.Empty()) continue;
        std::fill_n(plane.buffer.data() + static_cast<std::size_t>(r) * stride +
                        Bytes(span.begin, 1, perPixel),
                    Bytes(span.end - span.begin, 1, perPixel), value);
    }
    plane.painted.SetClear();
}

// Turns device pixels into surface pixels. Whatever paints the colour plane has to widen the runs,
// or the next Clear leaves its pixels behind.
void PdfDevice_for_DType::MarkPainted(const PixelBox& box) {
    color_.painted.Mark(box.x0 - surfaceX_, box.y0 - surfaceY_, box.x1 - surfaceX_,
                        box.y1 - surfaceY_);
}

void PdfDevice_for_DType::EndPage() {
    // Knockouts come before the copy so that the output shows them.
    if (GetKnockout()) ApplyKnockouts();
    if (renderFlags_ & kCopyAtEnd) {
        Blit(surfaceX_, surfaceY_, surfaceX_ + color_.record.width,
             surfaceY_ + color_.record.height);
    }
    SetClipRect(savedClip_);
}

void PdfDevice_for_DType::ApplyKnockouts() {
    const std::size_t pixels = static_cast<std::size_t>(mask_.record.width) *
                               static_cast<std::size_t>(mask_.record.height);
    // The clip mask is borrowed here: 255 marks pixels to tint and 0 the bead boxes to spare. Its
    // clip contents are lost, hence the stale flag below.
    std::fill_n(mask_.buffer.begin(), pixels, 255);
    // The mask's runs may describe an earlier size of the plane: they are dropped.
    mask_.painted.Forget();
    maskStale_ = true;
    PdfView* page = GetPage();
    const PixelBox surface = SurfaceBox();
    for (std::int32_t i = 0; page && i < page->GetBeadCount(); ++i) {
        PdfBead* bead = page->GetBead(i);
        std::string title;
        bead->GetArticleTitle(title, true);
        if (title != kKnockoutTitle) continue;
        const v5r::Rect r = PageToDeviceRect(bead->GetRect());
        PixelBox box{ToPixel(r.x), ToPixel(r.y), ToPixel(r.x + r.width), ToPixel(r.y + r.height)};
        // ResetBox writes without a range check, so a bead reaching past the surface is cut to it
        // first; one wholly outside becomes empty and is ignored.
        box = {std::max(box.x0, surface.x0), std::max(box.y0, surface.y0),
               std::min(box.x1, surface.x1), std::min(box.y1, surface.y1)};
        ResetBox(mask_, box, 0);
    }
    // Even white pixels may take the knockout colour, so no run can be trusted to stay as it was.
    color_.painted.MarkAll();
    const PdfRGB k = GetKnockoutColor();
    const auto tint = [](std::uint8_t c, std::uint8_t key) -> std::uint8_t {
        // A channel already at the key value stays; multiplying would darken it, 128 to 64. Other
        // values scale: 200 with key 128 gives 25600 / 255 = 100, and white gives the key itself.
        if (c == key) return key;
        return static_cast<std::uint8_t>(c * key / 255);
    };
    for (std::size_t i = 0; i < pixels; ++i) {
        if (mask_.buffer[i] == 0) continue;
        std::uint8_t* pixel = &color_.buffer[3 * i];
        pixel[0] = tint(pixel[0], k.blue);
        pixel[1] = tint(pixel[1], k.green);
        pixel[2] = tint(pixel[2], k.red);
    }
}

const std::uint8_t* PdfDevice_for_DType::Pixel(const Surface& plane, int bytesPerPixel,
                                               std::int32_t x, std::int32_t y) const {
    // Here y counts from the top of the surface while rows are stored bottom first: with a height
    // of 100, y 0 is stored row 99. Callers keep x and y inside the plane.
    const auto row = static_cast<std::size_t>(plane.record.height - 1 - y);
    const std::size_t stride =
        static_cast<std::size_t>(plane.record.width) * static_cast<std::size_t>(bytesPerPixel);
    return plane.buffer.data() + row * stride +
           static_cast<std::size_t>(x) * static_cast<std::size_t>(bytesPerPixel);
}

std::uint8_t* PdfDevice_for_DType::Pixel(Surface& plane, int bytesPerPixel, std::int32_t x,
                                         std::int32_t y) {
    // Casting const away is allowed because the plane came in as non-const.
    return const_cast<std::uint8_t*>(std::as_const(*this).Pixel(plane, bytesPerPixel, x, y));
}

PdfRGB PdfDevice_for_DType::GetSurfacePixel(std::int32_t x, std::int32_t y) const {
    x -= surfaceX_;
    y -= surfaceY_;
    if (x < 0 || y < 0 || x >= color_.record.width || y >= color_.record.height)
        return {255, 255, 255};
    const std::uint8_t* pixel = Pixel(color_, 3, x, y);
    return {pixel[2], pixel[1], pixel[0]};
}

void PdfDevice_for_DType::SelectPlane(Surface& plane, int bitsPerPixel) {
    dt::f_set_mdc(engine_.get(), bitsPerPixel, 0, &plane.record, 0, 0, plane.record.width,
                  plane.record.height);
}

void PdfDevice_for_DType::SelectStyle(std::uint8_t transparency, PdfRGB color,
                                      const char* failure) {
    dt::DtStyleId style =
        dt::f_new_stl(engine_.get(), 0, 0, transparency, color.red, color.green, color.blue);
    // A negative id means the style was refused; it is asked for once more after f_clr_stl, and a
    // second refusal throws the caller's message.
    if (style < 0) {
        dt::f_clr_stl(engine_.get());
        style =
            dt::f_new_stl(engine_.get(), 0, 0, transparency, color.red, color.green, color.blue);
    }
    if (style < 0) throw V5R_EXCEPTION(failure);
    dt::f_set_stl(engine_.get(), style);
}

PdfDevice_for_DType::PixelBox PdfDevice_for_DType::SurfaceBox() const {
    return {surfaceX_, surfaceY_, surfaceX_ + color_.record.width,
            surfaceY_ + color_.record.height};
}

// Takes device pixels and works on the 8-bit planes only, at one byte a pixel. The box must lie
// within the surface, and the painted runs are left for the caller to keep right.
void PdfDevice_for_DType::ResetBox(Surface& plane, const PixelBox& box, std::uint8_t value) {
    if (box.Empty()) return;
    for (std::int32_t y = box.y0; y < box.y1; ++y) {
        std::uint8_t* row = Pixel(plane, 1, box.x0 - surfaceX_, y - surfaceY_);
        std::fill_n(row, box.x1 - box.x0, value);
    }
}

void PdfDevice_for_DType::SaveState() { clipStack_.push_back({kSaveMarker, nullptr}); }

// Removes entries down to and including the latest marker. From marker, clip A, marker, clip B, it
// leaves marker and clip A. Without a marker the whole stack goes.
void PdfDevice_for_DType::RestoreState() {
    while (!clipStack_.empty()) {
        const bool marker = clipStack_.back().kind == kSaveMarker;
        clipStack_.pop_back();
        if (marker) break;
        // The mask is made again only when a clip went: a state saved and restored around
        // drawing alone (text, a rule) leaves it as it was.
        maskStale_ = true;
    }
}

void PdfDevice_for_DType::ClipPath() {
    const PdfGraphicsState& state = GetEngine()->GetState();
    // A pending text clip takes its shape from the command being painted; if that is no text
    // command, the clip is left unchanged.
    if (state.clipPending == kClipText) {
        auto* command = dynamic_cast<PdfCmd_Text*>(state.paintingCmd);
        if (!command) return;
        clipStack_.push_back({kClipText, nullptr, MakeTextClip(*command)});
        maskStale_ = true;
        return;
    }
    if (!state.path) return;
    // The path is copied, so later changes to the state's path do not reach the clip.
    clipStack_.push_back(
        {state.clipEvenOdd ? kClipEvenOdd : kClipNonZero, std::make_shared<PdfPath>(*state.path)});
    maskStale_ = true;
}

// Markers narrow nothing, so a stack holding only saved states counts as having no clip.
bool PdfDevice_for_DType::HasClipEntries() const {
    return std::any_of(clipStack_.begin(), clipStack_.end(),
                       [](const ClipEntry& entry) { return entry.kind != kSaveMarker; });
}
