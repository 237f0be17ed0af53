#pragma once
// The tree of the tear pages: presentations, their brochures and the brochures' pages. The user
// renames (F2 or the item menu), duplicates and deletes (the Delete key or the item menu) items,
// and copies or moves them by dragging one onto another and choosing from the drop menu. A
// press on an item selects it (and tells the owner of the click) only when the button comes up
// without a drag, so a drag leaves the selection as it was. The drag is drawn inside the tree:
// the target's label framed and the dragged label beside the cursor. Every change is written
// back to the tear-pages catalogue at once; a failed write is told to the user and leaves the
// earlier files as they were.

#include <wx/timer.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/controls/lists/CCherryTree.h"
#include "ui/tabs/tearpages/TearPageModel.h"
#include "ui/tabs/tearpages/TearPageViewAdjustment.h"

class KvView;
class wxTextCtrl;

namespace Tabs::TearPages {

class TPTreeCtrl : public MFC_Controls::CCherryTree {
public:
    using HTREEITEM = MFC_Controls::HTREEITEM;

    // Commands of the item menu and the drop menu.
    static constexpr int kCopyHere = 32851;
    static constexpr int kMoveHere = 32852;
    static constexpr int kCancel = 32853;
    static constexpr int kSaveAs = 32854;
    static constexpr int kDelete = 32855;
    static constexpr int kRename = 32856;
    static constexpr int kDuplicate = 32857;
    static constexpr int kLabelLimit = 127;

    // The view is the one whose tear page the tree's changes keep in step, and outlives the
    // tree (its tab page holds the tree).
    TPTreeCtrl(wxWindow* parent, wxWindowID id, KvView& view);
    ~TPTreeCtrl() override;

    // The catalogue is the document's; the tree writes it into the folder when it has no file.
    void SetCatalogue(Kv::Archive* catalogue, const v5r::Version& version,
                      const std::string& folder);
    TearPageModel* GetModel() const { return model_.get(); }

    // Show-all mode lists every presentation; otherwise only the brochures of one.
    void SetShowAll(bool on) { showAll_ = on; }
    bool IsShowAll() const { return showAll_; }
    void SetSinglePresentation(int index) { singlePresentation_ = index; }
    int GetSinglePresentation() const { return singlePresentation_; }

    void Refill();
    // Deletes every item.
    void Clear();
    // Inserts one presentation (its item only in show-all mode), its brochures and pages.
    void AddPresentation(Kv::Book& book, int index);
    // 0 presentation, 1 brochure, 2 page.
    int GetItemLevel(HTREEITEM item) const;
    // The item's place, completed downwards with first children; nothing when the item no
    // longer stands for what it showed when it was filled in (the catalogue changed since).
    std::optional<TearPagePlace> GetItemIndexes(HTREEITEM item);
    // Called after the tree changed the catalogue and filled itself again.
    void SetOnChanged(std::function<void()> changed) { onChanged_ = std::move(changed); }

    void DeleteTearPageItem(HTREEITEM item, bool confirmed);
    // What Save As writes once a folder and title are chosen: the item as PDF or pictures named
    // from the title in the folder (a presentation's brochures as "title-brochure"); false when
    // the user declined to replace a file. The user is not asked again about the file already
    // confirmed (the one the Save As chooser asked about).
    bool ExportItem(HTREEITEM item, const std::string& folder, const std::string& title, bool jpeg,
                    const std::filesystem::path& confirmed = {});
    void StartLabelEdit(HTREEITEM item);
    // The label editor while a label is edited, else null.
    wxTextCtrl* GetLabelEditor() const { return editor_; }
    bool IsDragging() const { return dragging_; }
    // Where the left button last went down, in client coordinates.
    wxPoint GetPressPoint() const { return pressPoint_; }
    HTREEITEM GetDropItem() const { return dropTarget_; }

protected:
    void DrawOverlay(gdi::DeviceContext& dc) override;

private:
    // What an item stood for when it was filled in: its presentation and brochure by identity,
    // and a page by its position in the brochure's page list as it was then.
    struct ItemKey {
        int level = 0;
        const Kv::Book* presentation = nullptr;
        std::string presentationName;
        const Kv::SectionPDF* brochure = nullptr;
        std::string brochureName;
        std::shared_ptr<const std::vector<std::string>> pages;
        int page = -1;
    };

