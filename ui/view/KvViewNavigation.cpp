// KvView: the section shown, page turns, the typed page label, zoom, back and forward.
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "book/Archive.h"
#include "book/Book.h"
#include "book/PageLocation.h"
#include "book/sections/BookImages.h"
#include "book/sections/PdfDocumentProxy.h"
#include "book/sections/Section.h"
#include "book/sections/SectionPDF.h"
#include "pdf/content/page/PdfPageReader.h"
#include "pdf/content/page/PdfPlainPageReader.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/FileFault.h"
#include "support/core/V5R_Exception.h"
#include "ui/controls/RegisteredMessages.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/page/KvViewCtrl.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/view/BookLoader.h"
#include "ui/view/KvView.h"
#include "ui/view/ViewFailureTexts.h"
#include "ui/view/ZoomPreference.h"

namespace {

constexpr int kNoSuchPage = 305;
constexpr double kZoomOutStep = 0.7518796992481203;

// The index of the book the document asked for, else of the default book, else 0.
std::int32_t RequestedBook(Kv::Archive& catalogue, const std::string& code) {
    bool found = false;
    const std::size_t index = catalogue.FindBookByCode(code, -1, found);
    if (found) return static_cast<std::int32_t>(index);
    Kv::Book* preferred = catalogue.GetDefaultBook();
    for (std::size_t i = 0; i < catalogue.GetBookCount(); ++i) {
        if (catalogue.GetBook(i) == preferred) return static_cast<std::int32_t>(i);
    }
    return 0;
}

// What follows the last blank of the typed text ("Page 12" gives "12").
std::string AfterBlanks(std::string text) {
    for (std::size_t blank = text.find(' '); blank != std::string::npos; blank = text.find(' ')) {
        text.erase(0, blank + 1);
    }
    return text;
}

}  // namespace

// The requested book and section, on the requested heading, else on the book's cover, then
// the tabs and the toolbar for it. A section of an online catalogue is read on the loader's
// worker first, while the window shows.
void KvView::StartOnRequestedSection() {
    Kv::Archive* catalogue = document_.GetCatalogue();
    if (!catalogue || catalogue->GetBookCount() == 0 ||
        !ViewOnlineReads::ReadsInBackground(catalogue)) {
        EnterRequestedSection();
        return SetUpStart();
    }
    // The window shows at once and answers while the worker reads the section; the rest of
    // the start follows once it is in.
    UpdateControlStates();
    reads_->GetLoader().Start({nullptr,
                               catalogue,
                               RequestedBook(*catalogue, document_.GetRequestedBook()),
                               document_.GetRequestedSection(),
                               0,
                               kBookCover,
                               {},
                               false},
                              [this] {
                                  EnterRequestedSection();
                                  SetUpStart();
                              });
}

void KvView::SetUpStart() {
    CreateTabs();
    UpdateControlStates();
    RefreshTitle();
    const wxSize size = GetClientSize();
    Layout(size.GetWidth(), size.GetHeight());
    ApplyBookProductionMode();
}

void KvView::EnterRequestedSection() {
    Kv::Archive* catalogue = document_.GetCatalogue();
    if (!catalogue || catalogue->GetBookCount() == 0) return;
    const std::int32_t bookIndex = RequestedBook(*catalogue, document_.GetRequestedBook());
    Kv::Book* book = catalogue->GetBook(static_cast<std::size_t>(bookIndex));
    if (!book) return;
    // A catalog or a textbook may be empty still; a directory without sections is damaged, and
    // a book whose sections were all kept out by files it could not read tells the first. A
    // book file that cannot be read is told as a damaged one is, and the window goes on.
    const std::string& type = app_.GetBookTypeText();
    std::size_t sections = 0;
    try {
        sections = book->GetSectionCount();
    } catch (const v5r::FileFault& fault) {
        Tell(fault.what());
        return;
    }
    if (sections == 0) {
        if (!book->GetSectionFaults().empty() || (type != "catalog" && type != "textbook"))
            Tell(EmptyBookFailure(*book));
        return;
    }
    const auto sectionIndex =
        static_cast<std::int32_t>(book->FindSectionByName(document_.GetRequestedSection()));
    try {
        if (!OpenSectionOrAnother(nullptr, bookIndex, sectionIndex)) return;
    } catch (...) {
        Tell(FailureText(std::current_exception(), book));
        return;
    }
    Kv::KvStateItem& live = history_.Live();
    live.zoom = kFitPageZoom;
    if (GoToRequestedHeading()) return;
    SetPage(kBookCover);
}

