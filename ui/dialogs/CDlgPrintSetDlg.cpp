/*
 * Turns the selected rows of a list into labels or a report and sends them to a print job. The row
 * numbers are taken once in the constructor; the choices stay in the controls and the font in
 * font_. SheetLayout reads both afresh on each call, for the page total and again for printing.
 * Printing and cancelling both end the dialog with IDOK, so the result does not tell whether
 * anything was printed.
 */
#include "ui/dialogs/CDlgPrintSetDlg.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/fontdlg.h>
#include <wx/print.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>

#include "support/core/StringUtils.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/lists/ReverseListCtrl.h"
#include "ui/listings/ListingText.h"

namespace {

constexpr int kAddresseeTexts = 234;
constexpr int kSmallestPoints = 8;
constexpr int kLargestPoints = 12;

// Pairs the text shown in the format choice with the column count that SheetLayout hands to
// ListingLabels.
struct LabelFormat {
    const char* text;
    std::int32_t columns;
};

// The choice control is filled in this order and its selection is used as an index into this
// table, so the control must not be sorted or filled from elsewhere.
constexpr LabelFormat kFormats[] = {
    {"Avery(R)  5160 Address Labels", 3},
    {"Avery(R)  5161 Address Labels", 2},
    {"Avery(R)  5260 Address Labels", 3},
    {"Avery(R)  5261 Address Labels", 2},
    {"Avery(R)  5920 Address Labels", 3},
    {"Avery(R)  5960 Address Labels", 3},
    {"Avery(R)  5961 Address Labels", 2},
    {"Avery(R)  6460 Removable Laser Labels", 3},
    {"Avery(R)  6498 Removable White Laser Labels", 3},
    {"Avery(R)  8160 Ink Jet Address", 3},
    {"Avery(R)  8161 Ink Jet Address", 2},
    {"Avery(R)  8460 Ink Jet Address", 3},
    {"Avery(R)  8461 Address Labels", 2},
    {"Avery(R)  8560 White Address Labels", 3},
    {"Avery(R)  8620 Ink Jet Clear Address", 3},
    {"Avery(R)  8660 Ink Jet Clear Address", 3},
    {"Avery(R)  8810 White Address Labels(40 pack)", 3},
    {"Avery(R)  8920 Ink Jet White Address", 3},
    {"Avery(R)  8930 Ink Jet Clear Address", 3},
    {"Avery(R)  15160 Address Labels", 3},
    {"Avery(R)  18160 Ink Jet Address", 3},
    {"Avery(R)  18660 Ink Jet Clear Address", 3},
};

}  // namespace

// Only the row numbers are copied. The list is held by reference and its rows are read when
// printing starts, so it must outlive the dialog and keep those rows in place until then.
CDlgPrintSetDlg::CDlgPrintSetDlg(wxWindow* parent, const MFC_Controls::ReverseListCtrl& list, bool business)
    : KvSkinDlg(kTemplate, parent), list_(list), rows_(list.GetSelectedRows()), business_(business) {
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnLabelFormatChange(); }, kLabelFormat);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnReport(); }, kReport);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnLabels(); }, kLabels);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnAppendToName(); }, kAppendToName);
}

int CDlgPrintSetDlg::DoModal() {
    ShowModal();
    return IDOK;
}

void CDlgPrintSetDlg::OnInitDialog() {
    KvSkinDlg::OnInitDialog();
    CentreOnParent();
    // The font is set before UpdatePageCount runs, because the layout depends on its size. Showing
    // the dialog again starts from the default font.
    font_ = ListingPrintout::Font();
    auto* formats = dynamic_cast<wxChoice*>(Control(kLabelFormat));
    for (const LabelFormat& format : kFormats) formats->Append(wxString::FromAscii(format.text));
    formats->SetSelection(0);
    // SetValue sends no event, so OnLabels does not run and the page total is worked out by hand
    // below, once the format, this button and the font are set.
    dynamic_cast<wxRadioButton*>(Control(kLabels))->SetValue(true);
    SetText(kTotalListings, static_cast<int>(rows_.size()));
    UpdatePageCount();
    auto* lastNameFirst = dynamic_cast<wxCheckBox*>(Control(kLastNameFirst));
    // For business rows the box is cleared and locked, so Listings passes false for them to
    // LabelName.
    lastNameFirst->SetValue(!business_);
    lastNameFirst->Enable(!business_);
    auto* addressee = dynamic_cast<wxComboBox*>(Control(kAddressee));
    for (const std::string& text : v5r::Split(UiResources::LoadString(kAddresseeTexts), ";")) {
        if (!text.empty()) addressee->Append(wxString::FromUTF8(text));
    }
    OnAppendToName();
}

void CDlgPrintSetDlg::OnButton(int id) {
    if (id == kPrint) return PrintListings();
    if (id == kFont) return OnFont();
    // Cancel, Esc and the close box all end the dialog as printing does.
    if (id == kCancel && IsModal()) return EndModal(IDOK);
    KvSkinDlg::OnButton(id);
}

// Looks for a radio button first and then for a check box; a control that is neither reads as
// unchecked.
bool CDlgPrintSetDlg::Checked(int id) const {
    if (const auto* radio = dynamic_cast<const wxRadioButton*>(Control(id))) return radio->GetValue();
    const auto* box = dynamic_cast<const wxCheckBox*>(Control(id));
    return box && box->GetValue();
}

void CDlgPrintSetDlg::SetText(int id, int value) {
    Control(id)->SetLabel(wxString::FromUTF8(std::to_string(value)));
}

