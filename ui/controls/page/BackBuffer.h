#pragma once
// A control's picture: an image surface of the control's size drawn through a gdi device
// context, copied to the window by the control's paint handler.

#include <cairo.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

#include <memory>

#include "platform/gdi/DeviceContext.h"

class wxColour;
class wxWindow;

namespace MFC_Controls {

class BackBuffer {
public:
    BackBuffer() = default;
    BackBuffer(const BackBuffer&) = delete;
    BackBuffer& operator=(const BackBuffer&) = delete;
    ~BackBuffer();

    // A fresh context on the buffer, which is made anew when the size changed; the pixels of
    // an unchanged buffer stay as last drawn.
    std::unique_ptr<gdi::DeviceContext> Begin(const wxSize& size);
    // Copies the part of the buffer the window must repaint; called inside its paint handler.
    void Present(wxWindow& window) const;
    // The buffer's pixels; an empty image before the first Begin.
    wxImage ToImage() const;

private:
    cairo_surface_t* surface_ = nullptr;
};

gdi::ColorRef ToColorRef(const wxColour& colour);

}  // namespace MFC_Controls
