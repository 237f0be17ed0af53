/*
 * Lists the sticky notes and highlights of the view's current section on controls that already
 * exist in a host window, jumps to a clicked note and exports the rows as text. Attach must
 * succeed first: it reads the switches, keeps the list control and binds the events. Refresh then
 * collects rows from the view, sorts them by the checked radio button and fills the list. The rows
 * stay in rows_, and each list item carries its index there, so sorting and filling go together.
 * Export asks for the kinds, the file name and any replacement before it hands rows_ to
 * NotesExport.
 */
#include "ui/tabs/catalog/NotesList.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>

#include <algorithm>

#include "book/StickyNote.h"
#include "book/StickyNoteList.h"
#include "support/core/Ascii.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/page/KvAnnotationExport.h"
#include "ui/dialogs/KvAskTellDlg.h"
#include "ui/tabs/catalog/NotesExport.h"
#include "ui/view/KvView.h"

namespace Tabs::Catalog {

namespace {

constexpr int kNotesSwitch = 303;
constexpr int kHighlightsSwitch = 351;
// ExportOn compares this string exactly, while ExportShown upper-cases it first.
constexpr int kExportSwitch = 353;
constexpr int kSortLabelColour = 176;
constexpr int kBothCaption = 359;
constexpr int kNotesCaption = 360;
constexpr int kHighlightsCaption = 361;
constexpr int kIcons = 544;
constexpr int kMessageBox = 392;
// The question text may hold a "%s", which MayReplace fills with the path.
constexpr int kReplaceQuestion = 199;
constexpr int kIconSize = 16;
// Least widths of the page column: the wider one applies when both kinds are listed, since each
// row then has an icon too.
constexpr int kPageWidthBoth = 55;
constexpr int kPageWidth = 40;
constexpr const char* kNotWritten = "The notes could not be written to the file: ";

// Ignores case, unlike SwitchOn: a string "Yes" passes here and fails there.
bool SwitchReadsYes(int id) { return v5r::AsciiUpperCopy(UiResources::LoadString(id)) == "YES"; }

}  // namespace

bool NotesList::SwitchOn(int stringId) { return UiResources::LoadString(stringId) == "YES"; }

bool NotesList::ExportOn() { return SwitchOn(kExportSwitch); }

bool NotesList::PartShown() {
    return SwitchReadsYes(kNotesSwitch) || SwitchReadsYes(kHighlightsSwitch);
}

bool NotesList::ExportShown() { return SwitchReadsYes(kExportSwitch); }

// A failed call leaves list_ null, so IsAttached stays false and Refresh, SizeColumns and
// GoToSelectedNote do nothing. The handlers are bound to this object, which therefore has to live
// as long as the host can send events.
bool NotesList::Attach(wxWindow& host) {
    host_ = &host;
    // The switches are kept from here on; Refresh does not read them again.
    notesOn_ = SwitchOn(kNotesSwitch);
    highlightsOn_ = SwitchOn(kHighlightsSwitch);
    auto* list = dynamic_cast<wxListCtrl*>(host.FindWindow(kList));
    if (!list || !dynamic_cast<wxRadioButton*>(host.FindWindow(kByPage)) ||
        !dynamic_cast<wxRadioButton*>(host.FindWindow(kByTitle))) {
        return false;
    }
    list_ = list;
    if (wxWindow* label = host.FindWindow(kSortLabel)) {
        label->SetForegroundColour(UiResources::LoadColor(kSortLabelColour));
    }
    // Icons serve to tell the two kinds apart, so a list of one kind gets none. AssignImageList
    // passes ownership of the image list to the control.
    if (notesOn_ && highlightsOn_) {
        auto* icons = new wxImageList(kIconSize, kIconSize, true, 2);
        icons->Add(UiResources::LoadBitmap(kIcons), *wxBLACK);
        list_->AssignImageList(icons, wxIMAGE_LIST_SMALL);
    }
    list_->InsertColumn(0, wxS("Page"), wxLIST_FORMAT_LEFT);
    list_->InsertColumn(1, wxS("Title"), wxLIST_FORMAT_LEFT);
    for (int id : {kByPage, kByTitle}) {
        host.Bind(wxEVT_RADIOBUTTON, &NotesList::OnSortChanged, this, id);
    }
    host.Bind(wxEVT_BUTTON, &NotesList::OnExport, this, kExport);
    // Skip lets the list do its own handling of the click, and CallAfter puts off the jump until
    // that is over, so the selection read is the one the click made.
    list_->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
        event.Skip();
        host_->CallAfter([this] { GoToSelectedNote(); });
    });
    SortByPage();
    return true;
}