ListingLabels CDlgPrintSetDlg::SheetLayout() const {
    const int format = dynamic_cast<const wxChoice*>(Control(kLabelFormat))->GetSelection();
    // With nothing selected GetSelection gives -1, which must not be used as an index, so the
    // layout falls back to three columns. Selection 1, the 5161 sheet, gives two.
    const std::int32_t columns = format >= 0 && format < static_cast<int>(std::size(kFormats)) ? kFormats[format].columns : 3;
    return ListingLabels(columns, Checked(kReport), font_.tenths);
}

void CDlgPrintSetDlg::UpdatePageCount() {
    SetText(kTotalPages, SheetLayout().PageCount(static_cast<std::int32_t>(rows_.size())));
}

void CDlgPrintSetDlg::OnLabelFormatChange() { UpdatePageCount(); }

// Changing the check box from code sends no event, so OnAppendToName is called by hand to blank
// and lock the addressee box. The page total follows last, since SheetLayout reads the report
// button.
void CDlgPrintSetDlg::OnReport() {
    Control(kLabelFormat)->Disable();
    auto* append = dynamic_cast<wxCheckBox*>(Control(kAppendToName));
    append->SetValue(false);
    append->Disable();
    OnAppendToName();
    UpdatePageCount();
}

// After a switch back from the report the append box is enabled but still unticked, so the
// addressee box stays locked until the user ticks it.
void CDlgPrintSetDlg::OnLabels() {
    Control(kLabelFormat)->Enable();
    Control(kAppendToName)->Enable();
    UpdatePageCount();
}

// Unticking blanks the addressee box, and ticking starts from the first text in the list; a text
// typed earlier is not kept.
void CDlgPrintSetDlg::OnAppendToName() {
    auto* addressee = dynamic_cast<wxComboBox*>(Control(kAddressee));
    const bool append = Checked(kAppendToName);
    addressee->Enable(append);
    if (!append) {
        addressee->SetValue(wxString());
        return;
    }
    if (addressee->GetCount() > 0) addressee->SetSelection(0);
}

void CDlgPrintSetDlg::OnFont() {
    wxFontData data;
    // The size is kept in tenths of a point, so 105 opens the chooser at 10.5 points.
    data.SetInitialFont(wxFont(wxFontInfo(font_.tenths / 10.0)
                                   .FaceName(wxString::FromUTF8(font_.face))
                                   .Bold(font_.bold)
                                   .Italic(font_.italic)));
    data.SetRange(kSmallestPoints, kLargestPoints);
    data.EnableEffects(false);
    wxFontDialog chooser(this, data);
    if (chooser.ShowModal() != wxID_OK) return;
    const wxFont chosen = chooser.GetFontData().GetChosenFont();
    if (!chosen.IsOk()) return;
    font_.face = chosen.GetFaceName().utf8_string();
    // The toolkit's chooser offers every size; the sheet's layout knows 8 to 12 points.
    const double points = std::clamp(chosen.GetFractionalPointSize(), double{kSmallestPoints}, double{kLargestPoints});
    // A chosen 10.5 is stored as 105, and a 14 is first clamped to 12 and stored as 120. Rounding
    // keeps a product just under a whole number from losing a tenth.
    font_.tenths = static_cast<std::int32_t>(std::lround(points * 10));
    // The print font knows only bold or not: semibold counts as plain, extra bold as bold. In the
    // same way a slanted style counts as italic below.
    font_.bold = chosen.GetWeight() >= wxFONTWEIGHT_BOLD;
    font_.italic = chosen.GetStyle() != wxFONTSTYLE_NORMAL;
}

std::vector<ListingPrintout::Listing> CDlgPrintSetDlg::Listings() const {
    const bool lastNameFirst = Checked(kLastNameFirst);
    const std::string addressee =
        Checked(kAppendToName) ? dynamic_cast<const wxComboBox*>(Control(kAddressee))->GetValue().utf8_string()
                               : std::string();
    std::vector<ListingPrintout::Listing> listings;
    for (long row : rows_) {
        const MFC_Controls::ReverseListCtrl::Fields& columns = list_.GetRow(row);
        ListingPrintout::Listing listing;
        // The shorter of the two lengths bounds the copy: columns beyond the listing's fields are
        // dropped, and fields without a column are left as constructed.
        for (std::size_t i = 0; i < listing.size() && i < columns.size(); ++i)
            listing[i] = ListingTextUtf8(columns[i]);
        // Only the first field is reworked, and it must already hold the converted text. With the
        // append box unticked the addressee passed is empty.
        listing[0] = ListingLabels::LabelName(listing[0], lastNameFirst, addressee);
        listings.push_back(std::move(listing));
    }
    return listings;
}

bool CDlgPrintSetDlg::RunPrintJob(wxPrintout& printout) {
    // A job given to SetPrintJob takes the place of the whole printer path, print dialog included.
    if (printJob_) return printJob_(printout);
    wxPrintDialogData data;
    data.EnableSelection(false);
    data.EnablePrintToFile(false);
    data.GetPrintData().SetPaperId(wxPAPER_LETTER);
    wxPrinter printer(&data);
    // The last argument makes wxPrinter show its print dialog first, starting from the letter
    // paper set above.
    return printer.Print(this, &printout, true);
}

void CDlgPrintSetDlg::PrintListings() {
    // The listings, layout and font go into the printout before the job starts.
    ListingPrintout printout(Listings(), SheetLayout(), Checked(kReport), font_);
    RunPrintJob(printout);
    if (IsModal()) EndModal(IDOK);
}
