/*
 * Runs the two map panes, US and Canadian, on a shared base that reads the boxes, has Compose make
 * a map request and acts on it. Each derived pane supplies its region list, its Compose and the
 * layout of its postal row, and watches its postal box as the user types. A derived OnInitPane
 * calls the base one first, which fills the region list and binds the shared events. Enter and the
 * button both end in OnGetMap, which shows a refusal, asks for a missing field or opens the link.
 */
#include "ui/tabs/view/ShadeForMapIt.h"

#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <algorithm>

#include "support/core/Ascii.h"
#include "support/core/StringUtils.h"
#include "ui/controls/UiResources.h"
#include "ui/view/KvView.h"

namespace Tabs::View {

namespace {

constexpr int kMapTemplate = 208;
constexpr int kStates = 197;
constexpr int kProvinces = 204;
constexpr std::size_t kZipLength = 5;
// The extension box's width in dialog units of this toolkit's dialog font.
constexpr int kExtensionWidth = 26;

// Keeps the top and height, so only the horizontal placing changes; a null window is skipped,
// which lets callers pass FindWindow results unchecked.
void SetLeftAndWidth(wxWindow* window, int left, int width) {
    if (window) window->SetSize(left, window->GetPosition().y, width, window->GetSize().y);
}

void MoveX(wxWindow* window, int left) {
    if (window) window->Move(left, window->GetPosition().y);
}

}  // namespace

ShadeForMapItBase::ShadeForMapItBase(KvView& view, int templateId, int regionList)
    : SkinShadePage(templateId), view_(view), regionList_(regionList) {}

// Null when there is no such control or it is not a text box, so callers test the result.
wxTextCtrl* ShadeForMapItBase::Box(int id) const {
    return dynamic_cast<wxTextCtrl*>(FindWindow(id));
}

void ShadeForMapItBase::OnInitPane() {
    // The address box's initial left edge becomes the margin on both sides. It is read before the
    // size handler is bound, since OnSize places the controls by it.
    if (wxWindow* address = FindWindow(kAddress)) margin_ = address->GetPosition().x;
    maximumHeight = GetSize().y;
    if (auto* region = dynamic_cast<wxChoice*>(FindWindow(kRegion))) {
        for (const std::string& code : v5r::Split(UiResources::LoadString(regionList_), ",")) {
            region->Append(wxString::FromUTF8(code));
        }
    }
    Bind(wxEVT_SIZE, &ShadeForMapItBase::OnSize, this);
    // The key hook travels up from the focused child, so the pane sees Enter before the box acts
    // on it.
    Bind(wxEVT_CHAR_HOOK, &ShadeForMapItBase::OnKey, this);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnGetMap(); }, kGetMap);
}

void ShadeForMapItBase::OnPaneShown() {
    SetMessage(std::string());
    if (wxWindow* address = FindWindow(kAddress)) address->SetFocus();
}

void ShadeForMapItBase::OnPaneHidden() { SetMessage(std::string()); }

// Enter anywhere in the pane asks for the map, as the button does.
void ShadeForMapItBase::OnKey(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (key != WXK_RETURN && key != WXK_NUMPAD_ENTER) {
        // Other keys go on to the focused control; without Skip nothing could be typed.
        event.Skip();
        return;
    }
    OnGetMap();
}

MapAddress ShadeForMapItBase::ReadAddress() const {
    MapAddress address;
    // A missing box reads as empty, and only ASCII letters are raised, so accented ones stay as
    // typed.
    auto text = [this](int id) {
        const wxTextCtrl* box = Box(id);
        return box ? v5r::AsciiUpperCopy(box->GetValue().utf8_string()) : std::string();
    };
    address.address = text(kAddress);
    address.city = text(kCity);
    address.postal = text(kPostal);
    if (auto* region = dynamic_cast<wxChoice*>(FindWindow(kRegion))) {
        // With no region chosen the selection is an empty string, which counts as a missing state
        // or province.
        address.region = v5r::AsciiUpperCopy(region->GetStringSelection().utf8_string());
    }
    return address;
}

void ShadeForMapItBase::OnGetMap() {
    const MapRequest request = Compose(UiResources::LoadString(kMapTemplate), ReadAddress());
    wxWindow* focus = request.focus ? FindWindow(request.focus) : nullptr;
    if (request.postalRefused) {
        SetMessage(std::string());
        wxMessageDialog(this, UiResources::LoadText(MapRequest::kPostalRefused),
                        wxTheApp->GetAppDisplayName(), wxOK)
            .ShowModal();
        // Set only after the dialog closes, since a modal dialog holds the focus while it is open.
        if (focus) focus->SetFocus();
        return;
    }
    if (request.message) {
        SetMessage(UiResources::LoadString(request.message));
        if (focus) focus->SetFocus();
        return;
    }
    // Neither link nor message, as with a template that is not a web address: the pane stays as it
    // is.
    if (request.link.empty()) return;
    SetMessage(std::string());
    view_.OpenLink(request.link, true);
}

std::string ShadeForMapItBase::GetMessage() const {
    const wxWindow* line = FindWindow(kMessage);
    return line ? line->GetLabel().utf8_string() : std::string();
}

void ShadeForMapItBase::SetMessage(const std::string& text) {
    if (wxWindow* line = FindWindow(kMessage)) line->SetLabel(wxString::FromUTF8(text));
}

