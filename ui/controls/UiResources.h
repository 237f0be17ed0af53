#pragma once
// The resource module as the windows use it: strings, colours, bitmaps, cursors and dialog
// descriptions by number. The application sets the module at start-up; until then the
// built-in copy serves.

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/cursor.h>

#include <cstdint>
#include <string>

#include "resources/ResourceModule.h"

class wxDialog;
class wxPanel;
class wxWindow;

namespace UiResources {

// The module stays the caller's; null goes back to the built-in copy.
void SetModule(const Kv::ResourceModule* module);
const Kv::ResourceModule& Module();

// The string; empty when it is missing.
std::string LoadString(int id);
// The string as toolkit text (UTF-8).
wxString LoadText(int id);
// The string parsed as "RGB(r,g,b)" (ColorText::ParseColorRef); black when missing or bad.
wxColour LoadColor(int id);
// A null bitmap when missing or unreadable.
wxBitmap LoadBitmap(int id);
// The cursor with its hot spot at the point of its picture; the hand cursor when missing.
// Loaded once per id and hot spot for the module set: the same cursor object is handed out
// again, on the windows' thread.
wxCursor LoadCursor(int id, const wxPoint& hotSpot = wxPoint(0, 0));
// Loads dialog IDD_<id> into the object; a description that the toolkit cannot read falls back
// to the built-in one with a line in the support log. False when neither loads.
bool LoadDialog(wxDialog* dialog, wxWindow* parent, int id);
// Loads the child window description IDD_<id> (an XRC panel: panes and tab pages) into the
// panel as a child of the parent, with the same fallback as LoadDialog.
bool LoadPanel(wxPanel* panel, wxWindow* parent, int id);
// The window's static texts stand on the background, written in the pages' text colour
// (string 176).
void ColourStaticTexts(wxWindow& window, const wxColour& background);

}  // namespace UiResources