    HTREEITEM InsertPresentation(Kv::Book& book, int index);
    void FindReselect(HTREEITEM item, const TearPagePlace& place);
    // The item's own place in the catalogue as it is now, found from what the item stood for;
    // nothing when that is gone or its brochure's pages changed.
    std::optional<TearPagePlace> OwnPlace(HTREEITEM item) const;
    // The place of the item that the user acts on; when the item is stale the tree is filled
    // again from the catalogue and nothing is returned, so the action is dropped.
    std::optional<TearPagePlace> PlaceToActOn(HTREEITEM item);
    void Changed();
    bool IsInSubtree(HTREEITEM item, HTREEITEM root) const;
    // The item's name as the model holds it: labels show names with each '&' doubled.
    std::string ItemName(HTREEITEM item) const;
    // Before an item goes: when the main view shows a tear page that the removal ends or
    // shifts, the view lets go of the tear pages (it opens the main catalogue's first book), so
    // that it keeps nothing of what is removed; the answer says where it goes back to. A view
    // that shows the help page over such a tear page goes to the help page alone.
    TearPageViewAdjustment AdjustViewForRemoval(const TearPagePlace& removed);
    // The tear page the main view is on, when it is on one of the catalogue's.
    std::optional<TearPagePlace> ViewedPlace() const;
    // The tear page a view let go of before a drop, and its brochure, which the drop keeps.
    struct HeldView {
        TearPagePlace place;
        Kv::SectionPDF* brochure = nullptr;
    };
    // A drop rebuilds the page lists of the brochures it places pages in or takes them from,
    // and a view kept on such a list shows an empty page once it paints again. Before a drop
    // that a removal leaves the view untouched by, a view on a tear page of a presentation the
    // drop changes lets go of the tear pages, as for a removal; the answer is the page to
    // reopen once the placed pages moved it.
    std::optional<HeldView> LetGoOfViewBeforeDrop(const TearPagePlace& source,
                                                  const TearPagePlace& target, bool move);
    // After the removal: the view shows the adjusted tear page, or the help page when that
    // cannot be shown.
    void ReopenView(const TearPageViewAdjustment& adjustment);
    // The main catalogue's first book with the tear pages' help page; the window's title
    // becomes "TearPages".
    void ShowHelpInstead();
    // Writes the catalogue back; tells the user when that failed.
    void SaveCatalogue();
    // Fills the tree again after a change, reselecting the place, and tells the owner.
    void RefillAt(const TearPagePlace& place);
    void RunCommand(int id);
    void ShowItemMenu(const wxPoint& point);
    void ShowDropMenu(const wxPoint& point);
    int TrackMenu(const std::vector<int>& commands, const wxPoint& point);

    void OnDuplicate();
    void OnSaveAs();
    void OnCopyHere(bool move);
    void EndLabelEdit(bool accept);

    void OnLeftDown(wxMouseEvent& event);
    // Hands the held press on to the tree's own handling.
    void ReplayHeldPress();
    void OnRightDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnScrollTimer(wxTimerEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void BeginDrag(HTREEITEM item, const wxPoint& point);
    void EndDrag();

    KvView& view_;
    std::unique_ptr<TearPageModel> model_;
    std::map<HTREEITEM, ItemKey> keys_;
    std::function<void()> onChanged_;
    bool showAll_ = true;
    int singlePresentation_ = 0;
    TearPagePlace reselectPlace_{-1, -1, -1, -1};
    HTREEITEM reselectItem_ = 0;
    HTREEITEM contextItem_ = 0;

    wxTextCtrl* editor_ = nullptr;
    HTREEITEM editedItem_ = 0;
    std::string labelBefore_;

    HTREEITEM pressItem_ = 0;
    wxPoint pressPoint_;
    // A press on an item held back until the button comes up without a drag, then handled as
    // the tree's own press; true while it is handed on.
    std::optional<wxMouseEvent> heldPress_;
    bool replaying_ = false;
    bool dragging_ = false;
    HTREEITEM draggedItem_ = 0;
    HTREEITEM dropTarget_ = 0;
    wxPoint dragPoint_;
    wxPoint hotSpot_{8, 8};
    wxTimer scrollTimer_;
    int ticks_ = 0;
};

}  // namespace Tabs::TearPages
