/*
 * Lists the current section's notes and highlights, takes the view to a chosen one and exports
 * them to a text file. CreatePane makes the window and runs OnInitDialog once, which reads the
 * switches, binds the events and fills the list. Refreshing runs SectionRows, the sort and
 * FillList in that order, and each list item carries its index into rows_, so the list must be
 * refilled whenever rows_ changes. The view comes from KvApp at each use; without one a refresh
 * leaves the list empty and a click does nothing.
 */
#include "ui/tabs/ShadeForNotes.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

#include <filesystem>

#include "book/StickyNote.h"
#include "book/StickyNoteList.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvAskTellDlg.h"
#include "ui/app/KvView.h"
#include "ui/controls/KvAnnotationExport.h"
#include "ui/controls/SkinShadeCtrl.h"
#include "ui/controls/UiResources.h"
#include "ui/tabs/NotesExport.h"

namespace Tabs::Catalog {

namespace {

constexpr int kNotesSwitch = 303;
constexpr int kHighlightsSwitch = 351;
constexpr int kExportSwitch = 353;
constexpr int kTextColour = 176;
constexpr int kBothCaption = 359;
constexpr int kNotesCaption = 360;
constexpr int kHighlightsCaption = 361;
constexpr int kIcons = 544;
constexpr int kMessageBox = 392;
constexpr int kReplaceQuestion = 199;
constexpr int kIconSize = 16;
constexpr int kPageWidthBoth = 55;
constexpr int kPageWidth = 40;
constexpr int kButtonRoom = 22;
constexpr const char* kNotWritten = "The notes could not be written to the file: ";

bool SwitchOn(int id) { return UiResources::LoadString(id) == "YES"; }

}  // namespace

ShadeForNotes::ShadeForNotes() : SkinShadePage(kTemplate) {}

bool ShadeForNotes::CreatePane(wxWindow* parent) {
    // A second call must not reach OnInitDialog, which would insert the columns and bind the
    // handlers again.
    if (HasWindow()) return true;
    if (!SkinShadePage::CreatePane(parent)) return false;
    OnInitDialog();
    return true;
}

void ShadeForNotes::OnInitDialog() {
    notesOn_ = SwitchOn(kNotesSwitch);
    highlightsOn_ = SwitchOn(kHighlightsSwitch);
    list_ = dynamic_cast<wxListCtrl*>(FindWindow(kList));
    auto* byPage = dynamic_cast<wxRadioButton*>(FindWindow(kByPage));
    if (!list_ || !byPage) return;
    byPage->SetValue(true);
    if (auto* label = FindWindow(kSortLabel)) label->SetForegroundColour(UiResources::LoadColor(kTextColour));
    // The margins are taken from the pane as first laid out and kept on each resize: a client
    // height of 300 with the list's last pixel row at 279 leaves 20 below.
    sideMargin_ = list_->GetPosition().x;
    bottomMargin_ = GetClientSize().GetHeight() - list_->GetRect().GetBottom() - 1;
    if (notesOn_ && highlightsOn_) {
        auto* icons = new wxImageList(kIconSize, kIconSize, true, 2);
        icons->Add(UiResources::LoadBitmap(kIcons), *wxBLACK);
        // AssignImageList hands the image list to the control, which deletes it.
        list_->AssignImageList(icons, wxIMAGE_LIST_SMALL);
    }
    list_->InsertColumn(0, wxS("Page"), wxLIST_FORMAT_LEFT);
    list_->InsertColumn(1, wxS("Title"), wxLIST_FORMAT_LEFT);
    for (int id : {kByPage, kByTitle})
        Bind(wxEVT_RADIOBUTTON, &ShadeForNotes::OnSortChanged, this, id);
    Bind(wxEVT_BUTTON, &ShadeForNotes::OnExport, this, kExport);
    list_->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
        event.Skip();
        // Put off until the list has handled the click, so that the selection read is the row just
        // clicked.
        CallAfter([this] { GoToSelectedNote(); });
    });
    list_->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        // Returning without Skip keeps these keys from the list's own handling.
        if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_SPACE) return GoToSelectedNote();
        event.Skip();
    });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        LayOut(event.GetSize().GetWidth(), event.GetSize().GetHeight());
    });
    RefreshNotes();
    LayOut(GetClientSize().GetWidth(), GetClientSize().GetHeight());
}

void ShadeForNotes::RefreshAt(const std::vector<MFC_Controls::SkinShadeCtrl*>& shades,
                              int position) {
    // Positions count from 1, so position 1 is shades[0]; a header with another pane or none fails
    // the cast and is left alone.
    if (position < 1 || position > static_cast<int>(shades.size())) return;
    auto* pane = dynamic_cast<ShadeForNotes*>(shades[static_cast<std::size_t>(position - 1)]->GetPane());
    if (pane) pane->RefreshNotes();
}

std::vector<NoteRow> ShadeForNotes::SectionRows() {
    std::vector<NoteRow> rows;
    KvView* view = KvApp::Get().GetView();
    Kv::StickyNoteList* notes = view ? view->GetNotes() : nullptr;
    if (!notes) return rows;
    const std::int32_t section = view->GetHistory().Live().sectionIndex;
    for (const auto& note : notes->GetNotesForSection(section)) {
        const bool highlight = note->GetKind() == Kv::StickyNote::kHighlight;
        // Each kind is listed only when its switch is on; a note of a third kind is never listed.
        const bool listed = highlight ? highlightsOn_ : note->GetKind() == Kv::StickyNote::kNote && notesOn_;
        if (listed) rows.push_back(NoteRow::Of(note, view->GetSectionDocument()));
    }
    return rows;
}

