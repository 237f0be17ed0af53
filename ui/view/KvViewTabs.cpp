// KvView: the tab strip, the saved state of each tab, tab switching, and section and book
// switching.
#include <wx/textctrl.h>

#include <algorithm>
#include <filesystem>

#include "book/Archive.h"
#include "book/Book.h"
#include "book/sections/BookImages.h"
#include "book/sections/Section.h"
#include "support/core/Ascii.h"
#include "support/core/Paths.h"
#include "support/core/V5R_Exception.h"
#include "support/core/Version.h"
#include "support/online/V5R_HttpProtocol.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/page/KvViewCtrl.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/controls/skin/BannerWnd.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/controls/skin/StaticBoxCtrl.h"
#include "ui/view/BookLoader.h"
#include "ui/view/KvView.h"
#include "ui/view/ListFillLock.h"
#include "ui/view/ViewFailureTexts.h"

namespace {

constexpr int kBackground = 178;
constexpr int kLightFrame = 177;
constexpr int kDarkFrame = 180;
constexpr int kTearPagesSwitch = 271;
constexpr int kDirectoriesSwitch = 254;
constexpr int kSingleTabLook = 294;
// The height a single tab without its look gives up.
constexpr int kTabRowHeight = 30;
constexpr int kPageFrame = 1025;
constexpr const char* kNoSuchSection = "The section cannot be shown: it has no pages.";
const wxSize kTabItem(80, 24);

bool HasDatabase(Kv::Book& book) {
    const std::shared_ptr<Kv::BookImages> images = book.GetImages();
    return images && !images->databases.empty();
}

bool WantsDirectories(Kv::Archive& catalogue, const std::string& programFolder) {
    const std::string choice = v5r::AsciiUpperCopy(UiResources::LoadString(kDirectoriesSwitch));
    if (choice == "NO") return false;
    if (choice == "YES") return true;
    if (catalogue.GetParentArchive() || catalogue.GetBookCount() > 1) return true;
    std::error_code error;
    return std::filesystem::is_regular_file(
        std::filesystem::path(programFolder) / "xtr" / "mapus.htm", error);
}

}  // namespace

Kv::Archive* KvView::GetCurrentCatalogue() const {
    Kv::Archive* held = history_.GetCurrent().catalogue;
    return held ? held : document_.GetCatalogue();
}

void KvView::CreateTabs() {
    tabs_ = ViewTabs::Make(*this, kTabStrip);
    if (!tabs_) return;
    tabs_->SetBkColor(UiResources::LoadColor(kBackground));
    tabs_->SetItemSize(kTabItem);
    tabs_->SetSelectionHandlers([this] { OnTabChanging(); }, [this] { OnTabChanged(); });
    const wxColour light = UiResources::LoadColor(kLightFrame);
    const wxColour dark = UiResources::LoadColor(kDarkFrame);
    if (v5r::AsciiUpperCopy(UiResources::LoadString(kTearPagesSwitch)) != "OFF") {
        tabs_->AddTab(ViewTabs::kTearPages, light, dark);
    }
    Kv::Archive* catalogue = document_.GetCatalogue();
    if (catalogue && WantsDirectories(*catalogue, app_.GetProgramFolder())) {
        tabs_->AddTab(ViewTabs::kDirectories, light, dark);
    }
    if (book_) AddTabsForBook(*book_);
    if (tabs_->GetCount() == 1) {
        const bool keepLook = v5r::AsciiUpperCopy(UiResources::LoadString(kSingleTabLook)) == "YES";
        tabs_->DisableStrip(!keepLook);
    }
    tabStates_.Reset(history_.GetCurrent(), *tabs_, app_.GetProgramFolder());
    ChooseStartTab();
}

void KvView::AddTabsForBook(Kv::Book& book) {
    const wxColour light = UiResources::LoadColor(kLightFrame);
    const wxColour dark = UiResources::LoadColor(kDarkFrame);
    std::string type = app_.GetBookTypeText();
    v5r::ToAsciiLower(type);
    if (book.GetSectionCount() > 0) {
        if (type == "catalog") {
            tabs_->AddTab(ViewTabs::kCatalog, light, dark);
        } else if (type == "textbook") {
            tabs_->AddTab(ViewTabs::kTextBook, light, dark);
        } else {
            tabs_->AddTab(ViewTabs::kView, light, dark);
        }
    }
    if (HasDatabase(book)) tabs_->AddTab(ViewTabs::kReverseSearch, light, dark);
}

