#pragma once
// The brochures pane of the tear-pages tab: a list to pick one presentation or all of them
// ("Show All"), and the tear-page tree of the chosen ones. A click on a label in the tree opens
// that tear page (a presentation's first brochure's first page, a brochure's first page) in the
// main view. A presentation or brochure whose file cannot be read stands in the tree with
// nothing under it, and its file's fault is told once the pane shows, once a file.

#include <set>
#include <string>

#include "ui/controls/skin/SkinShadePage.h"

class KvView;
class wxComboBox;
class wxCommandEvent;
class wxSizeEvent;

namespace Kv {
class Book;
}

namespace MFC_Controls {
class TreeNotifyEvent;
}

namespace Tabs::TearPages {

class TPTreeCtrl;

class ShadeForBrochures : public MFC_Controls::SkinShadePage {
public:
    static constexpr int kTemplate = 397;
    static constexpr int kPresentationLabel = 1126;
    static constexpr int kPresentations = 1125;
    static constexpr int kBrochuresLabel = 1124;
    static constexpr int kTree = 1078;

    // The view whose tear pages the pane lists and opens outlives the pane (its tab page holds
    // the pane).
    explicit ShadeForBrochures(KvView& view);

    // Once the window is made: the tree in place of its placeholder, given the document's
    // tear-pages catalogue.
    void OnInitDialog();
    void ShowAllPresentations();

    TPTreeCtrl* GetTree() const { return tree_; }
    wxComboBox* GetPresentationList() const { return presentations_; }

private:
    void FillPresentation(int index);
    void FillPresentationNames();
    // Tells, after the pane has shown, the faults of the presentation's files not told yet.
    void TellFaults(Kv::Book& presentation);
    void OnPresentationChanged(wxCommandEvent& event);
    // In show-all mode the list names the catalogue's presentations as they are now.
    void OnPresentationDropDown(wxCommandEvent& event);
    // After the tree changed the catalogue: the list names its presentations again.
    void OnTreeChanged();
    void OnTreeClick(MFC_Controls::TreeNotifyEvent& event);
    void OnSize(wxSizeEvent& event);

    KvView& view_;
    wxComboBox* presentations_ = nullptr;
    TPTreeCtrl* tree_ = nullptr;
    bool showAll_ = true;
    // The files whose faults were told.
    std::set<std::string> told_;
    int sideMargin_ = 0;
    int bottomMargin_ = 0;
};

}  // namespace Tabs::TearPages
