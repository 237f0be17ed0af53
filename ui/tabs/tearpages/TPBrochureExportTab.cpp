/*
 * Implements the two pages of the export sheet on a common base that loads the dialog template and
 * hands the choice of what to export to a shared form. The sheet calls OnSetActive when a page
 * comes up, and that refreshes the type, the cover box and the name fields. On the brochure page
 * three fields form a chain: the presentation decides the brochures listed, and the brochure
 * decides the page positions, so a change clears what lies below it before refilling. The file
 * page leaves its checks to the form.
 */
#include "ui/tabs/tearpages/TPBrochureExportTab.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/tokenzr.h>

#include "book/Archive.h"
#include "book/Book.h"
#include "book/sections/SectionPDF.h"
#include "support/core/StringUtils.h"
#include "support/core/V5R_Exception.h"
#include "ui/app/KvApp.h"
#include "ui/controls/CFileExportDialog.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/lists/CAutoComboBox.h"
#include "ui/dialogs/KvSkinDlg.h"
#include "ui/tabs/tearpages/TearPageModel.h"

namespace Tabs::TearPages {

namespace {

constexpr int kLocationNames = 325;
constexpr int kPageText = 167;
constexpr int kNoPresentation = 184;
constexpr int kNoBrochure = 185;
constexpr int kNoPageName = 186;

// Puts an auto-completing combo box in the place of the description's one.
wxComboBox* AutoComboBox(wxWindow& page, int id) {
    // Returns null when the template has no such control; the brochure page's constructor turns
    // that into an exception. Position and size are read before the placeholder is destroyed.
    wxWindow* placeholder = page.FindWindow(id);
    if (!placeholder) return nullptr;
    const wxRect rect = placeholder->GetRect();
    placeholder->Destroy();
    return new MFC_Controls::CAutoComboBox(&page, id, rect.GetPosition(), rect.GetSize());
}

bool SameNoCase(const wxString& a, const wxString& b) {
    return v5r::CompareNoCase(a.utf8_string().c_str(), b.utf8_string().c_str()) == 0;
}

}  // namespace

TPBrochureExportTab::TPBrochureExportTab(wxWindow* parent, int templateId, KvView& view)
    : form_(view, *this, MFC_Controls::PageExportForm::HeadingPoint::kPageCentre) {
    // The form was given this tab before the panel was loaded, so Init and the lookup of the type
    // list have to wait until LoadPanel has succeeded.
    if (!UiResources::LoadPanel(this, parent, templateId)) {
        throw V5R_EXCEPTION("TPBrochureExportTab. No dialog template " +
                            std::to_string(templateId));
    }
    KvSkinDlg::NumberControls(this);
    form_.Init();
    if (wxChoice* types = form_.Types())
        types->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnTypeChanged(); });
}

void TPBrochureExportTab::OnSetActive() {
    form_.SelectCurrentType();
    // The box is set anew from the preferences at each activation. On a page without that control
    // the cast gives null and the step is skipped.
    if (auto* cover = dynamic_cast<wxCheckBox*>(form_.Control(form_.kAddCover)))
        cover->SetValue(KvApp::Get().GetPreferences().GetTearPageAddCover() != 0);
    OnTypeChanged();
}

void TPBrochureExportTab::OnTypeChanged() {
    // The form goes first, because UpdateNameFields asks it whether a heading is now chosen.
    form_.OnTypeChanged();
    UpdateNameFields();
}

