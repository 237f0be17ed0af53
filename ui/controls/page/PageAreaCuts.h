#pragma once
// Cutting an area dragged over a page or spread with the page boxes it lies on.

#include "support/core/Rect.h"

namespace MFC_Controls::page_areas {

// The box one unit narrower and lower, so an area reaching the page's edge stays inside it.
inline v5r::Rect Reduced(v5r::Rect box) {
    box.width -= 1;
    box.height -= 1;
    return box;
}

inline v5r::Rect Cut(const v5r::Rect& area, const v5r::Rect& box) {
    return area.Intersect(box.x, box.y, box.width, box.height);
}

}  // namespace MFC_Controls::page_areas
