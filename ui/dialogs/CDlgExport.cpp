/*
 * Collects the export settings from the controls and writes the listings through ListingExport.
 * The radio buttons keep the free delimiter field and the addressee box in step, and a change of
 * delimiter also passes the file name through WithExtension. The settings live in the controls
 * between events, and OnOK reads them afresh. The dialog stays open after a refused replacement,
 * an empty delimiter or a failed write.
 */
#include "ui/dialogs/CDlgExport.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <system_error>

#include "book/Preferences_for_windows.h"
#include "platform/shell/UserFolders.h"
#include "support/core/Ascii.h"
#include "support/core/StringUtils.h"
#include "ui/controls/CFileExportDialog.h"
#include "ui/controls/UiResources.h"
#include "ui/dialogs/DialogHost.h"

namespace {

constexpr int kCountry = 205;
constexpr int kExported = 231;
constexpr int kFillIn = 232;
constexpr int kAddresseeTexts = 234;
constexpr int kReplace = 199;
constexpr int kSaveAs = 146;

// Only the first "%s" is replaced: "Replace %s?" with "a.csv" gives "Replace a.csv?". A text
// without the mark comes back unchanged.
std::string Replaced(std::string text, const std::string& value) {
    const std::size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}

}  // namespace

CDlgExport::CDlgExport(wxWindow* parent, bool business)
    : KvSkinDlg(kTemplate, parent), business_(business) {
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnDelimiter(false); }, kComma);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnDelimiter(false); }, kPipe);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnDelimiter(false); }, kColon);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnDelimiter(true); }, kOther);
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) { UpdateFileExtension(); }, kOtherText);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnAddressee(true); }, kNone);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnAddressee(false); }, kAppend);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnAddressee(false); }, kSeparate);
}

void CDlgExport::OnInitDialog() {
    KvSkinDlg::OnInitDialog();
    CentreOnParent();
    std::string folder = DialogHost::Get().GetPreferences().GetTearPageExportPath();
    std::error_code error;
    // A remembered folder is used only while it still exists. With the error_code, a failed check
    // returns false instead of throwing, so it also leads to the fallback folder.
    if (folder.empty() || !std::filesystem::exists(folder, error))
        folder = platform::shell::ExportFolder().string();
    dynamic_cast<wxTextCtrl*>(Control(kFileName))
        ->ChangeValue(wxString::FromUTF8((std::filesystem::path(folder) / "export.csv").string()));
    // SetValue sends no radio button event, so the handlers bound in the constructor do not run
    // here. The delimiter field is therefore disabled by hand and OnAddressee is called directly
    // below.
    dynamic_cast<wxRadioButton*>(Control(kNone))->SetValue(true);
    dynamic_cast<wxRadioButton*>(Control(kComma))->SetValue(true);
    Control(kOtherText)->Disable();
    auto* addressee = dynamic_cast<wxComboBox*>(Control(kAddressee));
    for (const std::string& text : v5r::Split(UiResources::LoadString(kAddresseeTexts), ";")) {
        if (!text.empty()) addressee->Append(wxString::FromUTF8(text));
    }
    OnAddressee(true);
}

void CDlgExport::OnButton(int id) {
    // OK is taken here so that the dialog ends only once a file is written; Cancel goes on to the
    // base.
    if (id == kBrowse) return OnBrowse();
    if (id == IDOK) return OnOK();
    KvSkinDlg::OnButton(id);
}

std::string CDlgExport::Value(int id) const {
    // wxTextEntry is a base of both the text field and the combo box, so one cast serves both. A
    // missing control or one of another kind reads as empty.
    const auto* entry = dynamic_cast<const wxTextEntry*>(Control(id));
    return entry ? entry->GetValue().utf8_string() : std::string();
}

bool CDlgExport::Checked(int id) const {
    if (const auto* radio = dynamic_cast<const wxRadioButton*>(Control(id))) return radio->GetValue();
    const auto* box = dynamic_cast<const wxCheckBox*>(Control(id));
    return box && box->GetValue();
}

// The comma is the fallback and needs no check of its own. With kOther chosen and its field blank
// the result is empty, which OnOK turns down.
std::string CDlgExport::GetDelimiter() const {
    if (Checked(kOther)) return Value(kOtherText);
    if (Checked(kColon)) return ":";
    if (Checked(kPipe)) return "|";
    return ",";
}

void CDlgExport::UpdateFileExtension() {
    const std::string old = Value(kFileName);
    const std::string renamed = ListingExport::WithExtension(old, GetDelimiter());
    // Names that differ only in case count as equal, so "List.CSV" is not rewritten to "List.csv"
    // and the user's spelling stays.
    if (v5r::AsciiUpperCopy(renamed) == v5r::AsciiUpperCopy(old)) return;
    dynamic_cast<wxTextCtrl*>(Control(kFileName))->ChangeValue(wxString::FromUTF8(renamed));
}

void CDlgExport::OnDelimiter(bool other) {
    Control(kOtherText)->Enable(other);
    UpdateFileExtension();
}

// Clearing the box for kNone makes OnOK read an empty addressee text. Either other choice starts
// again from the first text in the list, so a text typed before does not survive a switch between
// them.
void CDlgExport::OnAddressee(bool none) {
    auto* addressee = dynamic_cast<wxComboBox*>(Control(kAddressee));
    addressee->Enable(!none);
    if (none) {
        addressee->SetValue(wxString());
        return;
    }
    if (addressee->GetCount() > 0) addressee->SetSelection(0);
}

void CDlgExport::OnBrowse() {
    MFC_Controls::CFileExportDialog chooser(this, UiResources::LoadString(kSaveAs), std::string(),
                                            Value(kFileName));
    if (chooser.DoModal() != IDOK) return;
    const std::string path = ListingExport::WithExtension(chooser.GetPathName(), GetDelimiter());
    dynamic_cast<wxTextCtrl*>(Control(kFileName))->ChangeValue(wxString::FromUTF8(path));
}

void CDlgExport::Say(const std::string& text, long style) {
    wxMessageDialog message(this, wxString::FromUTF8(text), GetTitle(), style);
    message.ShowModal();
}

void CDlgExport::OnOK() {
    ListingExport file;
    file.business = business_;
    file.country = UiResources::LoadString(kCountry);
    v5r::ToAsciiLower(file.country);
    file.addresseeText = Value(kAddressee);
    file.addressee = Checked(kAppend)     ? ListingExport::Addressee::kAppend
                     : Checked(kSeparate) ? ListingExport::Addressee::kSeparate
                                          : ListingExport::Addressee::kNone;
    file.delimiter = GetDelimiter();
    file.headingRow = Checked(kHeadings);
    // The name may have been typed by hand since the last delimiter change, so the extension is
    // settled once more. The question about replacing and the write both use this path, not the
    // text in the field.
    const std::string path = ListingExport::WithExtension(Value(kFileName), file.delimiter);
    std::error_code error;
    if (std::filesystem::exists(path, error)) {
        wxMessageDialog ask(this, wxString::FromUTF8(Replaced(UiResources::LoadString(kReplace), path)),
                            GetTitle(), wxYES_NO | wxICON_WARNING);
        if (ask.ShowModal() != wxID_YES) return;
    }
    if (file.delimiter.empty()) return Say(UiResources::LoadString(kFillIn), wxOK);
    // The file not written is reported and the dialog stays open for another name.
    if (!file.Write(path, lines_)) return Say(path + " could not be written.", wxOK | wxICON_ERROR);
    Say(std::to_string(lines_.size()) + " " + UiResources::LoadString(kExported), wxOK);
    EndModal(IDOK);
}
