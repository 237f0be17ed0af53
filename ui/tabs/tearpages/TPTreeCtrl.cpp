/*
 * Shows a catalogue's presentations, brochures and pages as a tree and carries out deleting,
 * duplicating, dropping and file export on its items. Filling the tree records in keys_ what each
 * item stood for; a command first turns its item back into a place in the catalogue and stops if
 * the two no longer match. Changes go through model_, are saved, and end in a refill that
 * reselects a place. Removing and moving also take the view off the affected pages before the
 * model changes and reopen it afterwards, so that order has to be kept.
 */
#include "ui/tabs/tearpages/TPTreeCtrl.h"

#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <filesystem>
#include <string>

#include "book/Archive.h"
#include "book/Book.h"
#include "book/KvStateHistory.h"
#include "book/sections/PageViewLog.h"
#include "book/sections/SectionPDF.h"
#include "support/core/FileFault.h"
#include "support/core/V5R_Exception.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvDoc.h"
#include "ui/app/KvFrame.h"
#include "ui/controls/CFileExportDialog.h"
#include "ui/controls/UiResources.h"
#include "ui/dialogs/ExportTarget.h"
#include "ui/listings/CleanFileName.h"
#include "ui/tabs/search/HitFields.h"
#include "ui/view/KvView.h"

