#pragma once
// The View tab: a title bitmap with the section combo over it listing the current book's
// sections (choosing one moves the view there, at its cover), a divider, and under it the
// panes of the current section from the pane table, rebuilt on every section change.

#include <string>
#include <vector>

#include "ui/tabs/PaneRow.h"
#include "ui/tabs/TabPage.h"

class KvView;

namespace Kv {
class SectionGroup;
}
namespace MFC_Controls {
class KvCascadeCB;
class SkinShadePage;
}  // namespace MFC_Controls

namespace Tabs::View {

class ShadeForProduction;

class TabPageForView : public MFC_Controls::TabPage {
public:
    static constexpr int kTemplate = 171;
    static constexpr int kTitle = 1143;
    static constexpr int kSectionCombo = 1035;
    static constexpr int kDivider = 1142;

    // The rows in stacking order.
    static const std::vector<PaneRow>& PaneTable();

    explicit TabPageForView(KvView& view);

    // Rebuilds the panes for the current section and selects the index in the combo.
    void CreateShades(int sectionIndex);
    // Fills the combo with the current book's sections.
    void UpdateSectionCombo();

    void LayoutShades(int cx, int cy) override;
    void OnTabSelected() override;

    MFC_Controls::KvCascadeCB* GetSectionCombo() const { return combo_; }
    // Positions in the panes counted from 1; 0 without that pane.
    int GetNotesPosition() const { return notesPosition_; }
    // The notes pane, when there is one, lists the section's notes anew.
    void RefreshNotes();
    int GetProductionPosition() const { return productionPosition_; }
    // The production pane, when there is one: moved to its next entry, listed (unless the
    // program is closing or an upgrade is pending), emptied; the chosen entry's name, empty
    // without the pane.
    void ProductionNext();
    void ProductionCheckAll();
    void ProductionClear();
    std::string GetProductionReport() const;
    ShadeForProduction* ProductionPane() const;

    // The combo entry of a group: its name, and for a group with groups under it the bracketed
    // list of their names.
    static std::string ComboEntry(Kv::SectionGroup& group);

protected:
    void OnInitPage() override;

private:
    void OnSectionChosen(wxCommandEvent& event);

    KvView& view_;
    MFC_Controls::KvCascadeCB* combo_ = nullptr;
    int notesPosition_ = 0;
    int productionPosition_ = 0;
};

}  // namespace Tabs::View
