/*
 * Draws a progress bar as two rectangles that meet at the current position, plus a centred text on
 * horizontal bars. The setters store their value and most of them repaint at once. OnPaint has
 * Draw render into the back buffer and then presents that buffer to the window. The position, the
 * range and the client size together decide where the split falls, so a resize moves it as well.
 */
#include "ui/controls/skin/CTextProgressCtrl.h"

#include <wx/settings.h>

#include <algorithm>
#include <cstring>

#include "ui/controls/skin/SkinDrawing.h"

namespace MFC_Controls {

CTextProgressCtrl::CTextProgressCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                     const wxSize& size, bool vertical, long border)
    : wxControl(parent, id, pos, size, border | wxFULL_REPAINT_ON_RESIZE),
      vertical_(vertical) {
    // The toolkit then does not erase the background before a paint, so nothing flashes between
    // frames, and the paint handler has to cover the whole client area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CTextProgressCtrl::OnPaint, this);
    Bind(wxEVT_SIZE, &CTextProgressCtrl::OnSize, this);
}

// The range is the divisor, so the result is meaningful only while lower_ is below upper_. It is
// not clamped: with a range of 0..100, position 25 gives 0.25 and position 120 gives 1.2.
double CTextProgressCtrl::Fraction() const {
    return static_cast<double>(position_ - lower_) / static_cast<double>(upper_ - lower_);
}

// The position is stored even when the range is empty, but a repaint comes only when the filled
// width in whole pixels changes. On a bar 50 pixels wide with range 0..100, positions 10 and 11
// both give 5 pixels, so the second one draws nothing.
int CTextProgressCtrl::SetPos(int pos) {
    const int previous = position_;
    position_ = pos;
    if (lower_ >= upper_) return previous;
    const int width = static_cast<int>(Fraction() * GetClientSize().GetWidth());
    if (width != drawnWidth_) {
        drawnWidth_ = width;
        Repaint();
    }
    return previous;
}

int CTextProgressCtrl::SetStep(int step) {
    const int previous = step_;
    step_ = step;
    return previous;
}

// Either out pointer may be null when the caller needs only the returned end.
int CTextProgressCtrl::GetRange(bool low, int* lowOut, int* highOut) const {
    if (lowOut) *lowOut = lower_;
    if (highOut) *highOut = upper_;
    return low ? lower_ : upper_;
}

void CTextProgressCtrl::SetPosAndPaint(int pos) {
    if (pos == position_) return;
    position_ = pos;
    if (lower_ > upper_) return;
    Draw(*buffer_.Begin(GetClientSize()), false);
    Refresh();
    Update();
}

wxColour CTextProgressCtrl::SetBarColor(const wxColour& colour) {
    const wxColour previous = barColor_;
    barColor_ = colour;
    Repaint();
    return previous;
}

wxColour CTextProgressCtrl::SetBgColor(const wxColour& colour) {
    const wxColour previous = bgColor_;
    bgColor_ = colour;
    Repaint();
    return previous;
}

wxColour CTextProgressCtrl::SetTextColor(const wxColour& colour) {
    const wxColour previous = textColor_;
    textColor_ = colour;
    Repaint();
    return previous;
}

void CTextProgressCtrl::SetShowText(bool show) {
    if (show == showText_) return;
    showText_ = show;
    Repaint();
}

void CTextProgressCtrl::SetLabel(const wxString& text) {
    const std::string utf8 = text.utf8_string();
    if (utf8 == text_) return;
    text_ = utf8;
    Repaint();
}

// The size counts bytes of the UTF-8 text and includes the terminator: "hello" into a buffer of 4
// copies "hel", terminates it and returns 3.
std::size_t CTextProgressCtrl::GetWindowText(char* buffer, std::size_t size) const {
    if (!buffer || size == 0) return 0;
    const std::size_t count = std::min(size - 1, text_.size());
    std::memcpy(buffer, text_.data(), count);
    buffer[count] = '\0';
    return count;
}

wxString CTextProgressCtrl::GetShownText() const {
    if (vertical_ || !showText_ || lower_ >= upper_) return wxString();
    if (!text_.empty()) return wxString::FromUTF8(text_);
    return wxString::Format(wxS("%d%%"), static_cast<int>(Fraction() * 100));
}

wxColour CTextProgressCtrl::BarColour() const {
    return barColor_.IsOk() ? barColor_ : wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
}

wxColour CTextProgressCtrl::BackgroundColour() const {
    return bgColor_.IsOk() ? bgColor_ : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
}

void CTextProgressCtrl::Repaint() {
    Refresh();
    Update();
}

void CTextProgressCtrl::OnSize(wxSizeEvent& event) {
    // No position inside the range yields -1, so the next SetPos after a resize repaints even if
    // the pixel width comes out as before.
    drawnWidth_ = -1;
    event.Skip();
}

void CTextProgressCtrl::OnPaint(wxPaintEvent&) {
    // With an empty range nothing new is drawn and the buffer is presented as it was.
    if (lower_ < upper_) Draw(*buffer_.Begin(GetClientSize()), true);
    buffer_.Present(*this);
}

void CTextProgressCtrl::Draw(gdi::DeviceContext& dc, bool withText) {
    ++paints_;
    const wxSize size = GetClientSize();
    const gdi::RectL all{0, 0, size.GetWidth(), size.GetHeight()};
    gdi::RectL filled = all;
    gdi::RectL empty = all;
    const double fraction = Fraction();
    if (vertical_) {
        // A vertical bar fills from the bottom: at height 80 and fraction 0.25 the split is 80 -
        // 20 = 60, so 60..80 is filled and 0..60 is empty.
        const int split = all.bottom - static_cast<int>(size.GetHeight() * fraction);
        filled.top = split;
        empty.bottom = split;
    } else {
        const int split = all.left + static_cast<int>(size.GetWidth() * fraction);
        filled.right = split;
        empty.left = split;
    }
    SkinDrawing::Fill(dc, filled, BarColour());
    SkinDrawing::Fill(dc, empty, BackgroundColour());
    const wxString text = withText ? GetShownText() : wxString();
    if (text.empty()) return;
    if (!font_) font_ = SkinDrawing::FontOf(GetParent()->GetFont());
    dc.SelectFont(font_.get());
    // Both calls lay the text out in the whole bar and let the clip path show only their own part,
    // so a letter lying across the split changes colour in the middle. Restoring the saved state
    // drops the clip before the other part is drawn.
    const auto drawClipped = [&](const gdi::RectL& part, const wxColour& colour) {
        if (part.right <= part.left) return;
        dc.SaveDC();
        dc.BeginPath();
        dc.MoveToEx(part.left, part.top);
        dc.LineTo(part.right, part.top);
        dc.LineTo(part.right, part.bottom);
        dc.LineTo(part.left, part.bottom);
        dc.CloseFigure();
        dc.EndPath();
        dc.SelectClipPath(gdi::kRgnCopy);
        SkinDrawing::DrawCaption(dc, text, all, colour, SkinDrawing::Align::kCentre);
        dc.RestoreDC(-1);
    };
    drawClipped(filled, textColor_.IsOk() ? textColor_ : BackgroundColour());
    drawClipped(empty, textColor_.IsOk() ? textColor_ : BarColour());
}

}  // namespace MFC_Controls
