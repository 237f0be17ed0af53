#pragma once
// The notes pane: the sticky notes and highlights of the current section, one row each with
// its page label and title, sorted by page or by title. A click, Enter or Space on a row moves
// the view to the note; the export button (when the export switch is on) writes the listed
// notes to a text file. A note whose page is gone from an updated book stays listed, marked
// " (missing)" after its page number, and is kept.

#include <filesystem>
#include <vector>

#include "ui/controls/SkinShadePage.h"
#include "ui/tabs/NoteRow.h"

class wxListCtrl;
class wxListEvent;

namespace MFC_Controls {
class SkinShadeCtrl;
}

namespace Tabs::Catalog {

class ShadeForNotes : public MFC_Controls::SkinShadePage {
public:
    static constexpr int kTemplate = 519;
    static constexpr int kSortLabel = 1058;
    static constexpr int kByPage = 1016;
    static constexpr int kByTitle = 1046;
    static constexpr int kList = 1036;
    static constexpr int kExport = 1043;

    ShadeForNotes();

    bool CreatePane(wxWindow* parent) override;
    // Fills the list anew from the section's notes, in the chosen order.
    void RefreshNotes();
    // Refreshes the notes pane of the header at the position (from 1) among the headers;
    // nothing when no notes pane stands there.
    static void RefreshAt(const std::vector<MFC_Controls::SkinShadeCtrl*>& shades, int position);

    const std::vector<NoteRow>& GetRows() const { return rows_; }
    wxListCtrl* GetList() const { return list_; }

private:
    void OnInitDialog();
    std::vector<NoteRow> SectionRows();
    void FillList();
    void OnSortChanged(wxCommandEvent& event);
    void GoToSelectedNote();
    void OnExport(wxCommandEvent& event);
    // True when no file has the name, or the user agrees to replace it.
    bool MayReplace(const std::filesystem::path& path);
    void LayOut(int cx, int cy);
    bool ByTitle() const;

    wxListCtrl* list_ = nullptr;
    std::vector<NoteRow> rows_;
    bool notesOn_ = false;
    bool highlightsOn_ = false;
    int sideMargin_ = 0;
    int bottomMargin_ = 0;
};

}  // namespace Tabs::Catalog