TPBrochureExportTab1::TPBrochureExportTab1(wxWindow* parent, KvView& view, Kv::Archive* tearPages)
    : TPBrochureExportTab(parent, kTemplate, view), tearPages_(tearPages) {
    presentations_ = AutoComboBox(*this, kPresentation);
    brochures_ = AutoComboBox(*this, kBrochure);
    location_ = dynamic_cast<wxChoice*>(FindWindow(kLocation));
    positions_ = dynamic_cast<wxChoice*>(FindWindow(kPosition));
    if (!presentations_ || !brochures_ || !location_ || !positions_) {
        throw V5R_EXCEPTION("TPBrochureExportTab1. Dialog template 104 lacks a control");
    }
    // Entries are added in archive order, so an index in this list is used directly as a book
    // index by FillBrochures and FillPositions. Without tear pages the list stays empty.
    for (std::size_t i = 0; tearPages_ && i < tearPages_->GetBookCount(); ++i) {
        presentations_->Append(wxString::FromUTF8(tearPages_->GetBook(i)->GetTitle()));
    }
    // One resource string holds all location names, separated by semicolons. Their order matters:
    // the selected index is compared with kBefore, kAfter and the other location constants.
    wxStringTokenizer names(UiResources::LoadText(kLocationNames), wxS(";"));
    while (names.HasMoreTokens()) location_->Append(names.GetNextToken());
    location_->SetSelection(KvApp::Get().GetPreferences().GetTearPageLocation());
    presentations_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnPresentationChanged(); });
    // The text at focus-in is kept so that the kill-focus handler can tell whether the user
    // changed it. Skip lets the control do its own focus handling as well.
    presentations_->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        presentationOnFocus_ = presentations_->GetValue();
        event.Skip();
    });
    presentations_->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        OnPresentationKillFocus();
        event.Skip();
    });
    brochures_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnBrochureChanged(); });
    brochures_->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        brochureOnFocus_ = brochures_->GetValue();
        event.Skip();
    });
    brochures_->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        OnBrochureKillFocus();
        event.Skip();
    });
    location_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { UpdatePositionEnabled(); });
}

std::string TPBrochureExportTab1::PresentationText() const {
    return presentations_->GetValue().utf8_string();
}

std::string TPBrochureExportTab1::BrochureText() const {
    return brochures_->GetValue().utf8_string();
}

std::string TPBrochureExportTab1::PageName() const { return form_.Text(kPageName); }

int TPBrochureExportTab1::Location() const { return location_->GetSelection(); }

int TPBrochureExportTab1::Position() const { return positions_->GetSelection(); }

bool TPBrochureExportTab1::SelectExact(wxComboBox& box, const wxString& text) {
    // The second argument makes the search case-sensitive. Without a match the selection and the
    // typed text stay as they are.
    const int found = box.FindString(text, true);
    if (found == wxNOT_FOUND) return false;
    box.SetSelection(found);
    return true;
}

// The names the user gave stay for every other type: a heading alone brings its own.
void TPBrochureExportTab1::UpdateNameFields() {
    if (!form_.IsHeading()) return;
    const wxString label = wxString::FromUTF8(form_.HeadingText(false));
    presentations_->ChangeValue(label);
    // A heading named exactly like an existing presentation brings up that presentation's
    // brochures.
    if (SelectExact(*presentations_, label)) OnPresentationChanged();
    // This follows OnPresentationChanged because that call may have selected the first brochure.
    // The field is left empty, and Validate refuses to go on until the user names a brochure.
    brochures_->ChangeValue(wxString());
    form_.SetText(kPageName, UiResources::LoadString(kPageText));
}

void TPBrochureExportTab1::ClearPositions() {
    positions_->Clear();
    location_->Disable();
    // With the list just emptied, this call disables the position box whatever the location is.
    UpdatePositionEnabled();
}

void TPBrochureExportTab1::FillBrochures(int presentation) {
    // A negative index, one past the last book, or missing tear pages all end in a null book and
    // add nothing. The list is not cleared here; callers do that first.
    Kv::Book* book = tearPages_ && presentation >= 0 &&
                             static_cast<std::size_t>(presentation) < tearPages_->GetBookCount()
                         ? tearPages_->GetBook(static_cast<std::size_t>(presentation))
                         : nullptr;
    if (!book) return;
    for (int i = 0; i < TearPageModel::BrochureCount(*book); ++i) {
        if (Kv::SectionPDF* brochure = TearPageModel::BrochureOf(*book, i))
            brochures_->Append(wxString::FromUTF8(brochure->GetName()));
    }
    if (brochures_->IsListEmpty()) return;
    // SetSelection sends no event, so the handler is called directly to fill the positions of the
    // first brochure.
    brochures_->SetSelection(0);
    OnBrochureChanged();
}

void TPBrochureExportTab1::OnPresentationChanged() {
    brochures_->Clear();
    const int chosen = presentations_->GetSelection();
    if (chosen != wxNOT_FOUND) {
        FillBrochures(chosen);
        return;
    }
    ClearPositions();
}

