#pragma once
// A filled box with a one-pixel frame, standing in place of a placeholder control.

#include <wx/control.h>

#include "ui/controls/page/BackBuffer.h"

namespace MFC_Controls {

class StaticBoxCtrl : public wxControl {
public:
    StaticBoxCtrl() = default;
    StaticBoxCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);
    // Takes the place, size and id of the parent's child with the id, which is destroyed;
    // false when there is none.
    bool CreateInPlace(int id, wxWindow* parent);
    void SetColors(const wxColour& fill, const wxColour& frame);
    wxColour GetFillColor() const { return fill_; }
    wxColour GetFrameColor() const { return frame_; }
    // The picture last painted.
    wxImage GetPicture() const { return buffer_.ToImage(); }

protected:
    // Draws the box into the back buffer; derived boxes add to it.
    virtual void DrawBox(gdi::DeviceContext& dc);

private:
    void OnPaint(wxPaintEvent& event);

    wxColour frame_{128, 128, 128};
    wxColour fill_{192, 192, 192};
    BackBuffer buffer_;
};

}  // namespace MFC_Controls