// Shows the first hit of the heading the document asked for in the section's heading
// index; false when there is none.
bool KvView::GoToRequestedHeading() {
    Kv::PageLocation location;
    if (!FindHeading(document_.GetRequestedHeading(), location)) return false;
    if (!SetPage(location.GetPageIndex())) return false;
    ShowLocation(location);
    return true;
}

bool KvView::OpenSection(const std::shared_ptr<Kv::Archive>& held, std::int32_t bookIndex,
                         std::int32_t sectionIndex) {
    Kv::Archive* catalogue = held ? held.get() : document_.GetCatalogue();
    Kv::Book* book = catalogue ? catalogue->GetBook(static_cast<std::size_t>(bookIndex)) : nullptr;
    if (!book) return false;
    auto* section =
        dynamic_cast<Kv::Section*>(book->GetSection(static_cast<std::size_t>(sectionIndex)));
    if (!section) return false;
    std::shared_ptr<Kv::Document> document = ViewSectionReads::Open(*section);
    if (!document || document->GetPageCount() <= 0) return false;
    current_->SetPage(nullptr);
    const bool newBook = book != book_;
    book_ = book;
    section_ = section;
    sectionDocument_ = std::move(document);
    shownPage_ = -1;
    Kv::KvStateItem& live = history_.Live();
    live.SetCatalogue(held);
    // The state names the catalogue shown, so that the link wrapper and the page-view log
    // that read it find the document's catalogue too.
    live.catalogue = catalogue;
    live.SetBook(bookIndex, *book);
    live.sectionIndex = sectionIndex;
    live.displayKind = 1;
    if (tabs_) tabs_->CreateSectionShades(sectionIndex);
    if (newBook) SetUpBook();
    SetUpSection();
    // The records the book file lost and the sections whose files could not be read are told
    // once the open is done; the rest of the book shows.
    if (newBook && book->HasUnreadableRecords()) {
        const std::string text = BookFileFailure(*book);
        TellLater(text);
    }
    if (newBook) {
        for (const v5r::FileFault& fault : book->GetSectionFaults()) {
            const std::string text = fault.what();
            TellLater(text);
        }
    }
    return true;
}

// The same for the book the program starts on: when the section's file cannot be read,
// the book's first other section that opens is shown instead and the failure told once
// the open is done, so the book and its other sections stay reachable; throws the failure
// when none opens.
bool KvView::OpenSectionOrAnother(const std::shared_ptr<Kv::Archive>& held, std::int32_t bookIndex,
                                  std::int32_t sectionIndex) {
    std::exception_ptr failure;
    try {
        return OpenSection(held, bookIndex, sectionIndex);
    } catch (...) {
        failure = std::current_exception();
    }
    Kv::Archive* catalogue = held ? held.get() : document_.GetCatalogue();
    Kv::Book* book = catalogue->GetBook(static_cast<std::size_t>(bookIndex));
    const auto count = static_cast<std::int32_t>(book->GetSectionCount());
    for (std::int32_t other = 0; other < count; ++other) {
        if (other == sectionIndex || !OpensQuietly(held, bookIndex, other)) continue;
        const std::string text = FailureText(failure, book);
        TellLater(text);
        return true;
    }
    std::rethrow_exception(failure);
}

// OpenSection, false when it throws.
bool KvView::OpensQuietly(const std::shared_ptr<Kv::Archive>& held, std::int32_t bookIndex,
                          std::int32_t sectionIndex) {
    try {
        return OpenSection(held, bookIndex, sectionIndex);
    } catch (...) {
        // Another damaged section; the first failure is the one told.
        return false;
    }
}

