/*
 * Draws a one-line title in a framed box and shortens it to the box's width. SetText only stores
 * the text and asks for a repaint; each paint derives the font from the current height, fits the
 * text anew and keeps the result in shown_. FitText works through a measuring function, so it
 * needs no window or device context of its own.
 */
#include "ui/controls/page/KvViewCtrl.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>

namespace MFC_Controls {

namespace {

const wxString kEllipsis = wxS("...");

// Drops up to the characters the excess needs from the first run of four leaders on, never
// past the last run.
bool DropLeaders(wxString& text, int excess, const wxString& leader,
                 const KvViewCtrl::Measure& measure) {
    const wxString run = leader + leader + leader + leader;
    const std::size_t first = text.find(run);
    if (first == wxString::npos) return false;
    const std::size_t last = text.rfind(run);
    const int width = std::max(1, measure(leader));
    // With an excess of 10 and dots 3 wide, 10 / 3 + 1 = 4 characters go. The limit last - first
    // keeps the final four leaders: six dots in a row lose two at most, and exactly four lose
    // none.
    const std::size_t count = std::min(static_cast<std::size_t>(excess / width + 1), last - first);
    text.erase(first, count);
    return true;
}

int AverageLetterWidth(const KvViewCtrl::Measure& measure) {
    int sum = 0;
    for (wxChar c = 'a'; c <= 'z'; ++c) sum += measure(wxString(c));
    return std::max(1, sum / 26);
}

}  // namespace

const wxColour KvViewCtrl::kTextColor(2, 71, 107);

bool KvViewCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
    if (!wxControl::Create(parent, id, pos, size, wxBORDER_NONE)) return false;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &KvViewCtrl::OnPaint, this);
    // The font size and the fitting both depend on the window's size, so a resize repaints the
    // whole label.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        Refresh(false);
        event.Skip();
    });
    return true;
}

bool KvViewCtrl::CreateFromStatic(int id, wxWindow* parent) {
    wxWindow* placeholder = parent ? parent->FindWindow(id) : nullptr;
    if (!placeholder) return false;
    // The rectangle is read before Destroy, after which the placeholder must not be touched.
    const wxRect rect = placeholder->GetRect();
    placeholder->Destroy();
    if (!Create(parent, id, rect.GetPosition(), rect.GetSize())) return false;
    Hide();
    return true;
}

void KvViewCtrl::SetText(const std::string& text) {
    text_ = text;
    Refresh(false);
}

wxString KvViewCtrl::FitText(const wxString& original, int width, const Measure& measure) {
    wxString text = original;
    int excess = measure(text) - width;
    if (excess <= 0) return text;
    // Dashes are tried only when the text has no run of four dots.
    if (!DropLeaders(text, excess, wxS("."), measure)) DropLeaders(text, excess, wxS("-"), measure);
    excess = measure(text) - width;
    if (excess <= 0) return text;
    const int average = AverageLetterWidth(measure);
    const int length = static_cast<int>(text.length());
    // n is the number of middle characters that give way to the dots. With an excess of 20 and an
    // average letter of 6 it starts at 20 / 6 + 3 = 6; if those six measure 30 and the dots 9, 21
    // is saved and the loop stops.
    int n = std::min(length, excess / average + 3);
    const int ellipsis = measure(kEllipsis);
    for (;;) {
        const wxString middle = text.Mid(static_cast<std::size_t>(length / 2 - n / 2), static_cast<std::size_t>(n));
        const int gap = excess - (measure(middle) - ellipsis);
        if (gap <= 0 || n >= length) break;
        // n grows by at least one each round, so the loop ends at the text's full length at the
        // latest.
        n = std::min(length, n + (gap < average ? 1 : gap / average));
    }
    text.replace(static_cast<std::size_t>(length / 2 - n / 2), static_cast<std::size_t>(n), kEllipsis);
    return text;
}

void KvViewCtrl::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    DrawItem(dc);
}

void KvViewCtrl::DrawItem(wxDC& dc) {
    const wxSize size = GetClientSize();
    // The one-pixel frame as two fills, so that it lies on whole pixels.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(kTextColor));
    dc.DrawRectangle(wxPoint(0, 0), size);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(wxPoint(1, 1), size - wxSize(2, 2));
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetFamily(wxFONTFAMILY_SWISS);
    font.SetWeight(wxFONTWEIGHT_BOLD);
    // The font is as tall as the box; a box without height keeps the default size.
    if (size.GetHeight() > 0) font.SetPixelSize(wxSize(0, size.GetHeight()));
    dc.SetFont(font);
    shown_ = FitText(wxString::FromUTF8(text_), size.GetWidth(),
                     [&dc](const wxString& piece) { return dc.GetTextExtent(piece).GetWidth(); });
    dc.SetTextForeground(kTextColor);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // An empty text is measured as "X" to get a line height.
    const int height = dc.GetTextExtent(shown_.empty() ? wxString(wxS("X")) : shown_).GetHeight();
    dc.SetClippingRegion(wxPoint(0, 0), size);
    dc.DrawText(shown_, 0, (size.GetHeight() - height) / 2);
}

}  // namespace MFC_Controls
