/*
 * Turns numbered entries of the installed resource module, or of the built-in copy, into toolkit
 * objects. Module() picks between the two at each call, so a newly set module serves from the next
 * load on; cursors are cached, and SetModule empties that cache. Dialog and panel descriptions are
 * parsed, filed in a private XRC resource under a name made from their number, and then built into
 * the caller's window.
 */
#include "ui/controls/UiResources.h"

#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include <map>
#include <memory>
#include <tuple>

#include "support/streams/Log.h"
#include "ui/controls/skin/ColorText.h"

namespace UiResources {

namespace {

const Kv::ResourceModule* installed = nullptr;

// The cursors made from the module set, by id and hot spot. Kept to the end of the process:
// the toolkit's cursors must not outlive its display, which closes before statics go.
std::map<std::tuple<int, int, int>, wxCursor>& LoadedCursors() {
    static auto* cursors = new std::map<std::tuple<int, int, int>, wxCursor>();
    return *cursors;
}

// Kept apart from the toolkit's global resource, so the names filed here cannot clash with names
// there. Without subclassing, a "subclass" attribute in a description is ignored.
wxXmlResource& Xrc() {
    static wxXmlResource* resource = [] {
        auto* made = new wxXmlResource(wxXRC_NO_SUBCLASSING);
        made->InitAllHandlers();
        return made;
    }();
    return *resource;
}

std::unique_ptr<wxXmlDocument> ParseXml(const std::string& text) {
    wxLogNull quiet;
    wxMemoryInputStream stream(text.data(), text.size());
    auto document = std::make_unique<wxXmlDocument>();
    if (!document->Load(stream) || !document->IsOk()) return nullptr;
    return document;
}

bool Install(const std::string& text, const wxString& name) {
    std::unique_ptr<wxXmlDocument> document = ParseXml(text);
    if (!document) return false;
    // A window opened twice files its description twice under one name; the earlier one goes
    // first, or the lookup could find it instead of the new text. On a first load there is nothing
    // to unload and the result does not matter.
    Xrc().Unload(name);
    // LoadDocument takes ownership of the document, hence the release.
    return Xrc().LoadDocument(document.release(), name);
}

bool LoadFrom(const std::string& text, wxDialog* dialog, wxWindow* parent, const wxString& name) {
    wxLogNull quiet;
    return Install(text, name) && Xrc().LoadDialog(dialog, parent, name);
}

bool LoadFrom(const std::string& text, wxPanel* panel, wxWindow* parent, const wxString& name) {
    wxLogNull quiet;
    return Install(text, name) && Xrc().LoadPanel(panel, parent, name);
}

template <typename Window>
bool LoadWindow(Window* window, wxWindow* parent, int id) {
    const wxString name = wxString::Format(wxS("IDD_%d"), id);
    // A description the module lacks goes on to the built-in one without a log line; only one that
    // is present but fails to load is logged.
    if (std::optional<std::string> text = Module().GetDialog(id)) {
        if (LoadFrom(*text, window, parent, name)) return true;
        v5r::Log("Dialog IDD_" + std::to_string(id) +
                 " of the resource module cannot be read; the built-in one serves");
    }
    const std::optional<std::string> builtin = Module().GetDialog(id, true);
    return builtin && LoadFrom(*builtin, window, parent, name);
}

}  // namespace

void SetModule(const Kv::ResourceModule* module) {
    installed = module;
    // The keys do not name the module, so a cursor left here would be handed out for the new
    // module's id.
    LoadedCursors().clear();
}

const Kv::ResourceModule& Module() {
    static const Kv::ResourceModule builtin;
    return installed ? *installed : builtin;
}

std::string LoadString(int id) { return Module().GetString(id).value_or(""); }

wxString LoadText(int id) { return wxString::FromUTF8(LoadString(id)); }

wxColour LoadColor(int id) {
    const std::uint32_t value = ColorText::ParseColorRef(LoadString(id));
    // The lowest byte is red: 0x0080FF gives red 255, green 128, blue 0.
    return wxColour(static_cast<unsigned char>(value & 0xFF),
                    static_cast<unsigned char>((value >> 8) & 0xFF),
                    static_cast<unsigned char>((value >> 16) & 0xFF));
}

wxBitmap LoadBitmap(int id) {
    const std::optional<std::string> bytes = Module().GetBitmap(id);
    if (!bytes) return wxBitmap();
    wxLogNull quiet;
    wxMemoryInputStream stream(bytes->data(), bytes->size());
    // Decoding needs wxImage's PNG handler to be registered beforehand; otherwise the picture
    // counts as unreadable.
    wxImage image(stream, wxBITMAP_TYPE_PNG);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

wxCursor LoadCursor(int id, const wxPoint& hotSpot) {
    const std::tuple<int, int, int> key(id, hotSpot.x, hotSpot.y);
    if (auto found = LoadedCursors().find(key); found != LoadedCursors().end())
        return found->second;
    wxCursor cursor(wxCURSOR_HAND);
    if (const std::optional<std::string> bytes = Module().GetCursor(id)) {
        wxLogNull quiet;
        wxMemoryInputStream stream(bytes->data(), bytes->size());
        wxImage image(stream, wxBITMAP_TYPE_PNG);
        if (image.IsOk()) {
            // The hot spot travels as image options, so both must be set before the cursor is made
            // from the image.
            image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, hotSpot.x);
            image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, hotSpot.y);
            cursor = wxCursor(image);
        }
    }
    // The hand fallback is cached too, so a missing cursor is not looked up again until the module
    // is set anew.
    LoadedCursors().emplace(key, cursor);
    return cursor;
}

bool LoadDialog(wxDialog* dialog, wxWindow* parent, int id) {
    return LoadWindow(dialog, parent, id);
}

bool LoadPanel(wxPanel* panel, wxWindow* parent, int id) { return LoadWindow(panel, parent, id); }

void ColourStaticTexts(wxWindow& window, const wxColour& background) {
    constexpr int kTextColourString = 176;
    const wxColour text = LoadColor(kTextColourString);
    for (wxWindow* child : window.GetChildren()) {
        // Only direct children are visited; texts inside a nested panel keep their colours.
        if (!dynamic_cast<wxStaticText*>(child)) continue;
        child->SetForegroundColour(text);
        child->SetBackgroundColour(background);
        child->Refresh();
    }
}

}  // namespace UiResources
