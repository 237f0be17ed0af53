/*
 * Joins the tab strip control to the pages shown in it and passes the view's requests on to them.
 * AddTab makes a page by kind, keeps it in pages_ and gives the strip a plain pointer, so a page
 * has to leave the strip before it is deleted. The strip's order is the order of adding, while
 * pages_ is indexed by kind; IndexOf and KindAt translate between the two by comparing page
 * pointers. Selection events from the strip reach the view through the two stored callbacks.
 */
#include "ui/tabs/ViewTabStrip.h"

#include "ui/tabs/TabCtrl.h"
#include "ui/tabs/catalog/TabPageForCatalog.h"
#include "ui/tabs/catalog/TabPageForTextBook.h"
#include "ui/tabs/directories/TabPageForDirectories.h"
#include "ui/tabs/reverse/TabPageForReverseSearch.h"
#include "ui/tabs/tearpages/TPBrochureExportPropSheet.h"
#include "ui/tabs/tearpages/TabPageForTearPages.h"
#include "ui/tabs/view/TabPageForView.h"
#include "ui/view/KvView.h"

namespace Tabs {

namespace {

// AddTab looks up kBitmaps by kind, so its rows must stay in the order of the Kind values.
struct TabBitmaps {
    int normal;
    int selected;
};

// By kind: Directories, View, Tear Pages, Reverse Search, Catalog, Textbook.
constexpr std::array<TabBitmaps, ViewTabs::kKindCount> kBitmaps = {
    {{106, 107}, {104, 105}, {411, 410}, {448, 447}, {476, 475}, {476, 475}}};

// A value that is not one of the six kinds gives null, which AddTab reports as -1.
std::unique_ptr<MFC_Controls::TabPage> MakePage(ViewTabs::Kind kind, KvView& view) {
    switch (kind) {
        case ViewTabs::kDirectories:
            return std::make_unique<Directories::TabPageForDirectories>(view);
        case ViewTabs::kView:
            return std::make_unique<View::TabPageForView>(view);
        case ViewTabs::kTearPages:
            return std::make_unique<TearPages::TabPageForTearPages>(view);
        case ViewTabs::kReverseSearch:
            return std::make_unique<ReverseSearch::TabPageForReverseSearch>(view);
        case ViewTabs::kCatalog:
            return std::make_unique<Catalog::TabPageForCatalog>(view);
        case ViewTabs::kTextBook:
            return std::make_unique<Textbook::TabPageForTextBook>(view);
        default:
            return nullptr;
    }
}

}  // namespace

ViewTabStrip::ViewTabStrip(KvView& view, int stripId)
    : view_(view), strip_(new MFC_Controls::TabCtrl(&view, stripId)) {
    // Bound on the view and filtered by the strip's id, so other controls' notifications do not
    // arrive here. The destructor must unbind with the same id.
    view_.Bind(MFC_Controls::TCN_SELCHANGING, &ViewTabStrip::OnChanging, this, stripId);
    view_.Bind(MFC_Controls::TCN_SELCHANGE, &ViewTabStrip::OnChanged, this, stripId);
}

// The order matters: the handlers are unbound first, while the strip can still give its id and
// before removing pages could call them. The pages then leave the strip before they are deleted,
// and the strip goes last.
ViewTabStrip::~ViewTabStrip() {
    view_.Unbind(MFC_Controls::TCN_SELCHANGING, &ViewTabStrip::OnChanging, this, strip_->GetId());
    view_.Unbind(MFC_Controls::TCN_SELCHANGE, &ViewTabStrip::OnChanged, this, strip_->GetId());
    // Counting down keeps the remaining indexes valid as pages are removed.
    for (int i = strip_->GetItemCount() - 1; i >= 0; --i) strip_->RemovePage(i);
    for (auto& page : pages_) page.reset();
    delete strip_;
}

void ViewTabStrip::Install() {
    // An export may add tear pages: the tear-pages tab lists them at once.
    KvView::InstallPageExport([](KvView& view) {
        TearPages::TPBrochureExportPropSheet::RunForView(view);
        auto* tabs = dynamic_cast<ViewTabStrip*>(view.GetTabs());
        auto* tearPages =
            tabs ? dynamic_cast<TearPages::TabPageForTearPages*>(tabs->GetPage(kTearPages))
                 : nullptr;
        // tearPages is null when the view has other tabs, or none, or when the tear-pages tab has
        // not been added; the export itself has run all the same.
        if (tearPages) tearPages->RefreshBrochures();
    });
    ViewTabs::InstallMaker([](KvView& view, int stripId) -> std::unique_ptr<ViewTabs> {
        return std::make_unique<ViewTabStrip>(view, stripId);
    });
}

wxWindow& ViewTabStrip::GetStrip() { return *strip_; }

void ViewTabStrip::SetBkColor(const wxColour& colour) { strip_->SetBkColor(colour); }

void ViewTabStrip::SetItemSize(const wxSize& size) { strip_->SetItemSize(size); }

int ViewTabStrip::AddTab(Kind kind, const wxColour& page, const wxColour& frame) {
    // A kind has at most one tab. Asking again returns the existing index and leaves its colours
    // as they were.
    if (pages_[kind]) return IndexOf(kind);
    std::unique_ptr<MFC_Controls::TabPage> made = MakePage(kind, view_);
    if (!made) return -1;
    pages_[kind] = std::move(made);
    const int index = strip_->AddPage(pages_[kind].get());
    strip_->SetTabBitmaps(index, kBitmaps[kind].normal, kBitmaps[kind].selected, 0, 0, 0, 0);
    strip_->SetTabColors(index, page, frame);
    return index;
}

void ViewTabStrip::RemoveTab(Kind kind) {
    const int index = IndexOf(kind);
    if (index < 0) return;
    // Asked before the removal, since afterwards the strip no longer holds the page to compare
    // with.
    const bool wasCurrent = strip_->GetCurrentPage() == pages_[kind].get();
    strip_->RemovePage(index);
    // Clears the selection rather than moving it to a neighbour; the caller selects the next tab
    // if it wants one.
    if (wasCurrent) strip_->SetCurSel(-1);
    pages_[kind].reset();
}

// Gives -1 for a kind without a tab; RemoveTab relies on this to do nothing for it.
int ViewTabStrip::IndexOf(Kind kind) const {
    for (int i = 0; i < strip_->GetItemCount(); ++i) {
        if (strip_->GetPage(i) == pages_[kind].get()) return i;
    }
    return -1;
}

// kKindCount stands for "no kind", returned for an index outside the strip, so callers must check
// for it before indexing by the result.
ViewTabs::Kind ViewTabStrip::KindAt(int index) const {
    if (index < 0 || index >= strip_->GetItemCount()) return kKindCount;
    for (int kind = 0; kind < kKindCount; ++kind) {
        if (pages_[kind].get() == strip_->GetPage(index)) return static_cast<Kind>(kind);
    }
    return kKindCount;
}

int ViewTabStrip::GetCount() const { return strip_->GetItemCount(); }

int ViewTabStrip::GetCurSel() const { return strip_->GetCurSel(); }

void ViewTabStrip::Select(int index) {
    strip_->SetCurSel(index);
    // The change is announced only when a tab is selected afterwards, so Select(-1) clears the
    // selection without calling OnSelChange.
    if (strip_->GetCurSel() >= 0) strip_->OnSelChange();
}

// An index outside the strip gives a default-made wxColour, for which IsOk() is false.
wxColour ViewTabStrip::GetPageColour(int index) const {
    wxColour page;
    wxColour frame;
    if (index >= 0 && index < strip_->GetItemCount()) strip_->GetTabColors(index, page, frame);
    return page;
}

void ViewTabStrip::DisableStrip(bool dropBitmaps) {
    if (dropBitmaps) {
        for (int i = 0; i < strip_->GetItemCount(); ++i) strip_->SetTabBitmaps(i, 0, 0, 0, 0, 0, 0);
    }
    strip_->Disable();
}

void ViewTabStrip::SetSelectionHandlers(std::function<void()> changing,
                                        std::function<void()> changed) {
    changing_ = std::move(changing);
    changed_ = std::move(changed);
}

// Only the pages that have been added are rebuilt: dynamic_cast turns an empty slot's null into
// null, and that page is passed over. The section index matters to the view page alone. The
// methods below use the same test.
void ViewTabStrip::CreateSectionShades(int sectionIndex) {
    if (auto* view = dynamic_cast<View::TabPageForView*>(pages_[kView].get())) {
        view->CreateShades(sectionIndex);
    }
    if (auto* catalog = dynamic_cast<Catalog::TabPageForCatalog*>(pages_[kCatalog].get())) {
        catalog->CreateShades();
    }
    if (auto* textbook = dynamic_cast<Textbook::TabPageForTextBook*>(pages_[kTextBook].get())) {
        textbook->CreateControls();
    }
}

void ViewTabStrip::UpdateSectionCombo() {
    if (auto* view = dynamic_cast<View::TabPageForView*>(pages_[kView].get())) {
        view->UpdateSectionCombo();
    }
}

void ViewTabStrip::RefreshNotes() {
    if (auto* catalog = dynamic_cast<Catalog::TabPageForCatalog*>(pages_[kCatalog].get())) {
        catalog->RefreshNotes();
    }
    if (auto* view = dynamic_cast<View::TabPageForView*>(pages_[kView].get())) {
        view->RefreshNotes();
    }
    if (auto* textbook = dynamic_cast<Textbook::TabPageForTextBook*>(pages_[kTextBook].get())) {
        textbook->RefreshNotes();
    }
}

void ViewTabStrip::ProductionClear() {
    if (auto* view = dynamic_cast<View::TabPageForView*>(pages_[kView].get()))
        view->ProductionClear();
}

void ViewTabStrip::ProductionCheckAll() {
    if (auto* view = dynamic_cast<View::TabPageForView*>(pages_[kView].get()))
        view->ProductionCheckAll();
}

void ViewTabStrip::ProductionNext() {
    if (auto* view = dynamic_cast<View::TabPageForView*>(pages_[kView].get()))
        view->ProductionNext();
}

// Without a view tab the report is an empty string.
std::string ViewTabStrip::GetProductionReport() {
    auto* view = dynamic_cast<View::TabPageForView*>(pages_[kView].get());
    return view ? view->GetProductionReport() : std::string();
}

// The callback is empty until SetSelectionHandlers is called, and calling an empty std::function
// would throw, hence the test. Skip lets other handlers of the same event run after the callback.
void ViewTabStrip::OnChanging(wxNotifyEvent& event) {
    if (changing_) changing_();
    event.Skip();
}

void ViewTabStrip::OnChanged(wxNotifyEvent& event) {
    if (changed_) changed_();
    event.Skip();
}

}  // namespace Tabs
