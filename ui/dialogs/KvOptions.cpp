#include "ui/dialogs/KvOptions.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include <array>

#include "book/Archive.h"
#include "book/Book.h"
#include "book/Preferences_for_windows.h"
#include "support/core/Ascii.h"
#include "support/core/StringUtils.h"
#include "support/core/V5R_Exception.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/lists/KvCascadeCB.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/KvSkinDlg.h"
#include "ui/dialogs/SectionChoices.h"

namespace {

constexpr int kTemplate = 388;
constexpr int kBooks = 1088;
constexpr int kSections = 1050;
constexpr int kMagnifierGroup = 1186;
constexpr int kAlwaysOn = 1017;
constexpr int kSample = 1090;
constexpr int kSizeLabel = 1187;
constexpr int kSlider = 1089;
constexpr int kPageGroup = 1188;
constexpr int kZoomLabel = 1189;
constexpr int kZoom = 1182;
constexpr int kSaveWindow = 1181;
constexpr int kZoomNames = 304;
constexpr int kOptimalSwitch = 301;
constexpr int kSectionDefault = 328;
constexpr int kButtonGap = 10;
constexpr std::array<int, 5> kSizes = {18, 22, 26, 30, 34};

}  // namespace

KvOptions::KvOptions(wxWindow* parent, Kv::Archive& catalogue, ViewSettings& view)
    : catalogue_(catalogue), view_(view) {
    if (!UiResources::LoadDialog(this, parent, kTemplate)) {
        throw V5R_EXCEPTION("KvOptions::KvOptions(). No dialog template 388");
    }
    KvSkinDlg::NumberControls(this);
    chosenSize_ = view_.magnifierSize;
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent&) { OnInitDialog(); });
    Bind(
        wxEVT_CHOICE, [this](wxCommandEvent&) { OnBookChange(); }, kBooks);
    Bind(
        wxEVT_SLIDER, [this](wxCommandEvent&) { OnHScroll(); }, kSlider);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, KvSkinDlg::IDOK);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(KvSkinDlg::IDCANCEL); },
        KvSkinDlg::IDCANCEL);
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() != WXK_ESCAPE || !IsModal()) return event.Skip();
        EndModal(KvSkinDlg::IDCANCEL);
    });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        if (!IsModal()) return event.Skip();
        EndModal(KvSkinDlg::IDCANCEL);
    });
}

std::optional<int> KvOptions::SizeAt(int position) {
    if (position < 0 || position >= static_cast<int>(kSizes.size())) return std::nullopt;
    return kSizes[static_cast<std::size_t>(position)];
}

std::optional<int> KvOptions::PositionOf(int size) {
    for (std::size_t i = 0; i < kSizes.size(); ++i) {
        if (kSizes[i] == size) return static_cast<int>(i);
    }
    return std::nullopt;
}

wxChoice* KvOptions::GetBookList() const { return dynamic_cast<wxChoice*>(Control(kBooks)); }
MFC_Controls::KvCascadeCB* KvOptions::GetSectionList() const {
    return dynamic_cast<MFC_Controls::KvCascadeCB*>(Control(kSections));
}
wxChoice* KvOptions::GetZoomList() const { return dynamic_cast<wxChoice*>(Control(kZoom)); }
wxSlider* KvOptions::GetSlider() const { return dynamic_cast<wxSlider*>(Control(kSlider)); }
wxCheckBox* KvOptions::GetAlwaysOnBox() const {
    return dynamic_cast<wxCheckBox*>(Control(kAlwaysOn));
}
wxStaticText* KvOptions::GetSample() const { return dynamic_cast<wxStaticText*>(Control(kSample)); }

void KvOptions::OnInitDialog() {
    if (wxWindow* placeholder = Control(kSections); placeholder && !GetSectionList()) {
        MFC_Controls::KvCascadeCB::ReplacePlaceholder(*placeholder);
    }
    DialogHost::Get().GetPreferences().Load(catalogue_.GetPath());
    FillBooks();
    GetSlider()->SetRange(0, 4);
    if (std::optional<int> position = PositionOf(view_.magnifierSize)) {
        GetSlider()->SetValue(*position);
        SetSampleFont(view_.magnifierSize);
    }
    if (!DialogHost::Get().IsMagnifierAvailable()) {
        HideMagnifier();
    } else {
        GetAlwaysOnBox()->SetValue(view_.magnifierAlwaysOn);
    }
    PlaceButtons();
    FillZoom();
    dynamic_cast<wxCheckBox*>(Control(kSaveWindow))->SetValue(view_.saveWindow);
    CentreOnParent();
}

