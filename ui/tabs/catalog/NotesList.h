#pragma once
// The list of the current section's sticky notes and highlights as the notes pane and the
// textbook tab carry it among their own controls: the "Sort by:" label, the "Page" and "Title"
// radio buttons, the list (one row per note, its page label and title, an icon for its kind
// when both kinds are listed) and the export button. The notes and highlights switches are read
// when the list is attached. A click on a row moves the view to its note; the export button
// writes the listed notes to a text file. The host window places the controls.

#include <filesystem>
#include <vector>

#include "ui/tabs/catalog/NoteRow.h"

class KvView;
class wxCommandEvent;
class wxListCtrl;
class wxRect;
class wxWindow;

namespace Tabs::Catalog {

class NotesList {
public:
    static constexpr int kSortLabel = 1058;
    static constexpr int kByPage = 1016;
    static constexpr int kByTitle = 1046;
    static constexpr int kList = 1036;
    static constexpr int kExport = 1043;

    // The view whose section's notes are listed outlives the list (its tab page holds it).
    explicit NotesList(KvView& view) : view_(view) {}

    // True when the string reads "YES" exactly.
    static bool SwitchOn(int stringId);
    // The export switch as the notes pane reads it.
    static bool ExportOn();
    // The switches that show a notes part at all, read as the layout reads them: upper-cased.
    static bool PartShown();
    static bool ExportShown();

    // Finds the controls on the host and sets up the list, the sort buttons (by page), the row
    // click and the export button; false when the host lacks the list or the radio buttons.
    bool Attach(wxWindow& host);
    bool IsAttached() const { return list_ != nullptr; }
    // Checks "Page".
    void SortByPage();
    // Fills the list anew from the section's notes, in the chosen order.
    void Refresh();
    // The page column as wide as the kinds listed ask, the title column the rest.
    void SizeColumns();
    // Shows the export button under the list's rectangle, from the list's left edge to the
    // right edge given, with the caption for the kinds listed.
    void PlaceExport(const wxRect& list, int right);
    // Moves the view to the note of the selected row.
    void GoToSelectedNote();

    const std::vector<NoteRow>& GetRows() const { return rows_; }
    wxListCtrl* GetList() const { return list_; }
    bool NotesOn() const { return notesOn_; }
    bool HighlightsOn() const { return highlightsOn_; }

private:
    std::vector<NoteRow> SectionRows() const;
    void FillList();
    bool ByTitle() const;
    void OnSortChanged(wxCommandEvent& event);
    void OnExport(wxCommandEvent& event);
    // True when no file has the name, or the user agrees to replace it.
    bool MayReplace(const std::filesystem::path& path);

    KvView& view_;
    wxWindow* host_ = nullptr;
    wxListCtrl* list_ = nullptr;
    std::vector<NoteRow> rows_;
    bool notesOn_ = false;
    bool highlightsOn_ = false;
};

}  // namespace Tabs::Catalog