void ShadeForMapItBase::OnSize(wxSizeEvent& event) {
    event.Skip();
    const int width = event.GetSize().GetWidth();
    const int m = margin_;
    // At width 200 and margin 10 these become 180 wide; below, a button 60 wide is centred at 70
    // and a message line starting at 30 gets 160.
    for (int id : {kHint, kAddressLabel, kAddress, kCityLabel, kCity}) {
        SetLeftAndWidth(FindWindow(id), m, width - 2 * m);
    }
    // Wrapped again at each resize, since the line breaks depend on the width.
    for (int id : {kHint, kAddressLabel}) {
        if (auto* label = dynamic_cast<wxStaticText*>(FindWindow(id))) label->Wrap(width - 2 * m);
    }
    MoveX(FindWindow(kRegionLabel), m);
    if (wxWindow* button = FindWindow(kGetMap)) MoveX(button, (width - button->GetSize().x) / 2);
    if (wxWindow* line = FindWindow(kMessage)) {
        SetLeftAndWidth(line, line->GetPosition().x, width - m - line->GetPosition().x);
    }
    LayoutForm(width);
}

ShadeForMapIt::ShadeForMapIt(KvView& view) : ShadeForMapItBase(view, kTemplate, kStates) {}

void ShadeForMapIt::OnInitPane() {
    ShadeForMapItBase::OnInitPane();
    for (int id : {kPostal, kExtension}) {
        if (wxTextCtrl* box = Box(id)) box->SetValidator(wxTextValidator(wxFILTER_DIGITS));
    }
    Bind(wxEVT_TEXT, &ShadeForMapIt::OnZipChanged, this, kPostal);
    Bind(wxEVT_TEXT, &ShadeForMapIt::OnZipExtensionChanged, this, kExtension);
}

MapAddress ShadeForMapIt::ReadAddress() const {
    MapAddress address = ShadeForMapItBase::ReadAddress();
    if (const wxTextCtrl* extension = Box(kExtension)) {
        address.extension = extension->GetValue().utf8_string();
    }
    return address;
}

MapRequest ShadeForMapIt::Compose(const std::string& pattern, const MapAddress& address) const {
    return MapRequest::ForUs(pattern, address);
}

void ShadeForMapIt::OnZipChanged(wxCommandEvent&) {
    wxTextCtrl* zip = Box(kPostal);
    wxTextCtrl* extension = Box(kExtension);
    if (!zip || !extension) return;
    const wxString value = zip->GetValue();
    if (value.length() == kZipLength) {
        extension->SetFocus();
        return;
    }
    // A sixth character, typed after going back to a full zip, spills over: "123456" becomes
    // "12345" and "6". The spilled character replaces what the extension held; longer text is left
    // alone.
    if (value.length() != kZipLength + 1) return;
    // ChangeValue sends no text event; SetValue would run this handler again from within itself.
    zip->ChangeValue(value.Left(kZipLength));
    extension->ChangeValue(value.Mid(kZipLength));
    extension->SetFocus();
    extension->SetInsertionPointEnd();
}

// Emptying the extension sends the caret back to the zip, after its fifth digit or at the end of a
// shorter one: "123" gives position 3.
void ShadeForMapIt::OnZipExtensionChanged(wxCommandEvent&) {
    wxTextCtrl* zip = Box(kPostal);
    const wxTextCtrl* extension = Box(kExtension);
    if (!zip || !extension || !extension->IsEmpty()) return;
    zip->SetFocus();
    zip->SetInsertionPoint(
        static_cast<long>(std::min<std::size_t>(kZipLength, zip->GetValue().length())));
}

// Places the row from right to left, each control by the new position of the one before, so the
// order counts. At width 200 and margin 10, an extension 40 wide starts at 150, a dash of 6 at 144
// and a zip box of 50 at 94.
void ShadeForMapIt::LayoutForm(int width) {
    wxTextCtrl* zip = Box(kPostal);
    wxTextCtrl* extension = Box(kExtension);
    wxWindow* dash = FindWindow(kDash);
    if (!zip || !extension || !dash) return;
    const int extensionWidth = ConvertDialogToPixels(wxSize(kExtensionWidth, 0)).x;
    const int extensionLeft = width - LeftMargin() - extensionWidth;
    SetLeftAndWidth(extension, extensionLeft, extensionWidth);
    MoveX(dash, extensionLeft - dash->GetSize().x);
    MoveX(zip, dash->GetPosition().x - zip->GetSize().x);
    MoveX(FindWindow(kPostalLabel), zip->GetPosition().x);
    MoveX(FindWindow(kOptional), extensionLeft);
}

ShadeForMapItCanada::ShadeForMapItCanada(KvView& view)
    : ShadeForMapItBase(view, kTemplate, kProvinces) {}

void ShadeForMapItCanada::OnInitPane() {
    ShadeForMapItBase::OnInitPane();
    Bind(wxEVT_TEXT, &ShadeForMapItCanada::OnPostalCodeChanged, this, kPostal);
}

MapRequest ShadeForMapItCanada::Compose(const std::string& pattern,
                                        const MapAddress& address) const {
    return MapRequest::ForCanada(pattern, address);
}

void ShadeForMapItCanada::OnPostalCodeChanged(wxCommandEvent&) {
    wxTextCtrl* postal = Box(kPostal);
    // Longer text, typed or pasted, is cut to its first kPostalLength characters; ChangeValue
    // keeps the cut from raising another text event.
    if (postal && postal->GetValue().length() > kPostalLength) {
        postal->ChangeValue(postal->GetValue().Left(kPostalLength));
    }
}

void ShadeForMapItCanada::LayoutForm(int width) {
    wxTextCtrl* postal = Box(kPostal);
    if (!postal) return;
    // The box ends at the right margin, and must move first because its label takes the new
    // position.
    MoveX(postal, width - LeftMargin() - postal->GetSize().x);
    MoveX(FindWindow(kPostalLabel), postal->GetPosition().x);
}

}  // namespace Tabs::View