void NotesList::SortByPage() {
    // SetValue sends no radio event, so the rows keep their old order until Refresh runs. A null
    // host_, before Attach, is let through.
    if (auto* byPage = dynamic_cast<wxRadioButton*>(host_ ? host_->FindWindow(kByPage) : nullptr)) {
        byPage->SetValue(true);
    }
}

// Reads the notes anew from the view on each call and returns them unsorted. Without a note list
// the result is empty.
std::vector<NoteRow> NotesList::SectionRows() const {
    std::vector<NoteRow> rows;
    Kv::StickyNoteList* notes = view_.GetNotes();
    if (!notes) return rows;
    const std::int32_t section = view_.GetHistory().Live().sectionIndex;
    for (const auto& note : notes->GetNotesForSection(section)) {
        // A highlight depends on its own switch; anything else must be of kind kNote with the
        // notes switch on, so a note of a further kind is left out.
        const bool highlight = note->GetKind() == Kv::StickyNote::kHighlight;
        const bool listed =
            highlight ? highlightsOn_ : note->GetKind() == Kv::StickyNote::kNote && notesOn_;
        if (listed) rows.push_back(NoteRow::Of(note, view_.GetSectionDocument()));
    }
    return rows;
}

bool NotesList::ByTitle() const {
    auto* byTitle = dynamic_cast<wxRadioButton*>(host_ ? host_->FindWindow(kByTitle) : nullptr);
    return byTitle && byTitle->GetValue();
}

// Replaces rows_ as a whole, so references taken from GetRows before the call no longer hold.
void NotesList::Refresh() {
    if (!list_) return;
    rows_ = SectionRows();
    NoteRowOrder::Sort(rows_, ByTitle());
    FillList();
}

void NotesList::FillList() {
    list_->DeleteAllItems();
    // The same condition as in Attach, which gave the list its images: image 1 for a highlight, 0
    // for a note, and -1 for no image when one kind is listed.
    const bool icons = notesOn_ && highlightsOn_;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const NoteRow& row = rows_[i];
        const bool highlight = row.note->GetKind() == Kv::StickyNote::kHighlight;
        const long item = list_->InsertItem(static_cast<long>(i), wxString::FromUTF8(row.label),
                                            icons ? (highlight ? 1 : 0) : -1);
        list_->SetItem(item, 1, wxString::FromUTF8(row.title));
        // The item data is the index into rows_, which GoToSelectedNote uses to get back to the
        // note.
        list_->SetItemData(item, static_cast<long>(i));
    }
    SizeColumns();
}

void NotesList::SizeColumns() {
    if (!list_) return;
    // The toolkit's font and cell padding are wider than the widths were set for: the page
    // column is as wide as its widest label needs, when that is more.
    list_->SetColumnWidth(0, wxLIST_AUTOSIZE);
    // With both kinds on and a widest label of 48, the column gets 55; a label needing 70 gets 70.
    // An empty list keeps the set width.
    const int pageWidth = std::max(notesOn_ && highlightsOn_ ? kPageWidthBoth : kPageWidth,
                                   rows_.empty() ? 0 : list_->GetColumnWidth(0));
    list_->SetColumnWidth(0, pageWidth);
    // The title column takes what is left: 145 in a client width of 200 with a page column of 55.
    // A list narrower than its page column gives zero, not a negative width.
    list_->SetColumnWidth(1, std::max(list_->GetClientSize().GetWidth() - pageWidth, 0));
}

