/*
 * Paints a framed box through a back buffer, either at a given rectangle or in place of a
 * placeholder child. The second constructor and CreateInPlace both end in Create, which binds the
 * paint handler. OnPaint has DrawBox fill the buffer and then presents it.
 */
#include "ui/controls/skin/StaticBoxCtrl.h"

#include "platform/gdi/Brush.h"
#include "ui/controls/skin/SkinDrawing.h"

namespace MFC_Controls {

StaticBoxCtrl::StaticBoxCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                             const wxSize& size) {
    Create(parent, id, pos, size);
}

bool StaticBoxCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                           const wxSize& size) {
    if (!wxControl::Create(parent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE)) {
        return false;
    }
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &StaticBoxCtrl::OnPaint, this);
    return true;
}

bool StaticBoxCtrl::CreateInPlace(int id, wxWindow* parent) {
    wxWindow* placeholder = parent->FindWindow(id);
    if (!placeholder || placeholder->GetParent() != parent) return false;
    const wxRect rect = placeholder->GetRect();
    // The rectangle is read before this call, because Destroy deletes a child window and the box
    // then takes over its id.
    placeholder->Destroy();
    return Create(parent, id, rect.GetPosition(), rect.GetSize());
}

void StaticBoxCtrl::SetColors(const wxColour& fill, const wxColour& frame) {
    fill_ = fill;
    frame_ = frame;
    Refresh();
}

void StaticBoxCtrl::DrawBox(gdi::DeviceContext& dc) {
    const wxSize size = GetClientSize();
    const gdi::RectL rect{0, 0, size.GetWidth(), size.GetHeight()};
    // The frame colour covers the whole box and the fill then leaves only the outer pixel of it:
    // in a box of 100 by 20 the fill spans 1,1 to 99,19.
    SkinDrawing::Fill(dc, rect, frame_);
    SkinDrawing::Fill(dc, SkinDrawing::Inflated(rect, -1), fill_);
}

void StaticBoxCtrl::OnPaint(wxPaintEvent&) {
    DrawBox(*buffer_.Begin(GetClientSize()));
    buffer_.Present(*this);
}

}  // namespace MFC_Controls
