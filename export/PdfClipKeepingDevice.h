#pragma once
// A device that draws nothing but keeps its clip: the clip rectangle the interpreter sets,
// answered as both the device rectangle and the clip box, and one clip entry per saved
// graphics state, narrowed by each clipping path. The web-edition devices derive from it.

#include "export/ClipStack.h"
#include "pdf/content/engine/PdfSilentDevice.h"
#include "support/core/Rect.h"

class PdfClipKeepingDevice : public PdfSilentDevice {
public:
    v5r::Rect& GetDeviceRect(v5r::Rect& out) override { return out = clip_; }
    v5r::Rect& GetClipBox(v5r::Rect& out) override { return out = clip_; }
    void SetClipRect(v5r::Rect rect) override { clip_ = rect; }
    void SaveState() override { clips_.Save(); }
    void RestoreState() override { clips_.Restore(); }
    void ClipPath() override;
    void DrawLinkFrame(PdfLink&) override {}

protected:
    // Forgets the clip rectangle and every clip entry, as for a new page.
    void ClearClip();

private:
    v5r::Rect clip_;
    ClipStack clips_;
};