void KvView::ChooseStartTab() {
    for (ViewTabs::Kind kind :
         {ViewTabs::kView, ViewTabs::kCatalog, ViewTabs::kTextBook, ViewTabs::kReverseSearch,
          ViewTabs::kTearPages, ViewTabs::kDirectories}) {
        const int index = tabs_->IndexOf(kind);
        if (index < 0) continue;
        history_.Live().tabIndex = index;
        tabs_->Select(index);
        ShowTab(index);
        return;
    }
}

void KvView::SaveTabState() {
    if (!tabs_) return;
    const ViewTabs::Kind kind = tabs_->KindAt(history_.GetCurrent().tabIndex);
    if (kind == ViewTabs::kKindCount) return;
    tabStates_[kind] = history_.GetCurrent();
}

void KvView::OnTabChanging() {
    SaveTabState();
    history_.BeginChange();
    ++tabChangeDepth_;
}

void KvView::OnTabChanged() {
    const int index = tabs_->GetCurSel();
    Kv::KvStateItem target = history_.GetCurrent();
    const ViewTabs::Kind kind = tabs_->KindAt(index);
    if (kind != ViewTabs::kKindCount) tabStates_.TakePlace(kind, target);
    target.tabIndex = index;
    std::string message;
    if (!ShowState(target, message) && !message.empty()) Tell(message);
    history_.Live().tabIndex = index;
    ShowTab(index);
    if (tabChangeDepth_ > 0) {
        --tabChangeDepth_;
        history_.EndChange();
    }
    UpdateButtons();
}

// Inside one view change: selects the tab, shows its page and its saved state.
void KvView::SelectTab(int index) {
    if (!tabs_ || index < 0 || index >= tabs_->GetCount()) return;
    history_.BeginChange();
    SaveTabState();
    tabs_->Select(index);
    ++tabChangeDepth_;
    OnTabChanged();
    history_.EndChange();
}

// The tab after the selected one, or the first after the last (Ctrl+Tab).
void KvView::SelectNextTab() {
    if (!tabs_ || tabs_->GetCount() == 0) return;
    const int current = tabs_->GetCurSel();
    const int next = (current + 1) % tabs_->GetCount();
    if (next != current) SelectTab(next);
}

void KvView::ShowTab(int index) {
    history_.Live().tabIndex = index;
    if (tabs_ && tabs_->GetCurSel() != index) tabs_->Select(index);
    auto* frame = dynamic_cast<MFC_Controls::StaticBoxCtrl*>(FindWindow(kPageFrame));
    if (frame && tabs_) {
        const wxColour colour = tabs_->GetPageColour(index);
        frame->SetColors(colour, colour);
        frame->Refresh();
    }
    UpdateControlStates();
    if (tabs_) ShowListingsForTab(tabs_->KindAt(index));
    bannerRotation_->ShowForTab();
    ShowLogoForTab();
    const wxSize size = GetClientSize();
    Layout(size.GetWidth(), size.GetHeight());
}

void KvView::LayoutTabStrip(const wxRect& pageFrame) {
    if (!tabs_) return;
    const wxWindow* strip = FindWindow(kBannerStrip);
    const int bottom =
        strip && banners_->IsShown() ? strip->GetPosition().y : GetClientSize().GetHeight();
    // Without the logo the strip takes its place at the top; a single tab without the
    // single-tab look gives up its tab row's height.
    int top = toolbar_->IsLogoAllowed() ? pageFrame.GetTop() + 3 : 0;
    const bool single = tabs_->GetCount() == 1 &&
                        v5r::AsciiUpperCopy(UiResources::LoadString(kSingleTabLook)) != "YES";
    if (single) top = std::max(top - kTabRowHeight, 0);
    wxWindow& tabStrip = tabs_->GetStrip();
    tabStrip.SetSize(0, top, pageFrame.GetLeft() + 8, std::max(bottom - top, 0));
    // A folded strip is hidden, and with it its tab page, a window of the view that stands over
    // it: left shown, the page would stay painted where it stood and take the page's clicks.
    tabStrip.Show(!tabsPaneHidden_);
}

// Shows the state again that was on screen before a failed change.
void KvView::RestoreShown(const Kv::KvStateItem& before) {
    try {
        const Kv::KvStateItem::Target found = before.Resolve(document_.GetCatalogue());
        if (found.Found() && found.section != section_) {
            OpenSection(before.GetHeldCatalogue(), before.bookIndex, before.sectionIndex);
        }
    } catch (...) {
        // What was shown opened a moment ago; should it fail now the view keeps its page.
    }
    history_.Live() = before;
    SetPage(before.pageIndex);
}