void TPBrochureExportTab1::OnPresentationKillFocus() {
    const wxString text = presentations_->GetValue();
    // A change in letter case alone does not count as a new presentation, so the brochure chosen
    // so far is kept.
    if (SameNoCase(text, presentationOnFocus_)) return;
    SelectExact(*presentations_, text);
    brochures_->Clear();
    brochures_->ChangeValue(wxString());
    for (unsigned i = 0; i < presentations_->GetCount(); ++i) {
        const wxString entry = presentations_->GetString(i);
        // The typed text is matched as a prefix, ignoring case, and the first match wins. With
        // entries "Spring" and "Summer", typing "su" compares "Su" and lists the brochures of
        // index 1. Empty text would be a prefix of any entry, so it is ruled out.
        if (!text.empty() && SameNoCase(entry.Left(text.length()), text)) {
            FillBrochures(static_cast<int>(i));
            return;
        }
    }
    ClearPositions();
}

void TPBrochureExportTab1::OnBrochureChanged() {
    // Clearing comes first, so a newly typed name that matches no entry ends with no positions and
    // the location box disabled.
    ClearPositions();
    const int presentation = presentations_->GetSelection();
    const int brochure = brochures_->GetSelection();
    if (presentation != wxNOT_FOUND && brochure != wxNOT_FOUND)
        FillPositions(presentation, brochure);
}

void TPBrochureExportTab1::OnBrochureKillFocus() {
    const wxString text = brochures_->GetValue();
    if (text == brochureOnFocus_) return;
    SelectExact(*brochures_, text);
    OnBrochureChanged();
}

void TPBrochureExportTab1::FillPositions(int presentation, int brochure) {
    Kv::Book* book = tearPages_ ? tearPages_->GetBook(static_cast<std::size_t>(presentation))
                                : nullptr;
    Kv::SectionPDF* section = book ? TearPageModel::BrochureOf(*book, brochure) : nullptr;
    if (!section) return;
    // The names are added in page order, and AddToBrochure takes the selected index as a page's
    // place in the brochure.
    for (const std::string& name : TearPageModel::PageNames(*section))
        positions_->Append(wxString::FromUTF8(name));
    if (!positions_->IsEmpty()) positions_->SetSelection(0);
    location_->Enable();
    UpdatePositionEnabled();
}

void TPBrochureExportTab1::UpdatePositionEnabled() {
    const int location = location_->GetSelection();
    // Only before and after need a page to refer to; for the other locations the list is disabled,
    // as it is when it has no entries.
    positions_->Enable((location == kBefore || location == kAfter) && !positions_->IsEmpty());
}

// Tells the first fault only, so that one Save never stacks up message boxes.
bool TPBrochureExportTab1::Validate() {
    // With no export type chosen, Save is refused without a message.
    if (form_.Chosen() == wxNOT_FOUND) return false;
    if (form_.IsRange() && !form_.ValidateRange()) return false;
    // The order of the pairs decides which message appears: if brochure and page name are both
    // empty, the one for the brochure is told.
    for (const auto& [text, message] :
         {std::pair{PresentationText(), kNoPresentation}, std::pair{BrochureText(), kNoBrochure},
          std::pair{PageName(), kNoPageName}}) {
        if (!text.empty()) continue;
        form_.Tell(UiResources::LoadString(message));
        return false;
    }
    return true;
}

TPBrochureExportTab2::TPBrochureExportTab2(wxWindow* parent, KvView& view)
    : TPBrochureExportTab(parent, kTemplate, view) {
    form_.InitFileFields();
    // Button events travel up from the child controls, so a single handler on the tab is enough.
    // Those with another id are skipped and go on to their own handlers.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
        if (event.GetId() == form_.kBrowse) {
            OnBrowse();
            return;
        }
        event.Skip();
    });
}

void TPBrochureExportTab2::UpdateNameFields() {
    // Any type other than a heading empties the file name. As OnSetActive also comes through here,
    // the field is reset each time the page is activated, unlike the names on the brochure page.
    form_.SetText(form_.kFileName, form_.IsHeading() ? form_.HeadingText(false) : std::string());
}

void TPBrochureExportTab2::OnBrowse() {
    MFC_Controls::CFolderExportDialog choose(this, form_.Text(form_.kFolder), "Select");
    // If the folder dialog is cancelled, the folder field keeps its text.
    if (choose.DoModal() == MFC_Controls::CFolderExportDialog::IDOK)
        form_.SetText(form_.kFolder, choose.GetFolder());
}

bool TPBrochureExportTab2::Validate() { return form_.ValidateFileExport(); }

}  // namespace Tabs::TearPages
