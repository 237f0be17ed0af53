/*
 * Tracks the clip as a stack of rectangles, where an empty stack means no limit.
 */
#include "export/ClipStack.h"

#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/engine/PdfGraphicsState.h"
#include "pdf/document/PdfPath.h"

void ClipStack::Save() {
    // Before the first clip nothing is pushed; Clip then adds the entry that the matching Restore
    // pops.
    if (!entries_.empty()) entries_.push_back(entries_.back());
}

void ClipStack::Restore() {
    if (!entries_.empty()) entries_.pop_back();
}

void ClipStack::Clip(const v5r::IntRect& bounds) {
    if (entries_.empty()) {
        entries_.push_back(bounds);
        return;
    }
    v5r::IntRect& top = entries_.back();
    // Narrows only the top: after a Save, 0 to 100 clipped by 50 to 150 leaves 50 to 100, and
    // Restore uncovers 0 to 100.
    top = top.Intersect(bounds.left, bounds.top, bounds.right, bounds.bottom);
}

v5r::IntRect ClipStack::Limit(const v5r::IntRect& rect) const {
    if (entries_.empty()) return rect;
    const v5r::IntRect& top = entries_.back();
    return rect.Intersect(top.left, top.top, top.right, top.bottom);
}

bool ClipStack::CurrentPathBounds(PdfEngine& engine, v5r::Rect& bounds) {
    const PdfPath* path = engine.GetState().path;
    // On false, bounds keeps the caller's value.
    if (!path || path->GetSubpathCount() == 0) return false;
    bounds = path->GetBounds();
    return true;
}