bool KvView::IsReadingPlace() const { return reads_ && reads_->IsBusy(); }

// Shows the section of the live book at the page (negative: its first page); a section
// that cannot be shown is reported and the view stays where it was. A section of an
// online catalogue is read on a worker first and shown once it is in.
void KvView::GoToSection(std::int32_t section, std::int32_t page) {
    if (!book_ || book_->GetSectionCount() == 0 || IsReadingPlace()) return;
    if (section == history_.GetCurrent().sectionIndex && section_) {
        return reads_->PageThen(page, [this, page] { SetPage(page); });
    }
    reads_->SectionThen(section, page, [this, section, page] { EnterSection(section, page); });
}

// GoToSection's change, with the section's document read already or local.
void KvView::EnterSection(std::int32_t section, std::int32_t page) {
    if (!book_ || book_->GetSectionCount() == 0) return;
    const Kv::KvStateItem before = history_.GetCurrent();
    history_.BeginChange();
    std::string message;
    // A page that cannot be read was told by SetPage; the view goes back to what it showed.
    bool shown = false;
    try {
        if (OpenSection(before.GetHeldCatalogue(), before.bookIndex, section)) {
            history_.Live().zoom = before.zoom;
            shown = SetPage(page);
        } else {
            message = kNoSuchSection;
        }
    } catch (...) {
        message = FailureText(std::current_exception(), book_);
    }
    if (!shown) RestoreShown(before);
    history_.EndChange();
    UpdateButtons();
    if (!message.empty()) Tell(message);
}

// Shows the page of the section of that name in the book of the catalogue (null: the
// document's), switching the book when it is another; a place that cannot be shown is
// reported and the view stays where it was. False then. Another book or section of an
// online catalogue is read on a worker first: true then means it shows once it is in.
bool KvView::OpenBookSection(std::shared_ptr<Kv::Archive> catalogue, std::int32_t book,
                             const std::string& sectionName, std::int32_t page) {
    return OpenPlace(std::move(catalogue), book, sectionName, page, false);
}

// As OpenBookSection, but a book that asks for a newer program runs the upgrade instead of
// showing (false then). The book's file is read for the check on the loader's worker when
// the catalogue is online, so the answer then comes once it is in.
bool KvView::OpenBookSectionOrUpgrade(std::shared_ptr<Kv::Archive> catalogue, std::int32_t book,
                                      const std::string& sectionName, std::int32_t page) {
    return OpenPlace(std::move(catalogue), book, sectionName, page, true);
}

// OpenBookSection's change to another book; with upgradeCheck, a book that asks for a newer
// program runs the upgrade instead.
bool KvView::OpenPlace(std::shared_ptr<Kv::Archive> catalogue, std::int32_t book,
                       const std::string& sectionName, std::int32_t page, bool upgradeCheck) {
    SaveTabState();
    Kv::Archive* target = catalogue ? catalogue.get() : document_.GetCatalogue();
    if (!target) return false;
    const Kv::KvStateItem live = history_.GetCurrent();
    const bool sameBook = target == GetCurrentCatalogue() && book == live.bookIndex && book_;
    if (IsReadingPlace() || (!sameBook && ListFillLock::IsHeld())) return false;
    if (!sameBook) return OpenOtherBook(catalogue, *target, book, sectionName, page, upgradeCheck);
    if (upgradeCheck && UpgradeIfTooOld(*target, book)) return false;
    const auto section = static_cast<std::int32_t>(book_->FindSectionByName(sectionName));
    const auto enter = [this, section, page] {
        EnterSection(section, page);
        if (tabs_ && tabs_->KindAt(tabs_->GetCurSel()) != ViewTabs::kTearPages) ChooseStartTab();
        return history_.GetCurrent().sectionIndex == section;
    };
    if (section == live.sectionIndex && section_) {
        reads_->PageThen(page, [this, page] {
            SetPage(page);
            if (tabs_ && tabs_->KindAt(tabs_->GetCurSel()) != ViewTabs::kTearPages)
                ChooseStartTab();
        });
        return true;
    }
    if (!ViewOnlineReads::ReadsInBackground(target)) return enter();
    return reads_->GetLoader().Start(
        {live.GetHeldCatalogue(), target, book, {}, section, page, {}, live.facingPages == 1},
        enter);
}

