/*
 * Shows one line of text in a popup with the system's tooltip colours. ShowAt sizes the window to
 * the text plus a margin on each side, and OnPaint draws with the same font and margin, so the
 * text fits exactly.
 */
#include "ui/controls/page/LinkTipWindow.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

namespace MFC_Controls {

namespace {
constexpr int kMargin = 3;
}

LinkTipWindow::LinkTipWindow(wxWindow* parent) : wxPopupWindow(parent, wxBORDER_SIMPLE) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    Bind(wxEVT_PAINT, &LinkTipWindow::OnPaint, this);
}

void LinkTipWindow::ShowAt(const std::string& text, const wxPoint& mouseOnScreen) {
    // Only a new text is measured and repainted; with the same text the call just moves the window
    // and shows it if hidden.
    if (text != text_) {
        text_ = text;
        wxClientDC dc(this);
        dc.SetFont(GetFont());
        const wxSize extent = dc.GetTextExtent(wxString::FromUTF8(text_));
        SetClientSize(extent.GetWidth() + 2 * kMargin, extent.GetHeight() + 2 * kMargin);
        Refresh();
    }
    Move(mouseOnScreen + wxPoint(kOffset, kOffset));
    if (!IsShown()) Show();
}

void LinkTipWindow::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK)));
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
    dc.DrawText(wxString::FromUTF8(text_), kMargin, kMargin);
}

}  // namespace MFC_Controls
