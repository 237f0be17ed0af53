// KvView: "app:" links, which move the view, links into sections and headings, and the page
// controls' and web control's messages; links of every other kind open through ViewLinks.
#include <wx/utils.h>

#include <charconv>

#include "book/Archive.h"
#include "book/Book.h"
#include "book/sections/Section.h"
#include "book/sections/SectionPDF.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfLink.h"
#include "platform/shell/OpenLink.h"
#include "support/core/V5R_Exception.h"
#include "ui/controls/RegisteredMessages.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/page/PageCtrl.h"
#include "ui/view/KvView.h"
#include "ui/view/ViewFailureTexts.h"

namespace {

constexpr int kNoConnection = 171;
constexpr int kBookNotFound = 485;
constexpr int kPublisherPhone = 279;
constexpr int kDefaultPhone = 260;
constexpr std::int32_t kHeadingRole = 2;

// The first text that %s stands for in a message, put in its place.
std::string WithValue(std::string message, const std::string& value) {
    const std::size_t place = message.find("%s");
    if (place != std::string::npos) message.replace(place, 2, value);
    return message;
}

}  // namespace

bool KvView::OpenLink(const std::string& link, bool wrap) { return links_.Open(link, wrap); }

void KvView::GoToAppLink(const std::string& text) {
    std::string pageLabel = ViewLinks::GetLinkParam(text, "pageLabel");
    if (pageLabel.empty()) pageLabel = ViewLinks::GetLinkParam(text, "page");
    std::int32_t target = 0;
    const bool shownSection = ViewLinks::GetLinkParam(text, "book").empty() &&
                              ViewLinks::GetLinkParam(text, "sectionName").empty();
    if (shownSection && !pageLabel.empty() && sectionDocument_ &&
        sectionDocument_->FindPageByLabel(pageLabel, target)) {
        return reads_->PageThen(target, [this, text] { FollowAppLink(text); });
    }
    FollowAppLink(text);
}

// GoToAppLink's change, with the page of a link into the shown section read already or
// local.
void KvView::FollowAppLink(const std::string& text) {
    const std::string book = ViewLinks::GetLinkParam(text, "book");
    const std::string sectionName = ViewLinks::GetLinkParam(text, "sectionName");
    const std::string page = ViewLinks::GetLinkParam(text, "page");
    std::string pageLabel = ViewLinks::GetLinkParam(text, "pageLabel");
    const std::string heading = ViewLinks::GetLinkParam(text, "heading");
    const std::string point = ViewLinks::GetLinkParam(text, "point");
    if (book.empty() && sectionName.empty() && page.empty() && pageLabel.empty() &&
        heading.empty() && point.empty()) {
        return;
    }
    wxBusyCursor wait;
    const Kv::KvStateItem before = history_.GetCurrent();
    history_.BeginChange();
    const ViewLinks::AppBook found =
        book.empty() ? ViewLinks::AppBook::kFound : links_.GoToAppBook(book);
    if (found == ViewLinks::AppBook::kUnreachable) {
        Tell(UiResources::LoadString(kNoConnection));
        history_.EndChange();
        UpdateButtons();
        return;
    }
    if (found == ViewLinks::AppBook::kNotFound) {
        const std::string phone = UiResources::LoadString(kPublisherPhone);
        const bool none = phone.empty() || phone == "NONE";
        Tell(WithValue(UiResources::LoadString(kBookNotFound),
                       none ? UiResources::LoadString(kDefaultPhone) : phone));
    }
    if (!sectionName.empty() && book_) {
        const auto index = static_cast<std::int32_t>(book_->FindSectionByName(sectionName));
        bool opened = false;
        if (!OpenLinkedSection(before, index, opened)) return;
        if (opened) SetPage(kSectionCover);
    }
    if (pageLabel.empty()) pageLabel = page;
    std::int32_t target = 0;
    if (!pageLabel.empty() && sectionDocument_ &&
        sectionDocument_->FindPageByLabel(pageLabel, target)) {
        SetPage(target);
    }
    if (Kv::PageLocation location; FindHeading(heading, location)) ShowLocation(location);
    const std::size_t comma = point.find(',');
    if (comma != std::string::npos) {
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::from_chars(point.data(), point.data() + comma, x);
        std::from_chars(point.data() + comma + 1, point.data() + point.size(), y);
        current_->ScrollTo(x, y);
        current_->GetScrollPosition(history_.Live().scrollX, history_.Live().scrollY);
    }
    ShowAppLinkTab(before);
    history_.EndChange();
    UpdateButtons();
}