bool KvView::OpenOtherBook(const std::shared_ptr<Kv::Archive>& held, Kv::Archive& target,
                           std::int32_t book, const std::string& sectionName, std::int32_t page,
                           bool upgradeCheck) {
    v5r::SetProgressCallback(
        ViewOnlineReads::ReadsInBackground(&target) ? &ViewDownloadProgress::Callback : nullptr);
    if (!ViewOnlineReads::ReadsInBackground(&target)) {
        if (upgradeCheck && UpgradeIfTooOld(target, book)) return false;
        return SwitchBook(held, book, sectionName, page);
    }
    // The worker downloads into the cache folders of the book it reads.
    if (book >= 0 && static_cast<std::size_t>(book) < target.GetBookCount())
        app_.SelectCacheFolders(target.GetBook(static_cast<std::size_t>(book))->GetCode());
    std::optional<v5r::Version> version;
    if (upgradeCheck) version = app_.GetProgramVersion();
    // The worker reads the book's file before anything else, so the check in the
    // continuation finds it read.
    return reads_->GetLoader().Start(
        {held, &target, book, sectionName, 0, page, version, false},
        [this, held, catalogue = &target, book, sectionName, page, upgradeCheck] {
            if (upgradeCheck && UpgradeIfTooOld(*catalogue, book)) return;
            SwitchBook(held, book, sectionName, page);
        });
}

// Whether the catalogue's book asks for a newer program than this one (runs the upgrade
// then); a book file that cannot be read answers false, and showing it tells why.
bool KvView::UpgradeIfTooOld(Kv::Archive& catalogue, std::int32_t book) {
    if (book < 0 || static_cast<std::size_t>(book) >= catalogue.GetBookCount()) return false;
    Kv::Book* chosen = catalogue.GetBook(static_cast<std::size_t>(book));
    try {
        if (!chosen || !chosen->IsNewerAppRequired(app_.GetProgramVersion())) return false;
    } catch (const V5R_EXCEPTION&) {
        return false;
    }
    app_.RunUpgrade(&catalogue);
    return true;
}

bool KvView::SwitchBook(const std::shared_ptr<Kv::Archive>& held, std::int32_t book,
                        const std::string& sectionName, std::int32_t page) {
    const Kv::KvStateItem before = history_.GetCurrent();
    Kv::Archive* catalogue = held ? held.get() : document_.GetCatalogue();
    history_.BeginChange();
    std::string message;
    // A page that cannot be read was told by SetPage; the view goes back to what it showed.
    bool shown = false;
    Kv::Book* next = nullptr;
    try {
        next = catalogue->GetBook(static_cast<std::size_t>(book));
        if (!next) throw std::string("The book is no longer in the catalogue.");
        app_.SelectCacheFolders(next->GetCode());
        const auto section = static_cast<std::int32_t>(next->FindSectionByName(sectionName));
        if (OpenSection(held, book, section)) {
            history_.Live().zoom = kFitPageZoom;
            shown = SetPage(page);
        } else {
            message = next->GetSectionCount() == 0 && !next->GetSectionFaults().empty()
                          ? EmptyBookFailure(*next)
                          : kNoSuchSection;
        }
    } catch (...) {
        message = FailureText(std::current_exception(), next);
    }
    if (!shown) {
        RestoreShown(before);
        history_.EndChange();
        UpdateButtons();
        if (!message.empty()) Tell(message);
        return false;
    }
    SetUpBookTabs();
    history_.EndChange();
    UpdateButtons();
    return true;
}

// The tabs that depend on the book, the section list and the panes after a book switch.
void KvView::SetUpBookTabs() {
    if (!tabs_) return;
    const bool onTearPages = tabs_->KindAt(tabs_->GetCurSel()) == ViewTabs::kTearPages;
    tabs_->RemoveTab(ViewTabs::kReverseSearch);
    std::string type = app_.GetBookTypeText();
    v5r::ToAsciiLower(type);
    if (type != "catalog" && type != "textbook" && book_->GetSectionCount() == 0) {
        tabs_->RemoveTab(ViewTabs::kView);
    }
    AddTabsForBook(*book_);
    tabStates_.Renumber(*tabs_);
    tabs_->UpdateSectionCombo();
    tabs_->CreateSectionShades(history_.GetCurrent().sectionIndex);
    if (onTearPages) {
        ShowTab(tabs_->IndexOf(ViewTabs::kTearPages));
    } else {
        ChooseStartTab();
    }
}
