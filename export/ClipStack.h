#pragma once
// The clip bookkeeping of the devices that draw nothing: one integer rectangle per saved
// graphics state that has clipped, narrowed by each clipping path.

#include <deque>

#include "support/core/Rect.h"

class PdfEngine;

class ClipStack {
public:
    // A save pushes a copy of the top, a restore pops it; both only while there is one.
    void Save();
    void Restore();
    // The clipping path's bounds: pushed onto an empty stack, else intersected with the top.
    void Clip(const v5r::IntRect& bounds);
    bool Empty() const { return entries_.empty(); }
    const v5r::IntRect& Top() const { return entries_.back(); }
    // The rectangle cut to the top entry, unchanged on an empty stack.
    v5r::IntRect Limit(const v5r::IntRect& rect) const;
    void Clear() { entries_.clear(); }
    std::size_t Size() const { return entries_.size(); }

    // The bounds of the engine's current path in whole device units; false without points.
    static bool CurrentPathBounds(PdfEngine& engine, v5r::Rect& bounds);

private:
    std::deque<v5r::IntRect> entries_;
};