// The button states, then the title view, after the view moved.
void KvView::UpdateButtons() {
    commands_.UpdateButtonStates();
    RefreshTitle();
}

void KvView::OnPreviousPage() {
    if (history_.Live().pageIndex < 0) return;
    const std::int32_t previous = PreviousPageIndex();
    if (previous < 0) return;
    TurnToPage(previous);
}

// A page turn inside the section, inside one view change; a page of an online section
// whose objects are not in yet, and with facing pages on the page beside it in its spread,
// is read on the loader's worker first.
void KvView::TurnToPage(std::int32_t page) {
    reads_->PageThen(page, [this, page] {
        history_.BeginChange();
        SetPage(page);
        history_.EndChange();
        UpdateButtons();
    });
}

// The page box shows the label of the page shown (nothing on a cover), whatever was typed.
void KvView::ShowPageLabel() {
    const std::int32_t shown = history_.Live().pageIndex;
    GetPageBox()->ChangeValue(
        wxString::FromUTF8(shownDocument_ ? TrimmedLabel(*shownDocument_, shown) : std::string()));
}

// The page the previous-page command turns to: the one before the shown page, or before
// the shown spread's left page.
std::int32_t KvView::PreviousPageIndex() const {
    // A spread may be shown from its right page: the page before it precedes its left page.
    Kv::Page* shown = current_ ? current_->GetPage() : nullptr;
    if (shown && shown->IsDoubleTruck()) return shown->GetPageIndex() - 1;
    return shownPage_ - 1;
}

// The page the next-page command turns to: the one after the shown page, or after the
// shown spread's right page.
std::int32_t KvView::NextPageIndex() const {
    // A spread may be shown from its right page: the next page follows the spread's right page.
    Kv::Page* shown = current_ ? current_->GetPage() : nullptr;
    if (shown && shown->IsDoubleTruck()) return shown->GetPageIndex() + 2;
    return shownPage_ + 1;
}

void KvView::OnNextPage() {
    if (history_.Live().pageIndex < 0 && sectionDocument_) {
        history_.BeginChange();
        SetPage(kOpeningPage);
        history_.EndChange();
        UpdateButtons();
        return;
    }
    const std::int32_t next = NextPageIndex();
    if (!sectionDocument_ || next >= sectionDocument_->GetPageCount()) return;
    TurnToPage(next);
}

// Turns to the page of the typed label ("Page 12" counts as "12"); a label the section
// does not have is reported and leaves the page.
void KvView::GoToTypedLabel(const std::string& typed) {
    if (!sectionDocument_) return;
    std::string text = AfterBlanks(typed);
    std::int32_t target = 0;
    if (!sectionDocument_->FindPageByLabel(text, target)) {
        std::string shown;
        if (shownPage_ >= 0) sectionDocument_->GetPageLabel(shownPage_, shown);
        std::erase(shown, ' ');
        const std::size_t hyphen = shown.find('-', 1);
        if (hyphen != std::string::npos && text.find('-', 1) == std::string::npos) {
            text = shown.substr(0, shown.find('-')) + "-" + text;
        }
        if (text.find("9999") != std::string::npos) {
            target = sectionDocument_->GetPageCount() - 1;
        } else if (!sectionDocument_->FindPageByLabel(text, target)) {
            // The toolkit's own message box, not the skinned one.
            wxMessageDialog(this, UiResources::LoadText(kNoSuchPage), wxS("Varolis"), wxOK)
                .ShowModal();
            return;
        }
    }
    if (target == shownPage_) return;
    TurnToPage(target);
}

void KvView::ChangeZoom(double zoom) {
    Kv::KvStateItem& live = history_.Live();
    if (live.zoom == zoom) return;
    history_.BeginChange();
    SetZoom(zoom);
    StoreZoomScale(app_.GetPreferences(), zoom);
    history_.EndChange();
    UpdateButtons();
}

void KvView::OnZoomIn() { ChangeZoom(std::min(current_->GetScale() * kZoomStep, kMaxScale)); }

