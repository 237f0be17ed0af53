/*
 * Narrows the clip entries by a path's whole-number bounds; without an engine or bounds nothing
 * changes.
 */
#include "export/PdfClipKeepingDevice.h"

void PdfClipKeepingDevice::ClipPath() {
    v5r::Rect bounds;
    if (GetEngine() && ClipStack::CurrentPathBounds(*GetEngine(), bounds))
        clips_.Clip(bounds.ToIntRect());
}

void PdfClipKeepingDevice::ClearClip() {
    clip_ = v5r::Rect();
    clips_.Clear();
}
