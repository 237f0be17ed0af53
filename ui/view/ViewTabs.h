#pragma once
// The main view's tab strip and its tab pages, as the view drives them. The pages live in a
// library built on this one, so the program (and each test program) installs a maker; a view
// made without one has no tab strip. The maker is handed the view, which the tabs hand on to
// their pages and panes. The tabs own their pages; the strip and the pages are child windows
// of the view and are deleted with the tabs object, which the view deletes before its children
// go, so the view outlives every page and pane.

#include <wx/colour.h>
#include <wx/gdicmn.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

class KvView;
class wxWindow;

class ViewTabs {
public:
    // The tab kinds in the order of the view's per-tab states.
    enum Kind { kDirectories, kView, kTearPages, kReverseSearch, kCatalog, kTextBook, kKindCount };
    using Maker = std::function<std::unique_ptr<ViewTabs>(KvView& view, int stripId)>;

    virtual ~ViewTabs() = default;

    static void InstallMaker(Maker maker);
    // Null when no maker is installed.
    static std::unique_ptr<ViewTabs> Make(KvView& view, int stripId);

    virtual wxWindow& GetStrip() = 0;
    virtual void SetBkColor(const wxColour& colour) = 0;
    virtual void SetItemSize(const wxSize& size) = 0;
    // Appends the kind's tab with its bitmaps and the page and frame colours; its index, -1
    // when the kind's page cannot be made (the tab is then left out).
    virtual int AddTab(Kind kind, const wxColour& page, const wxColour& frame) = 0;
    // Removes the kind's tab and deletes its page; the tabs after it move one to the left.
    virtual void RemoveTab(Kind kind) = 0;
    // The kind's tab index, -1 when absent.
    virtual int IndexOf(Kind kind) const = 0;
    // The kind of the tab; kKindCount for an index without a tab.
    virtual Kind KindAt(int index) const = 0;
    virtual int GetCount() const = 0;
    virtual int GetCurSel() const = 0;
    // Selects the tab without notifying anyone, then shows its page and tells the page.
    virtual void Select(int index) = 0;
    virtual wxColour GetPageColour(int index) const = 0;
    // Takes every tab's bitmaps away and disables the strip (the single-tab look).
    virtual void DisableStrip(bool dropBitmaps) = 0;
    // Called when the user selects another tab: changing before the strip changes, changed
    // after it shows the new page.
    virtual void SetSelectionHandlers(std::function<void()> changing,
                                      std::function<void()> changed) = 0;

    // The refresh entries of the pages that exist: the section's panes (View and Catalog)
    // and the View tab's section list.
    virtual void CreateSectionShades(int sectionIndex) = 0;
    virtual void UpdateSectionCombo() = 0;
    // The notes lists of the Catalog and View pages reloaded.
    virtual void RefreshNotes() {}
    // The View page's production pane, when there is one: emptied, listed, moved to its next
    // entry; the chosen entry's name (empty without the pane).
    virtual void ProductionClear() {}
    virtual void ProductionCheckAll() {}
    virtual void ProductionNext() {}
    virtual std::string GetProductionReport() { return {}; }

private:
    static Maker& InstalledMaker();
};