bool ShadeForNotes::ByTitle() const {
    auto* byTitle = dynamic_cast<wxRadioButton*>(FindWindow(kByTitle));
    // A missing button counts as sorting by page.
    return byTitle && byTitle->GetValue();
}

void ShadeForNotes::RefreshNotes() {
    if (!list_) return;
    rows_ = SectionRows();
    NoteRowOrder::Sort(rows_, ByTitle());
    FillList();
}

void ShadeForNotes::FillList() {
    list_->DeleteAllItems();
    // Icons tell the kinds apart: image 0 is a note, 1 a highlight. With one kind switched on no
    // image list was assigned, and -1 asks for no image.
    const bool icons = notesOn_ && highlightsOn_;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const NoteRow& row = rows_[i];
        const long item = list_->InsertItem(static_cast<long>(i), wxString::FromUTF8(row.label),
                                            icons ? (row.note->GetKind() == Kv::StickyNote::kHighlight ? 1 : 0) : -1);
        list_->SetItem(item, 1, wxString::FromUTF8(row.title));
        // GoToSelectedNote finds the row through this index, so it must match the order of rows_.
        list_->SetItemData(item, static_cast<long>(i));
    }
}

void ShadeForNotes::OnSortChanged(wxCommandEvent&) {
    // Only the order changes, so the rows held are sorted again without asking the book.
    NoteRowOrder::Sort(rows_, ByTitle());
    FillList();
}

void ShadeForNotes::GoToSelectedNote() {
    const long item = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    // A click on the empty area below the rows may leave nothing selected.
    if (item < 0) return;
    const NoteRow& row = rows_[static_cast<std::size_t>(list_->GetItemData(item))];
    KvView* view = KvApp::Get().GetView();
    // A note kept from an earlier edition of the book has no page to show.
    if (!view || row.pageMissing) return;
    view->BeginChange();
    view->GoToLocation(row.note->GetLocation());
    view->EndChange();
}

void ShadeForNotes::OnExport(wxCommandEvent&) {
    const std::vector<NoteRow> all = SectionRows();
    if (all.empty()) return;
    bool stickyNotes = false;
    bool highlights = false;
    for (const NoteRow& row : all) {
        (row.note->GetKind() == Kv::StickyNote::kHighlight ? highlights : stickyNotes) = true;
    }
    // The user is asked only when both kinds are present; with one kind the flag found above
    // already says what to write.
    if (stickyNotes && highlights) {
        MFC_Controls::KvAnnotationExport choice(this);
        if (choice.ShowModal() != MFC_Controls::KvAnnotationExport::IDOK) return;
        stickyNotes = choice.m_bStickyNotes != 0;
        highlights = choice.m_bHighlights != 0;
    }
    // The dialog can come back with neither kind chosen.
    if (!stickyNotes && !highlights) return;
    // The replace question is asked here, about the name the file is written under: the file
    // dialog would ask about the name typed, before ".txt" is added.
    wxFileDialog ask(this, wxString(), wxString(), wxString(), wxS("Text Files (*.txt)|*.txt"),
                     wxFD_SAVE);
    if (ask.ShowModal() != wxID_OK) return;
    std::filesystem::path path = ask.GetPath().utf8_string();
    // A typed "notes" becomes "notes.txt", while "notes.doc" keeps its extension.
    if (!path.has_extension()) path += ".txt";
    if (!MayReplace(path)) return;
    if (NotesExport::Write(path.string(), rows_, stickyNotes, highlights)) return;
    KvAskTellDlg(kMessageBox, this).Tell(kNotWritten + path.string());
}

bool ShadeForNotes::MayReplace(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return true;
    std::string question = UiResources::LoadString(kReplaceQuestion);
    const std::size_t at = question.find("%s");
    // Only the first %s takes the path; a text without one is shown as it is.
    if (at != std::string::npos) question.replace(at, 2, path.string());
    wxMessageDialog ask(this, wxString::FromUTF8(question), wxS("Varolis"),
                        wxYES_NO | wxICON_WARNING);
    return ask.ShowModal() == wxID_YES;
}

void ShadeForNotes::LayOut(int cx, int cy) {
    if (!list_) return;
    const bool exportOn = SwitchOn(kExportSwitch);
    const int pageWidth = notesOn_ && highlightsOn_ ? kPageWidthBoth : kPageWidth;
    const int listWidth = list_->GetSize().GetWidth();
    list_->SetColumnWidth(0, pageWidth);
    list_->SetColumnWidth(1, std::max(listWidth - pageWidth, 0));
    const int top = list_->GetPosition().y;
    // With a height of 400, a bottom margin of 20 and the export button on, the list ends at 400 -
    // 20 - 22 = 358.
    const int bottom = cy - bottomMargin_ - (exportOn ? kButtonRoom : 0);
    // The lower bounds of 0 keep a very small pane from giving the list a negative size.
    list_->SetSize(sideMargin_, top, std::max(cx - 2 * sideMargin_, 0), std::max(bottom - top, 0));
    auto* button = dynamic_cast<wxButton*>(FindWindow(kExport));
    if (!exportOn || !button) return;
    const wxRect placed = list_->GetRect();
    // The button follows the list just placed, with a gap of two pixels below it.
    button->SetSize(placed.GetLeft(), placed.GetBottom() + 1 + 2, placed.GetWidth() + 1,
                    button->GetSize().GetHeight());
    const int caption = notesOn_ && highlightsOn_ ? kBothCaption : notesOn_ ? kNotesCaption : kHighlightsCaption;
    button->SetLabel(UiResources::LoadText(caption));
    button->Show();
}

}  // namespace Tabs::Catalog
