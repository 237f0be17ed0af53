/*
 * Keeps a combo box of presentations and a tree of their brochures and pages in step with one
 * tear-pages catalogue. Entry 0 of the combo box means all presentations, so entry n stands for
 * presentation n - 1; the handlers convert between the two. OnInitDialog has to run first, because
 * it creates the tree and finds the list that the other methods use. Choosing an entry refills the
 * tree, a change reported by the tree refills the names, and a click on a label opens a page in
 * the view.
 */
#include "ui/tabs/tearpages/ShadeForBrochures.h"

#include <wx/combobox.h>
#include <wx/utils.h>

#include "book/Archive.h"
#include "book/Book.h"
#include "book/sections/SectionPDF.h"
#include "platform/shell/UserFolders.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvDoc.h"
#include "ui/controls/UiResources.h"
#include "ui/dialogs/KvAskTellDlg.h"
#include "ui/tabs/tearpages/TPTreeCtrl.h"
#include "ui/view/KvView.h"

namespace Tabs::TearPages {

namespace {

constexpr int kShowAll = 163;
constexpr int kMessageBox = 392;

}  // namespace

ShadeForBrochures::ShadeForBrochures(KvView& view) : SkinShadePage(kTemplate), view_(view) {}

void ShadeForBrochures::OnInitDialog() {
    // A second call does nothing once the tree exists, so the handlers are bound only once.
    if (!HasWindow() || tree_) return;
    presentations_ = dynamic_cast<wxComboBox*>(FindWindow(kPresentations));
    wxWindow* placeholder = FindWindow(kTree);
    if (!presentations_ || !placeholder) return;
    // The rectangle is read before Destroy, as the tree takes over both the place and the id of
    // the placeholder.
    const wxRect place = placeholder->GetRect();
    placeholder->Destroy();
    tree_ = new TPTreeCtrl(this, kTree, view_);
    tree_->SetSize(place);
    tree_->trackSelect = true;
    sideMargin_ = place.GetLeft();
    // GetBottom is the last row inside the rectangle, hence the + 1. In a client area 300 high, a
    // tree at top 40 and 240 high has bottom 279 and leaves a margin of 20; at height 400 OnSize
    // then makes it 400 - 20 - 40 = 340 high.
    bottomMargin_ = GetClientSize().GetHeight() - (place.GetBottom() + 1);
    const std::string folder = (platform::shell::DocumentsFolder() / "My TearPages").string();
    tree_->SetCatalogue(view_.GetDocument().GetTearPages(), KvApp::Get().GetProgramVersion(),
                        folder);
    tree_->SetOnChanged([this] { OnTreeChanged(); });
    presentations_->Bind(wxEVT_COMBOBOX, &ShadeForBrochures::OnPresentationChanged, this);
    presentations_->Bind(wxEVT_COMBOBOX_DROPDOWN, &ShadeForBrochures::OnPresentationDropDown, this);
    Bind(MFC_Controls::NM_CLICK, &ShadeForBrochures::OnTreeClick, this);
    Bind(wxEVT_SIZE, &ShadeForBrochures::OnSize, this);
}

// Clear also drops the combo box's selection, so callers set it again afterwards.
void ShadeForBrochures::FillPresentationNames() {
    presentations_->Clear();
    presentations_->Append(UiResources::LoadText(kShowAll));
    TearPageModel* model = tree_->GetModel();
    if (!model) return;
    Kv::Archive& catalogue = model->Catalogue();
    for (std::size_t i = 0; i < catalogue.GetBookCount(); ++i) {
        presentations_->Append(wxString::FromUTF8(catalogue.GetBook(i)->GetTitle()));
    }
}

void ShadeForBrochures::ShowAllPresentations() {
    if (!tree_) return;
    FillPresentationNames();
    tree_->Clear();
    showAll_ = true;
    tree_->SetShowAll(true);
    if (TearPageModel* model = tree_->GetModel()) {
        for (std::size_t i = 0; i < model->Catalogue().GetBookCount(); ++i) {
            FillPresentation(static_cast<int>(i));
        }
    }
    tree_->ScrollToRow(0);
    tree_->SetSinglePresentation(0);
    presentations_->SetSelection(0);
}

void ShadeForBrochures::FillPresentation(int index) {
    TearPageModel* model = tree_->GetModel();
    // Without a model or a book at this index, the tree gets no entry and no fault is told.
    Kv::Book* book = model ? model->Presentation(index) : nullptr;
    if (!book) return;
    tree_->AddPresentation(*book, index);
    TellFaults(*book);
}

void ShadeForBrochures::TellFaults(Kv::Book& presentation) {
    for (const v5r::FileFault& fault : TearPageModel::Faults(presentation)) {
        // insert reports false for a path already in the set, which is how a refill of the tree
        // stays quiet about it.
        if (!told_.insert(fault.GetPath()).second) continue;
        // The text is copied into the lambda, because CallAfter runs it from the event loop when
        // the fault and this loop are gone.
        CallAfter([this, text = std::string(fault.what())] {
            KvAskTellDlg(kMessageBox, this).Tell(text);
        });
    }
}

void ShadeForBrochures::OnPresentationChanged(wxCommandEvent&) {
    const int chosen = presentations_->GetSelection();
    // No selection (-1) is treated like entry 0. Entry 3 shows presentation 2.
    if (chosen <= 0) {
        ShowAllPresentations();
        return;
    }
    showAll_ = false;
    tree_->SetShowAll(false);
    tree_->SetSinglePresentation(chosen - 1);
    tree_->Clear();
    FillPresentation(chosen - 1);
    tree_->ScrollToRow(0);
}

void ShadeForBrochures::OnPresentationDropDown(wxCommandEvent& event) {
    event.Skip();
    // With a single presentation shown, the list is left alone, since refilling it would drop the
    // user's selection.
    if (!showAll_) return;
    FillPresentationNames();
    presentations_->SetSelection(0);
    tree_->SetSinglePresentation(0);
}

void ShadeForBrochures::OnTreeChanged() {
    FillPresentationNames();
    // Single presentation 2 asks for entry 3; if only entries 0 to 2 are left after the change,
    // entry 0 is selected instead.
    const int chosen = showAll_ ? 0 : tree_->GetSinglePresentation() + 1;
    presentations_->SetSelection(chosen < static_cast<int>(presentations_->GetCount()) ? chosen
                                                                                       : 0);
}

void ShadeForBrochures::OnTreeClick(MFC_Controls::TreeNotifyEvent& event) {
    unsigned flags = 0;
    // The hit test uses the point where the button went down. The click counts only if that point
    // lies on the label of the item the event names.
    const MFC_Controls::HTREEITEM item = tree_->HitTest(tree_->GetPressPoint(), &flags);
    if (!item || item != event.item || !(flags & MFC_Controls::CCherryTree::TVHT_ONITEMLABEL))
        return;
    const std::optional<TearPagePlace> found = tree_->GetItemIndexes(item);
    if (!found) return;
    const TearPagePlace place = *found;
    TearPageModel* model = tree_->GetModel();
    Kv::SectionPDF* brochure =
        model ? model->Brochure(place.presentation, place.brochure) : nullptr;
    if (!brochure || place.page < 0) return;
    wxBusyCursor wait;
    view_.BeginChange();
    view_.OpenBookSection(view_.GetDocument().GetHeldTearPages(), place.presentation,
                          brochure->GetName(), place.page);
    view_.EndChange();
}

void ShadeForBrochures::OnSize(wxSizeEvent& event) {
    event.Skip();
    if (!tree_) return;
    const wxSize size = GetClientSize();
    // The lower bound of 1 keeps the width from reaching zero or below in a very narrow pane.
    const int width = std::max(size.GetWidth() - 2 * sideMargin_, 1);
    for (int id : {kPresentationLabel, kPresentations, kBrochuresLabel}) {
        if (wxWindow* control = FindWindow(id)) {
            const wxRect was = control->GetRect();
            control->SetSize(sideMargin_, was.GetTop(), width, was.GetHeight());
        }
    }
    const int top = tree_->GetPosition().y;
    tree_->SetSize(sideMargin_, top, width, std::max(size.GetHeight() - bottomMargin_ - top, 1));
}

}  // namespace Tabs::TearPages