// The link's place shows in the Catalog tab, else the Textbook tab, else the View tab. The tab
// left keeps what it showed before the link.
void KvView::ShowAppLinkTab(const Kv::KvStateItem& before) {
    if (!tabs_) return;
    for (ViewTabs::Kind kind : {ViewTabs::kCatalog, ViewTabs::kTextBook, ViewTabs::kView}) {
        const int index = tabs_->IndexOf(kind);
        if (index < 0) continue;
        const int left = history_.Live().tabIndex;
        if (index == left) return;
        Kv::KvStateItem reached = history_.GetCurrent();
        reached.tabIndex = index;
        if (reached.displayKind == kShowsResultList) reached.displayKind = kShowsPage;
        tabStates_[kind] = reached;
        SelectTab(index);
        const ViewTabs::Kind leftKind = tabs_->KindAt(left);
        if (leftKind != ViewTabs::kKindCount && before.tabIndex == left)
            tabStates_[leftKind] = before;
        return;
    }
}

// The first hit of the heading in the section's heading index into location; false when the
// section has no such index or the heading no hit. An index that cannot be read is told
// naming its file.
bool KvView::FindHeading(const std::string& heading, Kv::PageLocation& location) {
    Kv::Index* headings =
        section_ && !heading.empty() ? section_->FindIndexByRole(kHeadingRole) : nullptr;
    if (!headings) return false;
    try {
        const std::vector<Kv::IndexHit> hits = headings->Search(heading, nullptr, nullptr);
        if (hits.empty()) return false;
        location = headings->GetHitTarget(hits.front());
        return true;
    } catch (...) {
        Tell(FailureText(std::current_exception(), book_));
        return false;
    }
}

// A section a link leads to whose file cannot be read is told as the section list tells it,
// and the view stays where it was: false, and the history change is ended. Otherwise opened
// tells whether the section opened.
bool KvView::OpenLinkedSection(const Kv::KvStateItem& before, std::int32_t index, bool& opened) {
    const Kv::KvStateItem& live = history_.Live();
    std::string message;
    try {
        opened = OpenSection(live.GetHeldCatalogue(), live.bookIndex, index);
        if (opened) shownSection_ = nullptr;
        return true;
    } catch (...) {
        message = FailureText(std::current_exception(), book_);
    }
    RestoreShown(before);
    history_.EndChange();
    UpdateButtons();
    Tell(message);
    return false;
}

void KvView::OnPageGoTo(RegisteredMessageEvent&) {
    history_.BeginChange();
    Kv::KvStateItem& live = history_.Live();
    live.zoom = current_->GetZoom();
    if (Kv::Page* page = current_->GetPage()) live.pageIndex = page->GetPageIndex();
    shownPage_ = live.pageIndex;
    current_->GetScrollPosition(live.scrollX, live.scrollY);
    const v5r::Point caret =
        current_->HasSelection() ? current_->GetSelectionPoint() : v5r::Point{0, 0};
    live.pointX = caret.x;
    live.pointY = caret.y;
    const std::string label = TrimmedLabel(*shownDocument_, shownPage_);
    GetPageBox()->ChangeValue(wxString::FromUTF8(label));
    // The control turned the page itself: new notes go on the page it shows now.
    UpdateNoteTarget();
    history_.EndChange();
    UpdateButtons();
}

