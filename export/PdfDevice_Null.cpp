/*
 * Records where drawing would fall instead of drawing it. Paths and images become whole-pixel
 * rectangles, are limited by the clip stack and then widen both the drawn and the full extent.
 * Clip paths widen the full extent alone, and text boxes join both without being clipped.
 */
#include "export/PdfDevice_Null.h"

#include <cmath>

#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/engine/PdfGraphicsState.h"
#include "pdf/content/image/PdfImage.h"

PdfDevice_Null::~PdfDevice_Null() {
    ReleaseEngine();
    clips_.Clear();
}

void PdfDevice_Null::SetClipRect(v5r::Rect rect) { clip_ = full_ = drawn_ = rect; }

v5r::Rect PdfDevice_Null::ToRect(const v5r::IntRect& rect) {
    // The far edge becomes a double before the subtraction, so widely spaced edges cannot overflow
    // an integer.
    return v5r::Rect(rect.left, rect.top, double(rect.right) - rect.left,
                     double(rect.bottom) - rect.top);
}

void PdfDevice_Null::ClipPath() {
    v5r::Rect bounds;
    // Without an engine or a current path the clip and the extent stay unchanged.
    if (!GetEngine() || !ClipStack::CurrentPathBounds(*GetEngine(), bounds)) return;
    clips_.Clip(bounds.ToIntRect());
    full_ = full_.Union(bounds.x, bounds.y, bounds.width, bounds.height);
}

void PdfDevice_Null::RecordPath() {
    v5r::Rect bounds;
    if (!GetEngine() || !ClipStack::CurrentPathBounds(*GetEngine(), bounds)) return;
    const double lineWidth = GetEngine()->GetState().lineWidth;
    // Lines thinner than 1 count as 1 wide: width 0.2 gives 0.5, width 4 gives 2.
    const double half = lineWidth < 1 ? 0.5 : lineWidth / 2;
    const v5r::IntRect whole = bounds.ToIntRect();
    const v5r::Rect grown(whole.left - half, whole.top - half,
                          double(whole.right) - whole.left + half,
                          double(whole.bottom) - whole.top + half);
    AddDrawn(grown.ToIntRect());
}

void PdfDevice_Null::DrawImage(PdfImage& image, double x, double y) {
    // Rounds to the nearest pixel: 10.4 gives 10, 10.5 gives 11.
    const auto left = static_cast<std::int32_t>(std::trunc(x + 0.5));
    const auto top = static_cast<std::int32_t>(std::trunc(y + 0.5));
    const auto width = static_cast<std::int32_t>(std::trunc(image.GetRGBWidth() + 0.5));
    const auto height = static_cast<std::int32_t>(std::trunc(image.GetRGBHeight() + 0.5));
    AddDrawn(v5r::IntRect(left, top, left + width, top + height));
}

void PdfDevice_Null::AddDrawn(v5r::IntRect rect) {
    const v5r::Rect drawn = ToRect(clips_.Limit(rect));
    // An empty extent is replaced, not joined, so its position does not stretch the result.
    drawn_ = drawn_.IsEmpty() ? drawn : drawn_.Union(drawn.x, drawn.y, drawn.width, drawn.height);
    full_ = full_.Union(drawn.x, drawn.y, drawn.width, drawn.height);
}

void PdfDevice_Null::DrawText(PdfFont&, const v5r::Rect& box, const std::vector<v5r::Point>&,
                              const std::vector<std::uint32_t>&) {
    drawn_ = drawn_.IsEmpty() ? box : drawn_.Union(box.x, box.y, box.width, box.height);
    full_ = full_.Union(box.x, box.y, box.width, box.height);
}
