/*
 * Builds edges, focus rectangles and captions from solid fills and text output, with colours read
 * from the system settings at each call. Rectangles are half-open: right and bottom lie one pixel
 * outside, so a one-pixel line runs from top to top + 1. Nothing is kept between calls.
 */
#include "ui/controls/skin/SkinDrawing.h"

#include <wx/settings.h>

#include "platform/gdi/Brush.h"
#include "ui/controls/page/BackBuffer.h"

namespace SkinDrawing {

namespace {

wxColour System(wxSystemColour which) { return wxSystemSettings::GetColour(which); }

}  // namespace

void Fill(gdi::DeviceContext& dc, const gdi::RectL& rect, const wxColour& colour) {
    dc.FillRect(rect, gdi::Brush{MFC_Controls::ToColorRef(colour)});
}

// Light and dark here mean top-left and bottom-right; for a sunken edge the colours trade places.
// On a 10 by 10 rectangle ring 0 runs along pixels 0 and 9, ring 1 along 1 and 8. The dark sides
// are filled last and so own the top-right and bottom-left corners.
void DrawEdge(gdi::DeviceContext& dc, const gdi::RectL& r, bool raised) {
    const wxColour outerLight =
        raised ? System(wxSYS_COLOUR_3DLIGHT) : System(wxSYS_COLOUR_3DSHADOW);
    const wxColour outerDark =
        raised ? System(wxSYS_COLOUR_3DDKSHADOW) : System(wxSYS_COLOUR_3DHIGHLIGHT);
    const wxColour innerLight =
        raised ? System(wxSYS_COLOUR_3DHIGHLIGHT) : System(wxSYS_COLOUR_3DDKSHADOW);
    const wxColour innerDark =
        raised ? System(wxSYS_COLOUR_3DSHADOW) : System(wxSYS_COLOUR_3DLIGHT);
    for (int ring = 0; ring < 2; ++ring) {
        const gdi::RectL e = Inflated(r, -ring);
        const wxColour& light = ring == 0 ? outerLight : innerLight;
        const wxColour& dark = ring == 0 ? outerDark : innerDark;
        Fill(dc, {e.left, e.top, e.right, e.top + 1}, light);
        Fill(dc, {e.left, e.top, e.left + 1, e.bottom}, light);
        Fill(dc, {e.left, e.bottom - 1, e.right, e.bottom}, dark);
        Fill(dc, {e.right - 1, e.top, e.right, e.bottom}, dark);
    }
}

// The dots are painted, not inverted, so a second call does not erase them.
void DrawFocusRect(gdi::DeviceContext& dc, const gdi::RectL& r) {
    const wxColour dots = System(wxSYS_COLOUR_BTNTEXT);
    for (int x = r.left; x < r.right; x += 2) {
        Fill(dc, {x, r.top, x + 1, r.top + 1}, dots);
        Fill(dc, {x, r.bottom - 1, x + 1, r.bottom}, dots);
    }
    for (int y = r.top; y < r.bottom; y += 2) {
        Fill(dc, {r.left, y, r.left + 1, y + 1}, dots);
        Fill(dc, {r.right - 1, y, r.right, y + 1}, dots);
    }
}

void DrawCaption(gdi::DeviceContext& dc, const wxString& text, const gdi::RectL& rect,
                 const wxColour& colour, Align align) {
    if (text.empty()) return;
    const std::string utf8 = text.utf8_string();
    gdi::SizeL size;
    dc.GetTextExtentPoint32(utf8, &size);
    // A 40-pixel text in a 100-pixel rectangle starts at 30; one of 120 starts at -10 and
    // overhangs both sides equally, as nothing clips it here.
    const int x =
        align == Align::kCentre ? rect.left + (rect.right - rect.left - size.cx) / 2 : rect.left;
    const int y = rect.top + (rect.bottom - rect.top - size.cy) / 2;
    dc.SetTextColor(MFC_Controls::ToColorRef(colour));
    dc.SetBkMode(gdi::kTransparent);
    dc.TextOut(x, y, utf8);
}

std::unique_ptr<gdi::Font> FontOf(const wxFont& font) {
    const int height = font.GetPixelSize().GetHeight();
    // By GDI convention a negative height is the character height without internal leading, and 0
    // asks for a default. Weights below bold, semibold included, become normal.
    return gdi::Font::Create(height > 0 ? -height : 0,
                             font.GetWeight() >= wxFONTWEIGHT_BOLD ? gdi::kFwBold : gdi::kFwNormal,
                             font.GetStyle() == wxFONTSTYLE_ITALIC, gdi::kOutDefaultPrecis,
                             gdi::kDefaultQuality, font.GetFaceName().utf8_string());
}

// A negative amount shrinks: -1 turns 0,0,10,10 into 1,1,9,9.
gdi::RectL Inflated(const gdi::RectL& r, int by) {
    return {r.left - by, r.top - by, r.right + by, r.bottom + by};
}

gdi::RectL Offset(const gdi::RectL& r, int dx, int dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

}  // namespace SkinDrawing