void KvOptions::FillBooks() {
    if (catalogue_.GetBookCount() == 0) return;
    const std::string code = DialogHost::Get().GetPreferences().GetBookCode();
    const std::vector<std::string> names = SectionChoices::BookNames(catalogue_);
    std::optional<std::size_t> remembered;
    for (std::size_t i = 0; i < names.size(); ++i) {
        GetBookList()->Append(wxString::FromUTF8(names[i]));
        if (!remembered &&
            v5r::AsciiUpperCopy(catalogue_.GetBook(i)->GetCode()) == v5r::AsciiUpperCopy(code))
            remembered = i;
    }
    FillSections(*catalogue_.GetBook(remembered.value_or(0)));
    const std::optional<std::size_t> shown =
        remembered ? SectionChoices::FirstBeginningWith(names, names[*remembered], true)
                   : std::nullopt;
    GetBookList()->SetSelection(static_cast<int>(shown.value_or(0)));
    if (!leaves_.empty()) {
        const std::string section = DialogHost::Get().GetPreferences().GetSection();
        GetSectionList()->SetCurSel(static_cast<int>(SectionChoices::Choose(leaves_, section)));
    }
}

void KvOptions::FillSections(Kv::Book& book) {
    items_ = SectionChoices::ItemsOf(book);
    leaves_ = SectionChoices::LeavesOf(items_);
    SectionChoices::FillCascade(*GetSectionList(), items_);
}

void KvOptions::HideMagnifier() {
    const int lift =
        Control(kPageGroup)->GetPosition().y - Control(kMagnifierGroup)->GetPosition().y;
    for (int id : {kMagnifierGroup, kAlwaysOn, kSlider, kSample, kSizeLabel}) Control(id)->Hide();
    for (int id : {kPageGroup, kZoomLabel, kZoom, kSaveWindow}) {
        wxWindow* control = Control(id);
        control->Move(control->GetPosition() - wxPoint(0, lift));
    }
}

void KvOptions::PlaceButtons() {
    wxWindow* ok = Control(KvSkinDlg::IDOK);
    wxWindow* cancel = Control(KvSkinDlg::IDCANCEL);
    const int margin = GetClientSize().y - ok->GetRect().GetBottom();
    const int top = Control(kPageGroup)->GetRect().GetBottom() + 1 + kButtonGap;
    ok->Move(ok->GetPosition().x, top);
    cancel->Move(cancel->GetPosition().x, top);
    SetClientSize(GetClientSize().x, ok->GetRect().GetBottom() + margin);
}

void KvOptions::FillZoom() {
    DialogHost& app = DialogHost::Get();
    std::vector<std::string> names = v5r::Split(app.LoadString(kZoomNames), ";");
    const std::string& type = app.GetBookTypeText();
    if (names.size() > 2 &&
        (v5r::AsciiUpperCopy(app.LoadString(kOptimalSwitch)) == "NO" || type == "catalog" ||
         type == "textbook")) {
        names[2] = app.LoadString(kSectionDefault);
    }
    for (const std::string& name : names) GetZoomList()->Append(wxString::FromUTF8(name));
    const int zoom = app.GetPreferences().GetZoomLevel();
    if (zoom >= 0 && zoom <= 3 && zoom < static_cast<int>(names.size())) {
        GetZoomList()->SetSelection(zoom);
    }
}

void KvOptions::OnBookChange() {
    const int index = GetBookList()->GetSelection();
    if (index < 0) return;
    FillSections(*catalogue_.GetBook(static_cast<std::size_t>(index)));
    if (!leaves_.empty()) GetSectionList()->SetCurSel(0);
}

void KvOptions::OnHScroll() {
    if (std::optional<int> size = SizeAt(GetSlider()->GetValue())) chosenSize_ = *size;
    SetSampleFont(chosenSize_);
}

void KvOptions::SetSampleFont(int size) {
    wxStaticText* sample = GetSample();
    sample->SetFont(
        wxFont(wxSize(0, size), wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    sample->SetLabel(wxS("Aa Bb Cc"));
    sample->Refresh();
}

void KvOptions::OnOK() {
    kvwin::Preferences_for_windows& preferences = DialogHost::Get().GetPreferences();
    if (std::optional<int> size = SizeAt(GetSlider()->GetValue())) chosenSize_ = *size;
    if (chosenSize_ != view_.magnifierSize) preferences.SetMagnifierFontSize(chosenSize_);
    const bool alwaysOn = GetAlwaysOnBox()->GetValue();
    preferences.SetMagnifierState(alwaysOn);
    view_.magnifierAlwaysOn = alwaysOn;
    if (alwaysOn) view_.magnifierOn = true;
    const int zoom = GetZoomList()->GetSelection();
    if (zoom >= 0 && zoom <= 3) preferences.SetZoomLevel(zoom);
    const bool saveWindow = dynamic_cast<wxCheckBox*>(Control(kSaveWindow))->GetValue();
    preferences.SetSaveWindowOnExit(saveWindow);
    view_.saveWindow = saveWindow;
    SectionChoices::StoreChoice(preferences, catalogue_, GetBookList()->GetSelection(), leaves_,
                                GetSectionList()->GetCurSel());
    preferences.Save(catalogue_.GetPath());
    if (IsModal()) EndModal(KvSkinDlg::IDOK);
}