namespace Tabs::TearPages {

using MFC_Controls::HTREEITEM;
using MFC_Controls::TVI_ROOT;

namespace {

// Menu items take ids below 0x7fff: the commands go in less this.
constexpr int kMenuIdBase = 32000;
// String ids for UiResources. The three questions and kReplace are passed through Question, which
// puts the item's name or the file's path in place of a %s.
constexpr int kCopyOf = 195;
constexpr int kQuestionPresentation = 161;
constexpr int kQuestionBrochure = 160;
constexpr int kQuestionPage = 162;
constexpr int kSaveAsText = 146;
constexpr int kPdfFiles = 152;
constexpr int kJpegFiles = 153;
constexpr int kReplace = 199;
// Kinds passed to PageViewLog by ExportItem, one for each level that can be exported.
constexpr std::int32_t kLogPage = 9;
constexpr std::int32_t kLogBrochure = 10;
constexpr std::int32_t kLogPresentation = 15;
constexpr const char* kTearPagesTitle = "TearPages";

// Gives the string id of a command's menu text. The default serves kSaveAs, so a new command
// without its own case would appear under the Save As text.
int MenuText(int command) {
    switch (command) {
        case TPTreeCtrl::kCopyHere:
            return 147;
        case TPTreeCtrl::kMoveHere:
            return 148;
        case TPTreeCtrl::kCancel:
            return 149;
        case TPTreeCtrl::kDelete:
            return 150;
        case TPTreeCtrl::kRename:
            return 151;
        case TPTreeCtrl::kDuplicate:
            return 194;
        default:
            return kSaveAsText;
    }
}

// The question with its first %s replaced by the text, whole; a publisher's string is never a
// format, so any other '%' in it shows as it is.
std::string Question(int stringId, const std::string& text) {
    // With the string "Delete %s?" and the text "50%s" the result is "Delete 50%s?": the inserted
    // text is not searched again. A string without %s comes back unchanged.
    std::string question = UiResources::LoadString(stringId);
    const std::size_t at = question.find("%s");
    if (at != std::string::npos) question.replace(at, 2, text);
    return question;
}

std::string HelpPage() {
    return (std::filesystem::path(KvApp::Get().GetProgramFolder()) / "xtr" / "tearpage.htm")
        .string();
}

// The view's idle step rests while an item is removed.
class BusyTearPages {
public:
    // The destructor clears the flag, so an early return or an exception during the removal cannot
    // leave the view resting.
    BusyTearPages() { KvApp::Get().SetTearPagesBusy(true); }
    ~BusyTearPages() { KvApp::Get().SetTearPagesBusy(false); }
    BusyTearPages(const BusyTearPages&) = delete;
    BusyTearPages& operator=(const BusyTearPages&) = delete;
};

// One step of the view's history for everything a removal does to the view.
class ViewChange {
public:
    // BeginChange and EndChange are paired by scope, which keeps the step closed on every way out.
    // OnCopyHere uses it too, since a drop may close and reopen the view.
    explicit ViewChange(KvView& view) : view_(view) { view_.BeginChange(); }
    ~ViewChange() { view_.EndChange(); }
    ViewChange(const ViewChange&) = delete;
    ViewChange& operator=(const ViewChange&) = delete;

private:
    KvView& view_;
};

}  // namespace

TPTreeCtrl::TPTreeCtrl(wxWindow* parent, wxWindowID id, KvView& view)
    : CCherryTree(parent, id), view_(view), scrollTimer_(this) {
    Bind(wxEVT_LEFT_DOWN, &TPTreeCtrl::OnLeftDown, this);
    Bind(wxEVT_RIGHT_DOWN, &TPTreeCtrl::OnRightDown, this);
    Bind(wxEVT_MOTION, &TPTreeCtrl::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &TPTreeCtrl::OnLeftUp, this);
    Bind(wxEVT_KEY_DOWN, &TPTreeCtrl::OnKeyDown, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &TPTreeCtrl::OnCaptureLost, this);
    scrollTimer_.Bind(wxEVT_TIMER, &TPTreeCtrl::OnScrollTimer, this);
}

// No tick may reach the tree while it is being torn down.
TPTreeCtrl::~TPTreeCtrl() { scrollTimer_.Stop(); }

void TPTreeCtrl::SetCatalogue(Kv::Archive* catalogue, const v5r::Version& version,
                              const std::string& folder) {
    // A null catalogue leaves the tree without a model, and the commands then do nothing. Items
    // already shown stay until the next Refill, which has to be called separately.
    model_ = catalogue ? std::make_unique<TearPageModel>(*catalogue, version, folder) : nullptr;
}

// ---- filling ----

void TPTreeCtrl::Refill() {
    // Cleared before the model is checked, so a tree that has lost its catalogue ends up empty.
    Clear();
    reselectItem_ = 0;
    if (!model_) return;
    Kv::Archive& catalogue = model_->Catalogue();
    // With showAll_ the presentations are the top items. Otherwise the brochures of one
    // presentation are, and the index passed on is still the presentation's index in the
    // catalogue.
    if (showAll_) {
        for (std::size_t i = 0; i < catalogue.GetBookCount(); ++i) {
            AddPresentation(*catalogue.GetBook(i), static_cast<int>(i));
        }
    } else if (Kv::Book* book = model_->Presentation(singlePresentation_)) {
        AddPresentation(*book, singlePresentation_);
    }
    // FindReselect set this during the fill. It is still null when no item matched the wanted
    // place, and then nothing is selected.
    if (!reselectItem_) return;
    EnsureVisible(reselectItem_);
    SelectItem(reselectItem_);
}

// keys_ is indexed by item handles, so it must be emptied together with the items.
void TPTreeCtrl::Clear() {
    DeleteAllItems();
    keys_.clear();
}

void TPTreeCtrl::AddPresentation(Kv::Book& book, int index) {
    const HTREEITEM root = showAll_ ? InsertPresentation(book, index) : TVI_ROOT;
    for (int b = 0; b < TearPageModel::BrochureCount(book); ++b) {
        Kv::SectionPDF* brochure = TearPageModel::BrochureOf(book, b);
        // A skipped entry does not shift the others: b stays the brochure's index in the book,
        // which the item data and places rely on.
        if (!brochure) continue;
        const HTREEITEM item = InsertItem(DoubleAmpersands(brochure->GetName()), root);
        SetItemData(item, b);
        // One snapshot of the page names, shared by the brochure's item and its page items.
        // OwnPlace compares it with the current names to tell whether a page item is still good.
        auto names =
            std::make_shared<const std::vector<std::string>>(TearPageModel::PageNames(*brochure));
        keys_[item] = {1, &book, book.GetTitle(), brochure, brochure->GetName(), names, -1};
        FindReselect(item, {1, index, b, -1});
        for (std::size_t p = 0; p < names->size(); ++p) {
            const HTREEITEM page = InsertItem(DoubleAmpersands((*names)[p]), item);
            SetItemData(page, static_cast<std::intptr_t>(p));
            keys_[page] = {2,
                           &book,
                           book.GetTitle(),
                           brochure,
                           brochure->GetName(),
                           names,
                           static_cast<int>(p)};
            FindReselect(page, {2, index, b, static_cast<int>(p)});
        }
        Expand(item, Expand::kExpand);
    }
    if (root != TVI_ROOT) Expand(root, Expand::kExpand);
}

HTREEITEM TPTreeCtrl::InsertPresentation(Kv::Book& book, int index) {
    const HTREEITEM item = InsertItem(DoubleAmpersands(book.GetTitle()));
    SetItemData(item, index);
    // A presentation's key has no brochure, page list or page; OwnPlace returns at level 0 before
    // it would read them.
    keys_[item] = {0, &book, book.GetTitle(), nullptr, std::string(), nullptr, -1};
    FindReselect(item, {0, index, -1, -1});
    return item;
}

// Compares only as deep as the level goes. A wanted place {1, 2, 0, 5} matches brochure 0 of
// presentation 2 and its page 5 is ignored, so callers may change a place's level without
// resetting the deeper fields.
void TPTreeCtrl::FindReselect(HTREEITEM item, const TearPagePlace& place) {
    const TearPagePlace& wanted = reselectPlace_;
    if (place.level != wanted.level || place.presentation != wanted.presentation) return;
    if (place.level >= 1 && place.brochure != wanted.brochure) return;
    if (place.level == 2 && place.page != wanted.page) return;
    reselectItem_ = item;
}

void TPTreeCtrl::RefillAt(const TearPagePlace& place) {
    // Must be set before Refill, because items are compared with it as they are inserted. It is
    // kept afterwards, so a later plain Refill looks for the same place.
    reselectPlace_ = place;
    Refill();
    Changed();
}

// ---- items ----

int TPTreeCtrl::GetItemLevel(HTREEITEM item) const {
    // When one presentation is shown, its brochures have no parent item but are still level 1. A
    // page then counts 1 + 1 parent = 2, the same as 0 + 2 parents in the full tree.
    int level = showAll_ ? 0 : 1;
    for (HTREEITEM parent = GetParentItem(item); parent; parent = GetParentItem(parent)) ++level;
    return level;
}

// Finds where the item's entry stands in the catalogue now, by identity and not by the index it
// had when the tree was filled. Empty when the entry is gone or no longer matches its key.
std::optional<TearPagePlace> TPTreeCtrl::OwnPlace(HTREEITEM item) const {
    const auto found = keys_.find(item);
    if (found == keys_.end() || !model_ || !ItemExists(item)) return std::nullopt;
    const ItemKey& key = found->second;
    Kv::Archive& catalogue = model_->Catalogue();
    TearPagePlace place{key.level, -1, -1, -1};
    for (std::size_t i = 0; i < catalogue.GetBookCount(); ++i) {
        // The key's pointer is only compared, not followed, because the book it names may no
        // longer exist.
        if (catalogue.GetBook(i) == key.presentation) place.presentation = static_cast<int>(i);
    }
    Kv::Book* book = model_->Presentation(place.presentation);
    // The title is compared as well: a different book could have been created at the same address,
    // and a renamed one no longer matches what the user sees.
    if (!book || book->GetTitle() != key.presentationName) return std::nullopt;
    if (key.level == 0) return place;
    for (int b = 0; b < TearPageModel::BrochureCount(*book); ++b) {
        if (TearPageModel::BrochureOf(*book, b) == key.brochure) place.brochure = b;
    }
    Kv::SectionPDF* brochure = TearPageModel::BrochureOf(*book, place.brochure);
    if (!brochure || brochure->GetName() != key.brochureName) return std::nullopt;
    if (key.level == 1) return place;
    // Pages are known only by their index, so the whole list of names must be unchanged. One page
    // added to or renamed in the brochure makes all its page items stale.
    if (!key.pages || TearPageModel::PageNames(*brochure) != *key.pages) return std::nullopt;
    place.page = key.page;
    return place;
}

// As OwnPlace, but a stale item also causes a refill with nothing selected. Every item handle the
// caller holds is then invalid, so on an empty result it must stop at once.
std::optional<TearPagePlace> TPTreeCtrl::PlaceToActOn(HTREEITEM item) {
    std::optional<TearPagePlace> place = OwnPlace(item);
    if (place || !model_) return place;
    // Matches no item, since item levels run from 0 to 2.
    reselectPlace_ = {-1, -1, -1, -1};
    Refill();
    Changed();
    return std::nullopt;
}

std::optional<TearPagePlace> TPTreeCtrl::GetItemIndexes(HTREEITEM item) {
    const std::optional<TearPagePlace> place = PlaceToActOn(item);
    if (!place) return std::nullopt;
    return model_->Complete(*place);
}

void TPTreeCtrl::Changed() {
    if (onChanged_) onChanged_();
}

bool TPTreeCtrl::IsInSubtree(HTREEITEM item, HTREEITEM root) const {
    // The walk starts at the item itself, so an item counts as part of its own subtree.
    for (HTREEITEM at = item; at; at = GetParentItem(at)) {
        if (at == root) return true;
    }
    return false;
}

// ---- changes ----

std::string TPTreeCtrl::ItemName(HTREEITEM item) const { return LabelText(GetItemText(item)); }

// Must run before the model is changed, since the adjustment is worked out from the catalogue with
// the removed entry still in it.
TearPageViewAdjustment TPTreeCtrl::AdjustViewForRemoval(const TearPagePlace& removed) {
    if (!model_ || view_.GetCurrentCatalogue() != &model_->Catalogue()) return {};
    const Kv::KvStateItem shown = view_.GetHistory().GetCurrent();
    TearPageViewAdjustment adjustment = TearPageViewAdjustment::For(
        *model_, {0, shown.bookIndex, shown.sectionIndex, shown.pageIndex}, removed);
    if (adjustment.code == TearPageViewAdjustment::kUntouched) return adjustment;
    // A view that shows a web page over a tear page keeps to the web page, but not to the
    // tear page's book.
    if (adjustment.code == TearPageViewAdjustment::kNothingLeft ||
        shown.displayKind != KvView::kShowsPage) {
        ShowHelpInstead();
        return {};
    }
    // A null catalogue takes the view off the brochure before anything is removed. ReopenView
    // opens the adjusted place once the change is done.
    view_.OpenBookSection(nullptr, 0, std::string(), 0);
    return adjustment;
}

// Runs after the model has changed: the place to reopen is given in the indexes that hold after
// the removal. If it cannot be opened, the help page takes its place.
void TPTreeCtrl::ReopenView(const TearPageViewAdjustment& adjustment) {
    if (adjustment.code == TearPageViewAdjustment::kUntouched || !model_) return;
    const TearPagePlace& at = adjustment.reopen;
    Kv::SectionPDF* brochure = model_->Brochure(at.presentation, at.brochure);
    const bool hasPage =
        brochure && at.page >= 0 &&
        static_cast<std::size_t>(at.page) < TearPageModel::PageNames(*brochure).size();
    // hasPage is tested first and implies a brochure, so brochure->GetName() is not reached with a
    // null pointer.
    if (!hasPage || !view_.OpenBookSection(view_.GetDocument().GetHeldTearPages(), at.presentation,
                                           brochure->GetName(), at.page)) {
        ShowHelpInstead();
        return;
    }
    // The neighbouring tear page is opened first and the help page is then shown over it, so the
    // view has a tear page behind the help.
    if (adjustment.code == TearPageViewAdjustment::kPresentationGone) {
        view_.ShowHtmlPage(HelpPage());
    }
}

void TPTreeCtrl::ShowHelpInstead() {
    view_.OpenBookSection(nullptr, 0, std::string(), 0);
    view_.ShowHtmlPage(HelpPage());
    view_.GetDocument().SetTitle(kTearPagesTitle);
    // The cast gives null when the view's top-level window is not a KvFrame; then only the
    // document's title changes.
    if (auto* frame = dynamic_cast<KvFrame*>(wxGetTopLevelParent(&view_))) {
        frame->OnUpdateFrameTitle();
    }
}

void TPTreeCtrl::SaveCatalogue() {
    // An empty text means there is nothing to report. A failure is told but not passed on, so
    // callers carry on and the tree and view follow the catalogue in memory. Callers have checked
    // model_ already.
    const std::string text = model_->SaveAndDescribe();
    if (text.empty()) return;
    wxMessageDialog(this, wxString::FromUTF8(text), wxS("Varolis"), wxOK | wxICON_ERROR)
        .ShowModal();
}

void TPTreeCtrl::DeleteTearPageItem(HTREEITEM item, bool confirmed) {
    if (!item || !model_) return;
    const std::optional<TearPagePlace> found = PlaceToActOn(item);
    if (!found) return;
    const TearPagePlace place = *found;
    // The question comes before the guards below, so the view is neither resting nor inside a
    // history step while the dialog is open.
    if (!confirmed) {
        const int question = place.level == 0   ? kQuestionPresentation
                             : place.level == 1 ? kQuestionBrochure
                                                : kQuestionPage;
        wxMessageDialog ask(this, wxString::FromUTF8(Question(question, ItemName(item))),
                            wxS("Varolis"), wxYES_NO | wxICON_QUESTION);
        if (ask.ShowModal() != wxID_YES) return;
    }
    const BusyTearPages busy;
    const ViewChange change(view_);
    wxBusyCursor wait;
    // Counted before the removal, as the refill discards the item, and the count includes the item
    // itself. Without a parent the walk runs over the top items.
    int siblings = 0;
    const HTREEITEM parent = GetParentItem(item);
    for (HTREEITEM at = parent ? GetChildItem(parent) : GetRootItem(); at;
         at = GetNextSiblingItem(at)) {
        ++siblings;
    }
    // The order matters: the view lets go, the entry is removed and saved, and only then is the
    // view reopened at indexes that fit the new catalogue.
    const TearPageViewAdjustment adjustment = AdjustViewForRemoval(place);
    model_->Remove(place);
    SaveCatalogue();
    ReopenView(adjustment);
    // The view's tear page, where the removal moved it, at the removed item's level; the item
    // before the removed one when the view left the tear pages.
    if (std::optional<TearPagePlace> viewed = ViewedPlace()) {
        // After deleting a brochure with the view on {2, 1, 0, 3}, the level becomes 1 and
        // brochure 0 of presentation 1 is selected.
        viewed->level = place.level;
        RefillAt(*viewed);
        return;
    }
    TearPagePlace next = place;
    // A reference into next, so the step back below changes the field that belongs to the removed
    // item's level.
    int& index = place.level == 0   ? next.presentation
                 : place.level == 1 ? next.brochure
                                    : next.page;
    index = TearPageViewAdjustment::StepBack(index, siblings);
    // A negative index means no sibling is left to select, so the parent is taken: a page place
    // {2, 0, 1, -1} becomes level 1 and selects brochure 1. A presentation has no parent, and then
    // nothing is selected.
    if (index < 0 && next.level > 0) --next.level;
    RefillAt(next);
}

// The place is at page level and is given only when the view is on this tree's catalogue. What
// kind of display is on top is not looked at here; LetGoOfViewBeforeDrop checks that itself.
std::optional<TearPagePlace> TPTreeCtrl::ViewedPlace() const {
    if (!model_ || view_.GetCurrentCatalogue() != &model_->Catalogue()) return std::nullopt;
    const Kv::KvStateItem shown = view_.GetHistory().GetCurrent();
    return TearPagePlace{2, shown.bookIndex, shown.sectionIndex, shown.pageIndex};
}

void TPTreeCtrl::OnDuplicate() {
    if (!contextItem_ || !model_) return;
    const std::optional<TearPagePlace> found = PlaceToActOn(contextItem_);
    if (!found) return;
    const TearPagePlace place = *found;
    wxBusyCursor wait;
    std::string name = UiResources::LoadString(kCopyOf) + " " + ItemName(contextItem_);
    // Presentation and brochure names go through RecordName; a page's name is used as it stands.
    if (place.level < 2) name = TearPageModel::RecordName(name);
    // Read before the copy is made, so that it can be compared with place in the same old indexes.
    const std::optional<TearPagePlace> viewed = ViewedPlace();
    model_->Duplicate(place, name);
    SaveCatalogue();
    // A page's copy goes in right after it: a page of its brochure that the view shows further
    // on is now one place later, and the view keeps to it.
    if (place.level == 2 && viewed && viewed->presentation == place.presentation &&
        viewed->brochure == place.brochure && viewed->page > place.page) {
        // With page 5 in view, duplicating page 2 puts the copy at 3 and the viewed page at 6. If
        // page 2 itself is in view, it stays where it is.
        view_.SetPage(viewed->page + 1);
    }
    RefillAt(place);
}

void TPTreeCtrl::OnCopyHere(bool move) {
    if (!draggedItem_ || !contextItem_ || !model_) return;
    const std::optional<TearPagePlace> from = PlaceToActOn(draggedItem_);
    // The target is looked up only if the source was found: a stale source has refilled the tree,
    // and contextItem_ would then be a dead handle.
    const std::optional<TearPagePlace> to = from ? GetItemIndexes(contextItem_) : std::nullopt;
    if (!from || !to) return;
    const TearPagePlace source = *from;
    const TearPagePlace target = *to;
    wxBusyCursor wait;
    std::string name = UiResources::LoadString(kCopyOf) + " " + ItemName(draggedItem_);
    if (source.level < 2) name = TearPageModel::RecordName(name);
    const ViewChange change(view_);
    TearPageViewAdjustment adjustment =
        move ? AdjustViewForRemoval(source) : TearPageViewAdjustment{};
    // Only needed when the removal has not already dealt with the view. A plain copy removes
    // nothing, but it can still change the presentation in view.
    const std::optional<HeldView> held = adjustment.code == TearPageViewAdjustment::kUntouched
                                             ? LetGoOfViewBeforeDrop(source, target, move)
                                             : std::nullopt;
    // The pages the drop places move the reopened page on, except in the brochure a page is
    // moved out of: there the removal's adjustment gives the place.
    const Kv::SectionPDF* movedWithin =
        source.level == 2 ? model_->Brochure(source.presentation, source.brochure) : nullptr;
    model_->Drop(source, target, move, name);
    SaveCatalogue();
    if (held) {
        // The held brochure pointer carries the view across the drop, and only the page is worked
        // out anew, since pages may have been placed before it.
        const int page = model_->PageAfterDrop(*held->brochure, held->place.page);
        adjustment = {2, {2, held->place.presentation, held->place.brochure, page}};
    } else if (adjustment.code >= 0) {
        TearPagePlace& at = adjustment.reopen;
        Kv::SectionPDF* brochure = model_->Brochure(at.presentation, at.brochure);
        if (brochure && brochure != movedWithin)
            at.page = model_->PageAfterDrop(*brochure, at.page);
    }
    ReopenView(adjustment);
    // Selects whatever now stands at the source's old indexes, which after a move can be another
    // item. If nothing stands there, nothing is selected.
    RefillAt(source);
}

std::optional<TPTreeCtrl::HeldView> TPTreeCtrl::LetGoOfViewBeforeDrop(const TearPagePlace& source,
                                                                      const TearPagePlace& target,
                                                                      bool move) {
    const std::optional<TearPagePlace> viewed = ViewedPlace();
    if (!viewed || view_.GetHistory().GetCurrent().displayKind != KvView::kShowsPage) {
        return std::nullopt;
    }
    // A copy changes only the target's presentation, a move the source's too. Dragging from
    // presentation 0 to 2 with 0 in view lets go of the view for a move but not for a copy.
    const bool changed = viewed->presentation == target.presentation ||
                         (move && viewed->presentation == source.presentation);
    Kv::SectionPDF* brochure = model_->Brochure(viewed->presentation, viewed->brochure);
    if (!changed || !brochure) return std::nullopt;
    // The place and brochure were read above, because the view no longer shows them after this
    // call.
    view_.OpenBookSection(nullptr, 0, std::string(), 0);
    return HeldView{*viewed, brochure};
}

// ---- Save As ----

void TPTreeCtrl::OnSaveAs() {
    if (!contextItem_ || !model_) return;
    std::string offered = ItemName(contextItem_);
    CleanFileName(offered);
    // The order of the two types counts: the dialog's chosen type 2 is taken as JPEG below.
    const std::string types = UiResources::LoadString(kPdfFiles) + " (*.pdf)|" +
                              UiResources::LoadString(kJpegFiles) + " (*.jpg)";
    MFC_Controls::CFileExportDialog choose(this, UiResources::LoadString(kSaveAsText), types,
                                           offered);
    if (choose.DoModal() != MFC_Controls::CFileExportDialog::IDOK) return;
    const std::filesystem::path chosen(choose.GetPathName());
    // Only the name without its extension goes on; ExportTarget::FileFor builds the file name from
    // it and the chosen format.
    const std::string title = chosen.stem().string();
    const bool jpeg = choose.GetChosenType() == 2;
    // A brochure's file that cannot be read is told by its fault; any other failure is the
    // chosen file's, which could not be written.
    std::string failure;
    try {
        ExportItem(contextItem_, chosen.parent_path().string(), title, jpeg, chosen);
    } catch (const v5r::FileFault& fault) {
        failure = fault.what();
    } catch (const V5R_EXCEPTION&) {
        failure = chosen.string() + " could not be written.";
    }
    if (!failure.empty())
        wxMessageDialog(this, wxString::FromUTF8(failure), wxS("Varolis"), wxOK).ShowModal();
}

// False when the item is stale or the user refuses to replace a file, which OnSaveAs passes over
// silently. Failures in writing come out as exceptions.
bool TPTreeCtrl::ExportItem(HTREEITEM item, const std::string& folder, const std::string& title,
                            bool jpeg, const std::filesystem::path& confirmed) {
    const std::optional<TearPagePlace> found = PlaceToActOn(item);
    if (!found) return false;
    const TearPagePlace place = *found;
    wxBusyCursor wait;
    Kv::Book* book = model_->Presentation(place.presentation);
    if (!book) return false;
    // Pictures of several pages never replace a file; a single file is asked about first.
    const auto replaceable = [this, &confirmed](const std::filesystem::path& file) {
        std::error_code error;
        // The file picked in the dialog is not asked about again. With the error code, exists does
        // not throw, and a path that cannot be checked counts as free.
        if (file == confirmed || !std::filesystem::exists(file, error)) return true;
        wxMessageDialog ask(this, wxString::FromUTF8(Question(kReplace, file.string())),
                            wxS("Varolis"), wxYES_NO | wxICON_WARNING);
        return ask.ShowModal() == wxID_YES;
    };
    const auto writeBrochure = [&](Kv::SectionPDF& brochure, const std::string& name) {
        const std::filesystem::path file = ExportTarget::FileFor(folder, name, jpeg);
        if (jpeg) {
            brochure.ExportAllPagesJpeg(file.string());
            return true;
        }
        if (!replaceable(file)) return false;
        // The writer has to write to the path it is handed, not to file, which Replace looks
        // after.
        ExportTarget::Replace(file, [&](const std::string& path) { brochure.ExportPdf(path); });
        return true;
    };
    if (place.level == 0) {
        std::int32_t pages = 0;
        for (int b = 0; b < TearPageModel::BrochureCount(*book); ++b) {
            Kv::SectionPDF* brochure = TearPageModel::BrochureOf(*book, b);
            if (!brochure) continue;
            // Each brochure gets its own file: title "Spring" and brochure "Lamps" give
            // "Spring-Lamps". A refusal ends the whole export; files already written stay, and no
            // log entry is sent.
            if (!writeBrochure(*brochure, title + "-" + brochure->GetName())) return false;
            pages += static_cast<std::int32_t>(TearPageModel::PageNames(*brochure).size());
        }
        Kv::PageViewLog().Send(0, kLogPresentation, std::string(), std::string(), pages);
        return true;
    }
    Kv::SectionPDF* brochure = TearPageModel::BrochureOf(*book, place.brochure);
    if (!brochure) return false;
    if (place.level == 1) {
        if (!writeBrochure(*brochure, title)) return false;
        Kv::PageViewLog().Send(
            0, kLogBrochure, std::string(), std::string(),
            static_cast<std::int32_t>(TearPageModel::PageNames(*brochure).size()));
        return true;
    }
    const std::filesystem::path file = ExportTarget::FileFor(folder, title, jpeg);
    if (!replaceable(file)) return false;
    ExportTarget::Replace(file, [&](const std::string& path) {
        if (jpeg) {
            brochure->ExportPageJpeg(place.page, path, std::string());
        } else {
            brochure->ExportPagePdf(place.page, path, false, false);
        }
    });
    // A single page is logged with its index and a count of 1; brochures and presentations send 0
    // and their total number of pages.
    Kv::PageViewLog().Send(place.page, kLogPage, std::string(), std::string(), 1);
    return true;
}

// ---- menus ----

int TPTreeCtrl::TrackMenu(const std::vector<int>& commands, const wxPoint& point) {
    wxMenu menu;
    for (int command : commands) {
        // 0 stands for a separator, so it cannot be used as a command.
        if (command == 0) {
            menu.AppendSeparator();
            continue;
        }
        wxString text = UiResources::LoadText(MenuText(command));
        if (command == kSaveAs) text += wxS("...");
        menu.Append(command - kMenuIdBase, text);
    }
    const int chosen = GetPopupMenuSelectionFromUser(menu, point);
    // Undoes the shift made when the items were appended: command 32005 goes in as 5 and comes
    // back as 32005. A menu closed without a choice counts as kCancel.
    return chosen == wxID_NONE ? kCancel : chosen + kMenuIdBase;
}

void TPTreeCtrl::ShowItemMenu(const wxPoint& point) {
    RunCommand(TrackMenu({kSaveAs, 0, kDelete, kRename, kDuplicate, 0, kCancel}, point));
}

void TPTreeCtrl::ShowDropMenu(const wxPoint& point) {
    RunCommand(TrackMenu({kCopyHere, kMoveHere, 0, kCancel}, point));
}

// The commands act on contextItem_, and the drop commands on draggedItem_ as well, so these must
// be set before a menu is shown. kCancel falls to the default and does nothing.
void TPTreeCtrl::RunCommand(int id) {
    switch (id) {
        case kCopyHere:
            OnCopyHere(false);
            break;
        case kMoveHere:
            OnCopyHere(true);
            break;
        case kDelete:
            DeleteTearPageItem(contextItem_, false);
            break;
        case kRename:
            StartLabelEdit(contextItem_);
            break;
        case kDuplicate:
            OnDuplicate();
            break;
        case kSaveAs:
            OnSaveAs();
            break;
        default:
            break;
    }
}

}  // namespace Tabs::TearPages
