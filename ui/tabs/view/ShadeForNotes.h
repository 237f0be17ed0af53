#pragma once
// The notes pane: the sticky notes and highlights of the current section, one row each with
// its page label and title, sorted by page or by title. A click, Enter or Space on a row moves
// the view to the note; the export button (when the export switch is on) writes the listed
// notes to a text file. A note whose page is gone from an updated book stays listed, marked
// " (missing)" after its page number, and is kept.

#include <vector>

#include "ui/controls/skin/SkinShadePage.h"
#include "ui/tabs/catalog/NotesList.h"

class wxListCtrl;

class KvView;

namespace MFC_Controls {
class SkinShadeCtrl;
}

namespace Tabs::Catalog {

class ShadeForNotes : public MFC_Controls::SkinShadePage {
public:
    static constexpr int kTemplate = 519;
    static constexpr int kSortLabel = NotesList::kSortLabel;
    static constexpr int kByPage = NotesList::kByPage;
    static constexpr int kByTitle = NotesList::kByTitle;
    static constexpr int kList = NotesList::kList;
    static constexpr int kExport = NotesList::kExport;

    // The view outlives the pane (its tab page holds the pane).
    explicit ShadeForNotes(KvView& view);

    bool CreatePane(wxWindow* parent) override;
    // Fills the list anew from the section's notes, in the chosen order.
    void RefreshNotes() { notes_.Refresh(); }
    // Refreshes the notes pane of the header at the position (from 1) among the headers;
    // nothing when no notes pane stands there.
    static void RefreshAt(const std::vector<MFC_Controls::SkinShadeCtrl*>& shades, int position);

    const std::vector<NoteRow>& GetRows() const { return notes_.GetRows(); }
    wxListCtrl* GetList() const { return notes_.GetList(); }

private:
    void OnInitDialog();
    void LayOut(int cx, int cy);

    NotesList notes_;
    int sideMargin_ = 0;
    int bottomMargin_ = 0;
};

}  // namespace Tabs::Catalog
