// KvView: links of every kind and the page controls' and web control's messages. Web, mail and
// phone addresses go to the desktop through the platform's shell layer; files only when they
// lie inside the book's folder, are no program, and the user agreed; "app:" links move the
// view; an address of any other scheme is told as one the program does not open.
#include <strings.h>
#include <wx/utils.h>

#include <charconv>
#include <filesystem>
#include <optional>

#include "book/Archive.h"
#include "book/Book.h"
#include "book/BookFileLink.h"
#include "book/sections/LinkWrapper.h"
#include "book/sections/Section.h"
#include "book/sections/SectionPDF.h"
#include "pdf/content/page/PdfPlainPageReader.h"
#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfLink.h"
#include "platform/shell/OpenLink.h"
#include "support/core/Ascii.h"
#include "support/core/V5R_Exception.h"
#include "support/core/Version.h"
#include "ui/controls/RegisteredMessages.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/page/PageCtrl.h"
#include "ui/dialogs/KvAskTellDlg.h"
#include "ui/view/BookLoader.h"
#include "ui/view/KvView.h"

namespace {

constexpr int kMessageBox = 392;
constexpr int kNoConnection = 171;
constexpr int kBookNotFound = 485;
constexpr int kPublisherPhone = 279;
constexpr int kDefaultPhone = 260;
constexpr std::int32_t kHeadingRole = 2;

// The index of the catalogue's book whose code is the text, compared without regard to case.
std::optional<std::size_t> BookWithCode(Kv::Archive& catalogue, const std::string& code) {
    const std::string wanted = v5r::AsciiUpperCopy(code);
    for (std::size_t i = 0; i < catalogue.GetBookCount(); ++i) {
        if (v5r::AsciiUpperCopy(catalogue.GetBook(i)->GetCode()) == wanted) return i;
    }
    return std::nullopt;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    const std::size_t length = std::char_traits<char>::length(prefix);
    return text.size() >= length && strncasecmp(text.c_str(), prefix, length) == 0;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The scheme an address begins with ("tel" of "tel:212"), empty for a path. One letter before
// the colon is a drive letter of a path written on Windows ("C:\Books").
std::string SchemeOf(const std::string& link) {
    const std::size_t colon = link.find(':');
    if (colon == std::string::npos || colon < 2) return {};
    if (!v5r::IsAsciiUpper(link[0]) && !v5r::IsAsciiLower(link[0])) return {};
    for (std::size_t i = 1; i < colon; ++i) {
        const char c = link[i];
        if (!v5r::IsAsciiAlnum(c) && c != '+' && c != '-' && c != '.') return {};
    }
    return link.substr(0, colon);
}

// The first text that %s stands for in a message, put in its place.
std::string WithValue(std::string message, const std::string& value) {
    const std::size_t place = message.find("%s");
    if (place != std::string::npos) message.replace(place, 2, value);
    return message;
}

}  // namespace

bool KvView::OpenLink(const std::string& link, bool wrap) {
    if (StartsWithNoCase(link, "http:") || StartsWithNoCase(link, "https:")) {
        std::string target = link;
        Kv::Archive* catalogue = document_.GetCatalogue();
        if (wrap && catalogue && catalogue->IsUrlWrapping()) {
            target = Kv::LinkWrapper::Wrap(link, false, false);
        } else if (wrap) {
            target = Kv::LinkWrapper::EscapeBlanks(link);
        }
        return platform::shell::OpenOutsideLink(target);
    }
    if (StartsWithNoCase(link, "mailto:") || platform::shell::IsPhoneLink(link)) {
        return platform::shell::OpenOutsideLink(link);
    }
    if (StartsWithNoCase(link, "app:")) {
        GoToAppLink(link);
        return true;
    }
    if (const std::string scheme = SchemeOf(link); !scheme.empty()) {
        Tell("The program does not open links of the kind \"" + scheme + ":\":\n\n" + link);
        return false;
    }
    if (link.find('?') != std::string::npos) return OpenLocalLinkWithArgs(link);
    return OpenBookFile(link, std::string());
}

// The temporary page that set document.location from a script string built from the link is
// gone: the file part is checked like any file of the book and the browser gets the file's
// address with the query itself, never as script text.
bool KvView::OpenLocalLinkWithArgs(const std::string& link) {
    const std::size_t question = link.find('?');
    return OpenBookFile(link.substr(0, question),
                        question == std::string::npos ? std::string() : link.substr(question + 1));
}

// A file a link names: refusals are told; a file the user declined to open is left alone.
bool KvView::OpenBookFile(const std::string& file, const std::string& query) {
    if (!book_ || !section_) return false;
    std::string path = file;
    if (auto* pdf = dynamic_cast<Kv::SectionPDF*>(section_);
        pdf && !file.empty() && file[0] != '/') {
        path = pdf->ResolveRelativeLink(file);
    }
    std::string resolved;
    const Kv::BookFileLink::Verdict verdict =
        Kv::BookFileLink::Check(path, book_->GetFolder(), resolved);
    if (verdict != Kv::BookFileLink::Verdict::kOpen) {
        Tell(Kv::BookFileLink::Message(verdict));
        return false;
    }
    const bool agreed = askOpenFile_
                            ? askOpenFile_(resolved)
                            : KvAskTellDlg(kMessageBox, this).AskYesNo("Open " + resolved + "?") ==
                                  KvSkinDlg::IDYES;
    if (!agreed) return false;
    if (platform::shell::OpenLocalFile(resolved, query)) return true;
    Tell("The file could not be opened.");
    return false;
}

std::string KvView::ResolveLink(const std::string& link) const {
    const std::string upper = v5r::AsciiUpperCopy(link);
    if (upper.starts_with("WWW.")) return "http://" + link;
    if (!upper.starts_with("SECTION:")) return link;
    std::size_t start = 8;
    if (link.compare(start, 2, "//") == 0) start += 2;
    const std::size_t htm = upper.find(".HTM?", start);
    std::string name = link.substr(start);
    std::string query;
    if (htm != std::string::npos) {
        name = link.substr(start, htm + 4 - start);
        query = link.substr(htm + 4);
    }
    auto* pdf = dynamic_cast<Kv::SectionPDF*>(section_);
    const std::string folder = pdf ? FolderOf(pdf->GetPdfPath()) : std::string();
    return (std::filesystem::path(folder) / name).string() + query;
}

std::string KvView::GetLinkParam(const std::string& query, const std::string& key) {
    const std::size_t at = query.find(key + "=");
    if (at == std::string::npos) return {};
    const std::size_t start = at + key.size() + 1;
    std::size_t end = query.find('&', start);
    const std::size_t spaced = query.find(" & ", at);
    if (end != std::string::npos && spaced != std::string::npos && end == spaced + 1) {
        end = query.find('&', end + 1);
    }
    return query.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

KvView::AppBook KvView::GoToAppBook(const std::string& code) {
    Kv::Archive* catalogue = document_.GetCatalogue();
    if (!catalogue) return AppBook::kNotFound;
    const std::string sectionName = section_ ? section_->GetName() : "";
    if (const auto index = BookWithCode(*catalogue, code)) {
        OpenBookSectionOrUpgrade(nullptr, static_cast<std::int32_t>(*index), sectionName,
                                 kBookCover);
        return AppBook::kFound;
    }
    const std::shared_ptr<Kv::Archive> parent = catalogue->GetParentArchive();
    if (!parent) return AppBook::kNotFound;
    std::optional<std::size_t> index;
    try {
        index = BookWithCode(*parent, code);
    } catch (...) {
        return AppBook::kUnreachable;
    }
    if (!index) return AppBook::kNotFound;
    const v5r::Version version = app_.GetProgramVersion();
    if (parent->IsNewerAppRequired(version)) {
        app_.RunUpgrade(parent.get());
        return AppBook::kFound;
    }
    OpenBookSectionOrUpgrade(parent, static_cast<std::int32_t>(*index), sectionName, kBookCover);
    return AppBook::kFound;
}

void KvView::GoToAppLink(const std::string& text) {
    std::string pageLabel = GetLinkParam(text, "pageLabel");
    if (pageLabel.empty()) pageLabel = GetLinkParam(text, "page");
    std::int32_t target = 0;
    const bool shownSection =
        GetLinkParam(text, "book").empty() && GetLinkParam(text, "sectionName").empty();
    if (shownSection && !pageLabel.empty() && sectionDocument_ &&
        sectionDocument_->FindPageByLabel(pageLabel, target)) {
        return ReadPageThen(target, [this, text] { FollowAppLink(text); });
    }
    FollowAppLink(text);
}

// GoToAppLink's change, with the page of a link into the shown section read already or
// local.
void KvView::FollowAppLink(const std::string& text) {
    const std::string book = GetLinkParam(text, "book");
    const std::string sectionName = GetLinkParam(text, "sectionName");
    const std::string page = GetLinkParam(text, "page");
    std::string pageLabel = GetLinkParam(text, "pageLabel");
    const std::string heading = GetLinkParam(text, "heading");
    const std::string point = GetLinkParam(text, "point");
    if (book.empty() && sectionName.empty() && page.empty() && pageLabel.empty() &&
        heading.empty() && point.empty()) {
        return;
    }
    wxBusyCursor wait;
    const Kv::KvStateItem before = history_.GetCurrent();
    history_.BeginChange();
    const AppBook found = book.empty() ? AppBook::kFound : GoToAppBook(book);
    if (found == AppBook::kUnreachable) {
        Tell(UiResources::LoadString(kNoConnection));
        history_.EndChange();
        UpdateButtons();
        return;
    }
    if (found == AppBook::kNotFound) {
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
    const std::string label = TrimmedLabel(shownPage_);
    pageBox_->ChangeValue(wxString::FromUTF8(label));
    // The control turned the page itself: new notes go on the page it shows now.
    UpdateNoteTarget();
    history_.EndChange();
    UpdateButtons();
}

// The page control's link page reader: a go-to link of the shown section's online document
// has what finds its page's index (on the plain road) and then that page read on the
// loader's worker before turn runs.
void KvView::ReadLinkPageThen(PdfLink& link, std::function<void()> turn) {
    if (IsReadingPlace()) return;
    const std::shared_ptr<PdfDocument> document = OnlinePdf();
    PdfDirectObj* target = link.GetDestObject();
    const std::int32_t number =
        target && target->GetKind() == PdfDirectObj::kRef ? target->GetRefNum() : 0;
    if (!document || document->IsLinearRoad() || number <= 0 ||
        PdfPlainPageReader(*document).PageNumberLoaded(number))
        return ReadLinkTargetThen(link, std::move(turn));
    loader_->StartPageNumberRead(document, number,
                                 [this, copy = PdfLink(link), turn = std::move(turn)]() mutable {
                                     ReadLinkTargetThen(copy, std::move(turn));
                                 });
}

void KvView::ReadLinkTargetThen(PdfLink& link, std::function<void()> turn) {
    std::int32_t index = 0;
    v5r::Rect ignored;
    try {
        if (!link.GetDestPageIndex(index, ignored)) return turn();
    } catch (...) {
        // The page the link names cannot be read: nothing turns.
        return TellUnreadablePage(std::current_exception());
    }
    ReadPageThen(index, std::move(turn));
}

void KvView::OnPageGoToR(RegisteredMessageEvent& event) {
    if (!event.link || !book_ || !section_) return;
    auto& link = const_cast<PdfLink&>(*event.link);
    std::string path;
    try {
        if (!link.GetFileSpec().GetPath_Win(path)) return;
    } catch (const V5R_EXCEPTION& error) {
        Tell(error.what());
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
    ReadSectionThen(section, page, [this, section, zoom, kind, rect, page] {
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
    } catch (const V5R_EXCEPTION& error) {
        Tell(error.what());
        return;
    }
    if (platform::shell::IsOutsideLink(path)) {
        platform::shell::OpenOutsideLink(path);
        return;
    }
    OpenBookFile(path, std::string());
}

void KvView::OnPageSelection(RegisteredMessageEvent&) {
    Kv::KvStateItem& live = history_.Live();
    current_->GetScrollPosition(live.scrollX, live.scrollY);
    const v5r::Point caret = current_->GetSelectionPoint();
    live.pointX = caret.x;
    live.pointY = caret.y;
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
