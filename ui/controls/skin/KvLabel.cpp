/*
 * Paints a text label and opens a web address when a label set up as a link is clicked. The
 * setters change one property and repaint at once, and those that touch the font rebuild it first.
 * Painting runs from OnPaint to DrawItem, which breaks the text with LayOutLines, shortens each
 * line with Ellipsize and places it by the alignment bits. GetTextRect uses the same line
 * breaking, so its measure follows the lines drawn. The bits in drawFlags_ steer wrapping,
 * ellipsis and alignment.
 */
#include "ui/controls/skin/KvLabel.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>

#include "platform/shell/OpenLink.h"
#include "support/core/Ascii.h"
#include "ui/controls/UiResources.h"

namespace MFC_Controls {

namespace {

constexpr int kHandCursor = 331;
const wxString kEllipsis = wxS("...");

// Runs of spaces count as one break, and leading or trailing spaces yield no empty words. Other
// white space, such as a tab, stays inside its word.
std::vector<wxString> SplitWords(const wxString& line) {
    std::vector<wxString> words;
    wxString word;
    for (const wxUniChar c : line) {
        if (c == ' ') {
            if (!word.empty()) words.push_back(word);
            word.clear();
            continue;
        }
        word += c;
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

}  // namespace

KvLabel::KvLabel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    bkColor_ = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    textColor_ = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    fontHeight_ = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetPixelSize().GetHeight();
    MakeFont();
    Bind(wxEVT_PAINT, &KvLabel::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &KvLabel::OnLeftDown, this);
    Bind(wxEVT_SET_FOCUS, &KvLabel::OnFocus, this);
    Bind(wxEVT_KILL_FOCUS, &KvLabel::OnFocus, this);
}

// Starts from the system font each time, so size, weight and underline come from the fields alone
// and turning one off needs no undoing. A height of 0 or less keeps the system font's own size.
void KvLabel::MakeFont() {
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    if (fontHeight_ > 0) font.SetPixelSize(wxSize(0, fontHeight_));
    font.SetWeight(bold_ ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
    font.SetUnderlined(underline_);
    SetFont(font);
}

void KvLabel::Repaint() {
    Refresh();
    Update();
}

void KvLabel::SetText(const std::string& text) {
    text_ = text;
    Repaint();
}

void KvLabel::SetTextColor(const wxColour& color) {
    textColor_ = color;
    Repaint();
}

void KvLabel::SetBkColor(const wxColour& color) {
    bkColor_ = color;
    Repaint();
}

void KvLabel::SetTransparent(bool on) {
    transparent_ = on;
    Repaint();
}

void KvLabel::SetFontSize(int height) {
    fontHeight_ = height;
    MakeFont();
    Repaint();
}

void KvLabel::SetFontBold(bool on) {
    bold_ = on;
    MakeFont();
    Repaint();
}

// Sets the look and one of the two conditions for a click; the address from SetLinkURL supplies
// the other. Turning the link off also removes the underline and the special cursor.
void KvLabel::SetLink(bool on) {
    underline_ = on;
    link_ = on;
    MakeFont();
    SetCursor(on ? UiResources::LoadCursor(kHandCursor) : wxNullCursor);
    Repaint();
}

void KvLabel::SetLinkURL(const std::string& address) {
    linkAddress_ = address;
    clickable_ = true;
}

void KvLabel::SetWordWrap(bool on) {
    wordWrap_ = on;
    drawFlags_ = on ? drawFlags_ | DT_WORDBREAK : drawFlags_ & ~DT_WORDBREAK;
    Repaint();
}

void KvLabel::SetEllipsis(bool on) {
    ellipsis_ = on;
    drawFlags_ = on ? drawFlags_ | DT_WORD_ELLIPSIS : drawFlags_ & ~DT_WORD_ELLIPSIS;
    Repaint();
}

void KvLabel::SetAlignment(const std::string& alignment) {
    std::string lower = alignment;
    v5r::ToAsciiLower(lower);
    // alignment_ still holds the previous word here, so the old bit is cleared before the new one
    // is set, and the field may change only after these tests. Words other than "center" and
    // "right" leave both bits clear, which draws at the left.
    if (alignment_ == "center") drawFlags_ &= ~DT_CENTER;
    if (alignment_ == "right") drawFlags_ &= ~DT_RIGHT;
    if (lower == "center") drawFlags_ |= DT_CENTER;
    if (lower == "right") drawFlags_ |= DT_RIGHT;
    alignment_ = lower;
    Repaint();
}

std::vector<wxString> KvLabel::LayOutLines(wxDC& dc, int width) const {
    std::vector<wxString> lines;
    const wxString text = wxString::FromUTF8(text_);
    // The zero escape character turns escaping off, so a backslash before a line break stays plain
    // text.
    for (const wxString& paragraph : wxSplit(text, '\n', '\0')) {
        if (!(drawFlags_ & DT_WORDBREAK)) {
            lines.push_back(paragraph);
            continue;
        }
        wxString line;
        for (const wxString& word : SplitWords(paragraph)) {
            const wxString candidate = line.empty() ? word : line + wxS(" ") + word;
            // A word moves to the next line only if the current one already holds something, so a
            // word wider than the label gets a line of its own and is not split. With width 100, a
            // space of 5 and words of 60, 30 and 40, the first two take 95 and the third would
            // make 140, so it starts a new line.
            if (!line.empty() && dc.GetTextExtent(candidate).GetWidth() > width) {
                lines.push_back(line);
                line = word;
                continue;
            }
            line = candidate;
        }
        // Runs for a paragraph without words too, so a blank line between paragraphs keeps its
        // height.
        lines.push_back(line);
    }
    return lines;
}

// Drops characters from the end until the rest fits together with the dots, so the cut may fall
// inside a word. If not even the dots fit, they are returned alone.
wxString KvLabel::Ellipsize(wxDC& dc, const wxString& line, int width) const {
    if (!(drawFlags_ & DT_WORD_ELLIPSIS) || dc.GetTextExtent(line).GetWidth() <= width) {
        return line;
    }
    wxString cut = line;
    while (!cut.empty() && dc.GetTextExtent(cut + kEllipsis).GetWidth() > width) cut.RemoveLast();
    return cut + kEllipsis;
}

wxRect KvLabel::GetTextRect() const {
    // The device context wants a non-const window although it is used here only for measuring. It
    // needs the label's font, as in DrawItem, or the widths would not match the painted text.
    wxClientDC dc(const_cast<KvLabel*>(this));
    dc.SetFont(GetFont());
    const int width = GetClientSize().GetWidth();
    const std::vector<wxString> lines = LayOutLines(dc, width);
    int needed = 0;
    for (const wxString& line : lines) needed = std::max(needed, dc.GetTextExtent(line).GetWidth());
    const int height = dc.GetCharHeight() * static_cast<int>(lines.size());
    return wxRect(ClientToScreen(wxPoint(0, 0)), wxSize(needed, height));
}

void KvLabel::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    DrawItem(dc);
}

void KvLabel::DrawItem(wxDC& dc) {
    const wxSize size = GetClientSize();
    // A transparent label still fills its whole area, only with the parent's background colour; a
    // picture behind it does not show through.
    const wxColour background = transparent_ ? GetParent()->GetBackgroundColour() : bkColor_;
    dc.SetBrush(wxBrush(background));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(wxPoint(0, 0), size);
    dc.SetFont(GetFont());
    dc.SetTextForeground(textColor_);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    int y = 0;
    for (const wxString& raw : LayOutLines(dc, size.GetWidth())) {
        const wxString line = Ellipsize(dc, raw, size.GetWidth());
        const int lineWidth = dc.GetTextExtent(line).GetWidth();
        int x = 0;
        // A line of 80 pixels in a label of 200 starts at 60 when centred and at 120 when aligned
        // right. A line wider than the label gets a negative start and loses its left end.
        if (drawFlags_ & DT_CENTER)
            x = (size.GetWidth() - lineWidth) / 2;
        else if (drawFlags_ & DT_RIGHT)
            x = size.GetWidth() - lineWidth;
        dc.DrawText(line, x, y);
        y += dc.GetCharHeight();
    }
}

void KvLabel::OnLeftDown(wxMouseEvent& event) {
    // Both the link look and an address that was set are needed. The event is passed on either
    // way, so default mouse handling still runs.
    if (link_ && clickable_) platform::shell::OpenOutsideLink(linkAddress_);
    event.Skip();
}

void KvLabel::OnFocus(wxFocusEvent& event) {
    focused_ = event.GetEventType() == wxEVT_SET_FOCUS;
    Refresh();
    event.Skip();
}

}  // namespace MFC_Controls