void KvView::OnZoomOut() {
    const double scale = current_->GetScale() * kZoomOutStep;
    ChangeZoom(scale < current_->GetFitPageScale() ? kFitPageZoom : scale);
}

void KvView::OnBack() { StepHistory(-1); }

void KvView::OnForward() { StepHistory(1); }

// Back (-1) or forward (1) in the history; the place stepped to is read on the loader's
// worker first when it comes from the network.
void KvView::StepHistory(int direction) {
    if (IsReadingPlace()) return;
    const std::size_t from = history_.GetCurrentIndex();
    const std::size_t count = history_.GetCount();
    auto step = [this, direction, from, count] {
        // A zoom made while the entry was read has recorded a place of its own since: the
        // step no longer leads to the entry read, and the later action stands.
        if (history_.GetCurrentIndex() != from || history_.GetCount() != count) return;
        const auto show = [this](const Kv::KvStateItem& target, std::string& why) {
            return ShowState(target, why);
        };
        const std::string message =
            direction < 0 ? history_.StepBack(show) : history_.StepForward(show);
        if (!message.empty()) Tell(message);
        UpdateButtons();
    };
    const bool none = direction < 0 ? from == 0 : from + 1 >= history_.GetCount();
    if (none) return step();
    reads_->StateThen(history_.GetEntry(direction < 0 ? from - 1 : from + 1), std::move(step));
}

// A state whose place was a web page shows that page again; a picture cover is shown by its
// page already.
void KvView::ShowStateWebPage(const Kv::KvStateItem& target) {
    if (target.displayKind != kShowsWebPage || target.text.empty()) return;
    const Kv::KvStateItem& live = history_.Live();
    if (live.displayKind == kShowsWebPage && live.text == target.text) return;
    ShowHtmlPage(target.text);
}

// The page control scrolled to the state's place and its caret on the state's point.
void KvView::RestorePlaceOnPage(const Kv::KvStateItem& target) {
    Kv::KvStateItem& live = history_.Live();
    if (live.displayKind != kShowsPage || !current_->GetPage()) return;
    current_->ScrollTo(static_cast<std::int32_t>(target.scrollX),
                       static_cast<std::int32_t>(target.scrollY));
    current_->GetScrollPosition(live.scrollX, live.scrollY);
    // A place without a caret keeps the point 0, 0.
    if (target.pointX == 0 && target.pointY == 0) return;
    current_->SetCaretAt(target.pointX, target.pointY, false);
    live.pointX = target.pointX;
    live.pointY = target.pointY;
}

// The page control's scroll message: the live state takes its scroll position.
void KvView::OnPageScrolled(RegisteredMessageEvent&) {
    Kv::KvStateItem& live = history_.Live();
    current_->GetScrollPosition(live.scrollX, live.scrollY);
}

bool KvView::ShowState(const Kv::KvStateItem& target, std::string& message) {
    const Kv::KvStateItem::Target found = target.Resolve(document_.GetCatalogue());
    if (!found.Found()) {
        message = found.message;
        return false;
    }
    const Kv::KvStateItem before = history_.Live();
    const bool sameSection = found.section == section_;
    const bool sameBook = found.book == book_;
    try {
        if (!sameSection &&
            !OpenSection(target.GetHeldCatalogue(), target.bookIndex, target.sectionIndex)) {
            return false;
        }
        history_.Live().zoom = target.zoom;
        history_.Live().tabIndex = target.tabIndex;
        // The entry's page shows at the entry's zoom, even right after a cover.
        if (target.pageIndex >= 0) zoomReset_ = false;
        if (SetPage(target.pageIndex)) {
            RestorePlaceOnPage(target);
            if (!sameBook) SetUpBookTabs();
            if (tabs_ && target.tabIndex != tabs_->GetCurSel()) ShowTab(target.tabIndex);
            ShowStateWebPage(target);
            return true;
        }
    } catch (...) {
        message = FailureText(std::current_exception(), found.book);
    }
    RestoreShown(before);
    return false;
}
