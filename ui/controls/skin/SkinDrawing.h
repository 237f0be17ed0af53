#pragma once
// Drawing shared by the owner-drawn controls: fills, three-dimensional edges, focus
// rectangles and one-line captions on a gdi device context.

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/string.h>

#include <memory>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Font.h"

namespace SkinDrawing {

void Fill(gdi::DeviceContext& dc, const gdi::RectL& rect, const wxColour& colour);
// A two-pixel edge: light at the top and left when raised, at the bottom and right when sunken.
void DrawEdge(gdi::DeviceContext& dc, const gdi::RectL& rect, bool raised);
// A dotted one-pixel outline.
void DrawFocusRect(gdi::DeviceContext& dc, const gdi::RectL& rect);

enum class Align { kCentre, kLeft };
// The text on one line, vertically centred in the rectangle.
void DrawCaption(gdi::DeviceContext& dc, const wxString& text, const gdi::RectL& rect,
                 const wxColour& colour, Align align);
// The gdi font of a toolkit font at the same pixel height; null when no face is found.
std::unique_ptr<gdi::Font> FontOf(const wxFont& font);

gdi::RectL Inflated(const gdi::RectL& rect, int by);
gdi::RectL Offset(const gdi::RectL& rect, int dx, int dy);

}  // namespace SkinDrawing