void KvView::OnPageGoToR(RegisteredMessageEvent& event) {
    if (!event.link || !book_ || !section_) return;
    auto& link = const_cast<PdfLink&>(*event.link);
    std::string path;
    try {
        if (!link.GetFileSpec().GetPath_Win(path)) return;
    } catch (const V5R_EXCEPTION&) {
        sectionReads_.TellUnreadablePage(std::current_exception());
        return;
    }
    bool found = false;
    const std::size_t index = book_->FindSectionFor(path, *section_, found);
    if (!found) {
        Tell("Invalid destination: " + path);
        return;
    }
    const auto section = static_cast<std::int32_t>(index);
    const double zoom = link.GetDestZoom();
    const std::int32_t kind = link.GetDestKind();
    const v5r::Rect rect = link.GetDestRect();
    const std::int32_t page = link.GetDestPageNumber();
    // The link is gone once an online section is read, so only its destination is kept.
    reads_->SectionThen(section, page, [this, section, zoom, kind, rect, page] {
        ShowLinkedSection(section, zoom, kind, rect, page);
    });
}

// A link's destination in another section of the book, that section's document read
// already or local.
void KvView::ShowLinkedSection(std::int32_t section, double zoom, std::int32_t kind,
                               const v5r::Rect& rect, std::int32_t page) {
    const Kv::KvStateItem before = history_.GetCurrent();
    history_.BeginChange();
    bool opened = false;
    if (!OpenLinkedSection(before, section, opened)) return;
    if (opened) {
        SetPage(page);
        current_->SetCaretAt(rect.x + 6, rect.y - 6, true);
        if (kind == PdfLink::kXYZ || kind == PdfLink::kFitR) {
            if (zoom != 0) current_->SetZoom(zoom);
            if (current_->HasSelection()) current_->CentreCaretWord();
        } else if (kind == PdfLink::kFitH || kind == PdfLink::kFitBH) {
            current_->SetZoom(kFitWidthZoom);
        } else {
            current_->SetZoom(kFitPageZoom);
        }
        Kv::KvStateItem& live = history_.Live();
        live.zoom = current_->GetZoom();
        current_->GetScrollPosition(live.scrollX, live.scrollY);
    }
    history_.EndChange();
    UpdateButtons();
}

// A launched path that is a web or mail address goes to the desktop as one; any other path is
// a file of the section, opened only under the rules for a book's files.
void KvView::OnPageLaunch(RegisteredMessageEvent& event) {
    if (!event.link) return;
    std::string path;
    try {
        if (!const_cast<PdfLink&>(*event.link).GetFileSpec().GetPath_Win(path)) return;
    } catch (const V5R_EXCEPTION&) {
        sectionReads_.TellUnreadablePage(std::current_exception());
        return;
    }
    if (platform::shell::IsOutsideLink(path)) {
        platform::shell::OpenOutsideLink(path);
        return;
    }
    links_.OpenBookFile(path, std::string());
}

// A word clicked: the live state takes the caret, and the title view, when it is on, shows the
// word and the banners of its heading, read from the section's file.
void KvView::OnPageSelection(RegisteredMessageEvent&) {
    Kv::KvStateItem& live = history_.Live();
    current_->GetScrollPosition(live.scrollX, live.scrollY);
    const v5r::Point caret = current_->GetSelectionPoint();
    live.pointX = caret.x;
    live.pointY = caret.y;
    if (settings_.magnifierOn && !sectionReads_.ReadsShownSection()) return;
    RefreshTitle();
}

void KvView::OnPageUrl(RegisteredMessageEvent& event) { OpenLink(event.text, true); }

void KvView::OnHtmlUrl(RegisteredMessageEvent& event) {
    if (event.controlId != kWebControl) return;
    history_.BeginChange();
    history_.Live().text = event.text;
    history_.EndChange();
}

void KvView::OnHtmlApp(RegisteredMessageEvent& event) { GoToAppLink(event.text); }
