#pragma once
// What the search panes share on top of the pane base: the controls of the pane's template
// found by id, static texts in the colour of string 176, the Search button (1042, also
// clicked by Enter in the query box) running the pane's search, the pane's layout on every
// size change, the focus going to the query box when the pane opens, a repaint when the tab
// strip is painted, the results line, the stepped filling of long result lists, and the
// owner-drawn result tree made in place of the template's tree with its activation by a
// click on a label or by Return and Space.

#include <cstdint>
#include <functional>
#include <string>

#include "ui/controls/lists/CCherryTree.h"
#include "ui/controls/skin/SkinShadePage.h"
#include "ui/tabs/search/ResultsLine.h"
#include "ui/tabs/search/SteppedFill.h"

class KvView;
class wxListCtrl;
class wxTextCtrl;

namespace Kv {
class Book;
class Section;
}  // namespace Kv

namespace Tabs {

class SearchPane : public MFC_Controls::SkinShadePage {
public:
    static constexpr int kQueryBox = 1015;
    static constexpr int kSearchButton = 1042;
    static constexpr int kTextColour = 176;

    // The results line is the static of the given id (0: none). The view outlives the pane
    // (its tab page holds the pane).
    SearchPane(KvView& view, int templateId, int resultsLineId);

    ResultsLine& Results() { return results_; }
    SteppedFill& Fill() { return fill_; }
    // The pane's search, as the Search button runs it.
    void Search() { OnSearch(); }

    // The view's current section and book; null without one.
    Kv::Section* CurrentSection() const;
    Kv::Book* CurrentBook() const;
    // The client type of the settings file ("catalog", "textbook" or another).
    static std::string ClientType();
    // The preferred language code ("ENU", "ESN", ...).
    static std::string PreferredLanguage();

    // What the members below do, for windows that are not panes (the textbook tab): the tree
    // made in place of the host's window of the id, and its activation bound on the host.
    static MFC_Controls::CCherryTree* MakeResultTreeOn(wxWindow& host, int id);
    static void BindActivationOn(wxWindow& host, MFC_Controls::CCherryTree& tree, unsigned flags,
                                 std::function<void(MFC_Controls::HTREEITEM)> activate);
    // The edit box takes upper case only.
    static void UpperCaseAsTyped(wxTextCtrl& box);
    // Expands a collapsed item, collapses an expanded one.
    static void Toggle(MFC_Controls::CCherryTree& tree, MFC_Controls::HTREEITEM item);
    // Toggles a group of a name tree: expanded, it gets image 0; collapsed, image 1.
    static void ToggleGroup(MFC_Controls::CCherryTree& tree, MFC_Controls::HTREEITEM item);

protected:
    // The pane's own initialisation, once its controls exist.
    virtual void InitPane() = 0;
    virtual void OnSearch() = 0;
    virtual void LayOut(int cx, int cy) = 0;
    // The control that takes the focus when the pane opens.
    virtual int FocusId() const { return kQueryBox; }

    KvView& MainView() const { return view_; }
    wxWindow* Control(int id) const { return FindWindow(id); }
    wxWindow* Control(const char* name) const { return FindWindow(wxString::FromUTF8(name)); }
    std::string ControlText(int id) const;
    // Distances from the pane's left edge to the window's, and from the window's bottom to the
    // pane's bottom.
    int LeftMarginOf(const wxWindow* window) const;
    int BottomMarginOf(const wxWindow* window) const;
    // Moves the window to x with the width, keeping its top and height (nothing for null).
    static void PlaceAcross(wxWindow* window, int x, int width);
    // Centres the window horizontally in the width, keeping its top and size.
    static void Centre(wxWindow* window, int cx);
    // Steps the label's font down a point at a time, to no less than kSmallestPoints, until its
    // text fits the label's width on its one line (nothing for null).
    static void FitLine(wxWindow* label);
    static constexpr int kSmallestPoints = 6;

    // Replaces the template's window of the id by an owner-drawn tree with expander pictures
    // 525, 527 and 526 and the panes' tree font; null when the template lacks it.
    MFC_Controls::CCherryTree* MakeResultTree(int id);
    // A click whose hit test has one of the flags, and Return or Space with the tree focused,
    // activate the tree's item (its caret item for the keys).
    void BindActivation(MFC_Controls::CCherryTree& tree, unsigned flags,
                        std::function<void(MFC_Controls::HTREEITEM)> activate);
    // A click on a row of the list, and Return or Space with the list focused (its first
    // selected row), activate the row.
    void BindListActivation(wxListCtrl& list, std::function<void(long)> activate);

private:
    void OnInitPane() final;
    void OnPaneShown() override;
    void OnTabStripPainted() override { Refresh(); }

    KvView& view_;
    ResultsLine results_{nullptr};
    int resultsLineId_;
    SteppedFill fill_;
};

}  // namespace Tabs