void NotesList::PlaceExport(const wxRect& list, int right) {
    auto* button = dynamic_cast<wxButton*>(host_ ? host_->FindWindow(kExport) : nullptr);
    if (!button) return;
    // GetBottom is the last row inside the rectangle, so 1 leads out of it and 2 is the gap: a
    // list at 100 with height 50 puts the button at 152. The height stays as it was.
    button->SetSize(list.GetLeft(), list.GetBottom() + 1 + 2, std::max(right - list.GetLeft(), 0),
                    button->GetSize().GetHeight());
    const int caption = notesOn_ && highlightsOn_ ? kBothCaption
                        : notesOn_                ? kNotesCaption
                                                  : kHighlightsCaption;
    button->SetLabel(UiResources::LoadText(caption));
    button->Show();
}

// Sorts the rows already held, without asking the view for its notes again.
void NotesList::OnSortChanged(wxCommandEvent&) {
    NoteRowOrder::Sort(rows_, ByTitle());
    FillList();
}

void NotesList::GoToSelectedNote() {
    if (!list_) return;
    const long item = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (item < 0) return;
    // Valid because FillList runs after each change of rows_, so an item's data always lies within
    // it.
    const NoteRow& row = rows_[static_cast<std::size_t>(list_->GetItemData(item))];
    // A note kept from an earlier edition of the book has no page to show.
    if (row.pageMissing) return;
    view_.BeginChange();
    view_.GoToLocation(row.note->GetLocation());
    view_.EndChange();
}

// The kinds present are found in a fresh reading of the section, but the rows written are rows_,
// in the order the list shows.
void NotesList::OnExport(wxCommandEvent&) {
    const std::vector<NoteRow> all = SectionRows();
    if (all.empty()) return;
    bool stickyNotes = false;
    bool highlights = false;
    for (const NoteRow& row : all) {
        (row.note->GetKind() == Kv::StickyNote::kHighlight ? highlights : stickyNotes) = true;
    }
    // The choice dialog comes up only when both kinds are present; with one kind its flag is
    // already right.
    if (stickyNotes && highlights) {
        MFC_Controls::KvAnnotationExport choice(host_);
        if (choice.ShowModal() != MFC_Controls::KvAnnotationExport::IDOK) return;
        stickyNotes = choice.m_bStickyNotes != 0;
        highlights = choice.m_bHighlights != 0;
    }
    // Reached with both flags false when the user clears both choices in the dialog.
    if (!stickyNotes && !highlights) return;
    // The replace question is asked here, about the name the file is written under: the file
    // dialog would ask about the name typed, before ".txt" is added.
    wxFileDialog ask(host_, wxString(), wxString(), wxString(), wxS("Text Files (*.txt)|*.txt"),
                     wxFD_SAVE);
    if (ask.ShowModal() != wxID_OK) return;
    std::filesystem::path path = ask.GetPath().utf8_string();
    // "notes" becomes "notes.txt", while "notes.md" keeps its ending.
    if (!path.has_extension()) path += ".txt";
    if (!MayReplace(path)) return;
    if (NotesExport::Write(path.string(), rows_, stickyNotes, highlights)) return;
    KvAskTellDlg(kMessageBox, host_).Tell(kNotWritten + path.string());
}

bool NotesList::MayReplace(const std::filesystem::path& path) {
    std::error_code error;
    // This form of exists reports an error instead of throwing. A failed check counts as no file,
    // and the write that follows then tells of a failure.
    if (!std::filesystem::exists(path, error)) return true;
    std::string question = UiResources::LoadString(kReplaceQuestion);
    const std::size_t at = question.find("%s");
    // Only the first placeholder is filled; a text without one is shown as it stands.
    if (at != std::string::npos) question.replace(at, 2, path.string());
    wxMessageDialog ask(host_, wxString::FromUTF8(question), wxS("Varolis"),
                        wxYES_NO | wxICON_WARNING);
    return ask.ShowModal() == wxID_YES;
}

}  // namespace Tabs::Catalog
