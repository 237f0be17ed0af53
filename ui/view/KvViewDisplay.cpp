// KvView: what the page area shows. Covers, the page of the live state in the page control of
// its kind (PDF or page description), the web control, facing pages, the optimal zoom and the
// page-view log.
#include <wx/textctrl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "book/Book.h"
#include "book/Preferences_for_windows.h"
#include "book/sections/BookImages.h"
#include "book/sections/PageViewLog.h"
#include "book/sections/PdfDocumentProxy.h"
#include "book/sections/Section.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfLink.h"
#include "platform/inet/Inet.h"
#include "support/core/FileFault.h"
#include "ui/controls/HtmlCtrl.h"
#include "ui/controls/RegisteredMessages.h"
#include "ui/controls/WebModule.h"
#include "ui/controls/lists/ReverseListCtrl.h"
#include "ui/controls/page/KvfCtrl.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/view/BookLoader.h"
#include "ui/view/KvView.h"
#include "ui/view/ProductionModes.h"
#include "ui/view/ZoomPreference.h"

namespace {

constexpr double kPageDescriptionOptimalZoom = 1.15;
constexpr double kDesignPageWidth = 760;
constexpr float kDefaultDesignRatio = 2.0F;

}  // namespace

void KvView::CreateDisplayChildren() {
    kvf_ = new MFC_Controls::KvfCtrl(this, kKvfControl);
    kvf_->WhenPagePainted([this] { OnContentPainted(); });
    kvf_->Hide();
    kvf_->SetTeller([this](const std::string& text) { Tell(text); });
    current_ = pdf_;
    Bind(PAGECTRL_MESSAGE_SCROLL_V5R, &KvView::OnPageScrolled, this);
    Bind(PAGECTRL_MESSAGE_GOTO_V5R, &KvView::OnPageGoTo, this);
    Bind(PAGECTRL_MESSAGE_GOTOR_V5R, &KvView::OnPageGoToR, this);
    Bind(PAGECTRL_MESSAGE_LAUNCH_V5R, &KvView::OnPageLaunch, this);
    Bind(PAGECTRL_MESSAGE_SELECTION_V5R, &KvView::OnPageSelection, this);
    Bind(PAGECTRL_MESSAGE_URL_V5R, &KvView::OnPageUrl, this);
    Bind(HTMLCTRL_MESSAGE_URL_JX, &KvView::OnHtmlUrl, this);
    Bind(HTMLCTRL_MESSAGE_APP_JX, &KvView::OnHtmlApp, this);
}

void KvView::PlaceDisplayControls(const wxRect& area) {
    kvf_->SetSize(area);
    if (web_) web_->SetSize(area);
    if (listings_) listings_->Place(area);
}

void KvView::UsePageControl(MFC_Controls::PageCtrl* control) {
    if (control == current_) return;
    control->SetSize(current_->GetRect());
    control->SetZoom(current_->GetZoom());
    control->Show();
    current_->Hide();
    current_ = control;
}

void KvView::ShowPageArea(std::int32_t kind) {
    history_.Live().displayKind = kind;
    const bool page = kind == kShowsPage;
    if (web_) web_->Show(!page);
    current_->Show(page);
}

// Shows a page of the current section (-1 its opening page); false when it has none, or
// when the page cannot be read (see ViewSectionReads). A cover that cannot be read gives way to the
// opening page (see ViewCover).
bool KvView::SetPage(std::int32_t page) {
    if (!sectionDocument_ || page < kBookCover || page >= sectionDocument_->GetPageCount()) {
        return false;
    }
    Kv::KvStateItem& live = history_.Live();
    if (page != live.pageIndex || shownSection_ != section_) {
        page = cover_.Read(*book_, *section_, page);
        if (!sectionReads_.ReadsPage(page)) return false;
        const std::int32_t before = live.pageIndex;
        live.pageIndex = page;
        if (!ShowCurrentPage()) {
            live.pageIndex = before;
            return false;
        }
    } else if (shownDocument_) {
        SetZoom(live.zoom);
    }
    if (shownDocument_) {
        ShowPageArea(kShowsPage);
    } else if (web_) {
        ShowPageArea(kShowsWebPage);
    }
    UpdateButtons();
    return true;
}

bool KvView::ShowCurrentPage() {
    // Links placed in continuous URL mode get their address before the page goes.
    if (app_.Production().IsContinuousUrlMode() && pdf_->HasPendingLinks())
        pdf_->AddLinkAnnotation();
    Kv::KvStateItem& live = history_.Live();
    live.pointX = live.pointY = live.scrollX = live.scrollY = 0;
    current_->SetPage(nullptr);
    shownDocument_ = sectionDocument_;
    shownSection_ = section_;
    Kv::Page* shown = nullptr;
    if (live.pageIndex < kOpeningPage) {
        if (!TakeCover(live.pageIndex)) return true;
        if (live.pageIndex < kOpeningPage) shown = shownDocument_->GetPage(0);
    }
    UsePageControl(shownDocument_->IsPageDescription() ? static_cast<MFC_Controls::PageCtrl*>(kvf_)
                                                       : pdf_);
    if (live.pageIndex == kOpeningPage) {
        if (FollowOpenAction()) return true;
        live.pageIndex = 0;
    }
    if (live.pageIndex >= 0) {
        shown = shownDocument_->GetPage(live.pageIndex);
        if (!shown) return false;
        shownPage_ = live.pageIndex;
        pageViews_.Report(live.pageIndex, 0, std::string(), std::string(), 0);
    } else {
        shownPage_ = 0;
    }
    const std::string label = TrimmedLabel(*shownDocument_, live.pageIndex);
    current_->SetLabel(wxString::FromUTF8(label));
    GetPageBox()->ChangeValue(wxString::FromUTF8(label));
    UpdateNoteTarget();
    current_->SetPage(shown);
    ApplyPageZoom(live.pageIndex);
    current_->RequestFocus();
    current_->Refresh(false);
    ShowPageArea(kShowsPage);
    production_.EndLogging(live.pageIndex);
    return true;
}

// A document that asks to open at one of its pages opens there: the page control follows the
// action and reports the page through OnPageGoTo. Other actions (addresses, other files,
// programs) are not performed when a document merely opens.
bool KvView::FollowOpenAction() {
    if (current_ != pdf_) return false;
    PdfLink* action = shownDocument_->GetOpenAction();
    try {
        if (!action || action->GetActionType() != PdfLink::kGoTo) return false;
        current_->FollowLink(*action);
    } catch (const V5R_EXCEPTION&) {
        return false;
    }
    if (!current_->GetPage()) return false;
    zoomReset_ = false;
    current_->SetLabel(wxString::FromUTF8(TrimmedLabel(*shownDocument_, shownPage_)));
    current_->RequestFocus();
    current_->Refresh(false);
    ShowPageArea(kShowsPage);
    production_.EndLogging(history_.Live().pageIndex);
    return true;
}

// Shows the cover for the page asked, moving the page on as ViewCover::For does: a PDF cover
// becomes the document shown (true), a picture shows in the web control (false). SetPage read
// either, or gave way to the opening page.
bool KvView::TakeCover(std::int32_t& page) {
    const std::shared_ptr<Kv::Image> cover = ViewCover::For(*book_, *section_, page);
    if (!cover) return true;
    if (cover->GetKind() == Kv::Image::kPdfCover) {
        shownDocument_ = cover_.TakeDocument();
        return true;
    }
    shownDocument_.reset();
    shownPage_ = -1;
    GetPageBox()->ChangeValue(wxString());
    ShowHtmlPage(cover_.TakePage());
    ShowPageArea(kShowsWebPage);
    commands_.SetCoverInWebControl(true);
    return false;
}

std::string KvView::TrimmedLabel(Kv::Document& document, std::int32_t page) const {
    std::string label;
    if (page < 0) return label;
    if (!document.GetPageLabel(page, label)) label = std::to_string(page + 1);
    if (label.find(' ') == std::string::npos || !section_->IsStripPageLabel()) return label;
    const std::size_t dash = label.find('-');
    return dash == std::string::npos ? label : label.substr(dash + 1);
}

void KvView::ApplyPageZoom(std::int32_t page) {
    Kv::KvStateItem& live = history_.Live();
    if (page < 0) {
        zoomReset_ = true;
        SetZoom(section_->GetZoomKind() != 0 ? kFitPageZoom : kOptimalZoom);
        return;
    }
    if (!zoomReset_) return SetZoom(live.zoom);
    zoomReset_ = false;
    SetFacingPages(false);
    if (app_.GetBookTypeText() == "directory") return SetZoom(PreferredZoom(app_.GetPreferences()));
    if (section_->GetZoomKind() == 0) return SetZoom(kOptimalZoom);
    const double zoom = GetSectionDefaultZoom();
    if (zoom != -3) return SetZoom(zoom);
    SetFacingPages(true);
    SetZoom(kFitWidthZoom);
}

void KvView::SetZoom(double zoom) {
    Kv::KvStateItem& live = history_.Live();
    double given = zoom;
    if (zoom == kOptimalZoom) {
        given = kFitPageZoom;
        if (live.pageIndex >= 0) {
            given = GetSectionDefaultZoom();
            Kv::Page* page = current_->GetPage();
            if (page && page->IsDoubleTruck()) given *= 2;
        }
    }
    current_->SetZoom(given);
    live.zoom = zoom;
    toolbar_->ShowZoomMode(zoom);
    current_->GetScrollPosition(live.scrollX, live.scrollY);
    const v5r::Point caret = current_->GetSelectionPoint();
    live.pointX = caret.x;
    live.pointY = caret.y;
}

double KvView::GetSectionDefaultZoom() {
    if (!section_) return kFitWidthZoom;
    switch (section_->GetZoomKind()) {
        case 1:
            return kFitWidthZoom;
        case 2:
            return kFitPageZoom;
        case 3:
            return -3;
        case 4:
            return 1.0;
        case 0:
            break;
        default:
            return kFitWidthZoom;
    }
    if (sectionDocument_ && sectionDocument_->IsPageDescription())
        return kPageDescriptionOptimalZoom;
    const std::int32_t width = section_->GetDesignWidth();
    float ratio = section_->GetDesignRatio();
    if (ratio == 0) ratio = kDefaultDesignRatio;
    Kv::Page* page = current_->GetPage();
    if (width == 0 || static_cast<float>(width) <= ratio || !page) return kFitWidthZoom;
    const double pageWidth = page->GetPageRect().width;
    if (pageWidth <= 0) return kFitWidthZoom;
    return (width / ratio) * (kDesignPageWidth / pageWidth);
}

void KvView::OnOptimalZoom() {
    if (history_.Live().zoom == kOptimalZoom) return;
    history_.BeginChange();
    SetZoom(kOptimalZoom);
    StoreZoomScale(app_.GetPreferences(), kOptimalZoom);
    history_.EndChange();
    UpdateButtons();
}

void KvView::SetFacingPages(bool on) {
    Kv::KvStateItem& live = history_.Live();
    if ((live.facingPages != 0) == on && !forcedFacing_) return;
    if (!sectionDocument_) return;
    const bool adLinking = app_.Production().IsDisplayAdLinkingMode();
    if (live.pageIndex < 0) {
        if (on) {
            sectionDocument_->SetSpreadMode(1);
            return;
        }
        sectionDocument_->SetSpreadMode(adLinking ? 0 : 2);
        live.facingPages = 0;
        return;
    }
    v5r::Point point{0, 0};
    const std::int32_t page = FacingPlace(point);
    current_->SetPage(nullptr);
    sectionDocument_->SetSpreadMode(on ? 1 : adLinking ? 0 : 2);
    live.facingPages = on ? 1 : 0;
    toolbar_->ShowFacingLook(on);
    if (on) toolbar_->ShowZoomMode(kFitWidthZoom);
    shownSection_ = nullptr;
    ShowLocation(Kv::PageLocation(page, point.x, point.y));
    current_->Refresh(false);
}

// The page a change of facing pages shows, and in point the caret's place on it (0, 0
// without a caret).
std::int32_t KvView::FacingPlace(v5r::Point& point) {
    point = {0, 0};
    Kv::Page* shown = current_->GetPage();
    if (!shown) return shownPage_;
    if (!current_->HasSelection()) return shown->GetPageIndex();
    point = current_->WindowToPage(current_->GetSelectionPoint());
    if (!shown->IsDoubleTruck() || !current_->IsOnRightPage(point.x, point.y))
        return shown->GetPageIndex();
    point = current_->SpreadToRightPagePoint(point.x, point.y);
    return shown->GetPageIndex() + 1;
}

void KvView::OnFacing() {
    if (IsReadingPlace()) return;
    const bool on = history_.Live().facingPages == 0;
    // Turned on over an online section, the page beside the shown one in its spread is read on
    // the loader's worker before the spread shows.
    if (!on || history_.Live().pageIndex < 0) return ToggleFacing();
    v5r::Point point;
    reads_->PageThen(FacingPlace(point), true, [this] { ToggleFacing(); });
}

// Turns facing pages on or off at once.
void KvView::ToggleFacing() {
    wxBusyCursor wait;
    current_->SetFocus();
    const bool on = history_.Live().facingPages == 0;
    history_.BeginChange();
    SetFacingPages(on);
    if (on) {
        SetZoom(kFitWidthZoom);
        StoreZoomScale(app_.GetPreferences(), kFitWidthZoom);
    }
    current_->GetScrollPosition(history_.Live().scrollX, history_.Live().scrollY);
    history_.EndChange();
    UpdateButtons();
}

// Shows the place; a page of an online section whose objects are not in yet is read on the
// loader's worker first.
void KvView::GoToLocation(const Kv::PageLocation& location) { GoToLocation(location, {}); }

void KvView::GoToLocation(const Kv::PageLocation& location, std::function<void()> shown) {
    if (location.IsEmpty()) return;
    reads_->PageThen(location.GetPageIndex(), [this, location, shown = std::move(shown)] {
        ShowLocation(location);
        if (shown) shown();
    });
}

// GoToLocation's change, with the page read already or local.
void KvView::ShowLocation(const Kv::PageLocation& location) {
    if (location.IsEmpty()) return;
    history_.BeginChange();
    SetPage(location.GetPageIndex());
    v5r::Point point{location.GetX(), location.GetY()};
    if (!location.GetRectangles().empty()) {
        const v5r::Rect& r = location.GetRectangles().front();
        point = {r.x + r.width / 2, r.y + r.height / 2};
    }
    Kv::Page* shown = current_->GetPage();
    if (shown && shown->IsDoubleTruck() && location.GetPageIndex() != shown->GetPageIndex()) {
        point = current_->RightPageToSpreadPoint(point.x, point.y);
    }
    const bool article = current_->IsArticleAt(point.x, point.y, true);
    current_->SetCaretAt(point.x, point.y, true);
    if (article && current_->HasSelection()) {
        current_->CentreCaretWord();
    } else {
        current_->ScrollToCaretWord(point.x, point.y, true);
    }
    Kv::KvStateItem& live = history_.Live();
    current_->GetScrollPosition(live.scrollX, live.scrollY);
    const v5r::Point caret = current_->GetSelectionPoint();
    live.pointX = caret.x;
    live.pointY = caret.y;
    history_.EndChange();
    UpdateButtons();
}

// Made when the first web page or picture cover shows: a web view loads WebKit and starts its
// page and network processes, which a window showing only pages never needs. The web page
// shows once those processes are up. It takes the place it would have had when made with the
// page controls: after them in the tab order, under the lists that cover the page area. Null
// when the web module cannot be loaded.
MFC_Controls::HtmlCtrl* KvView::WebControl() {
    if (web_) return web_;
    web_ = MFC_Controls::WebModule::MakeHtmlCtrl(this, kWebControl, pdf_->GetPosition(),
                                                 pdf_->GetSize());
    if (!web_) return nullptr;
    web_->MoveAfterInTabOrder(kvf_);
    web_->Lower();
    MFC_Controls::WebModule::AddTrustedFolder(*web_, app_.GetProgramFolder());
    return web_;
}

// The book's pages may follow app links: a book on the disk by its folder, a book served over
// http by its origin.
void KvView::TrustBookPages() {
    MFC_Controls::HtmlCtrl* web = WebControl();
    if (book_ && web) MFC_Controls::WebModule::AddTrustedFolder(*web, book_->GetFolder());
}

void KvView::ShowHtmlPage(const std::string& address) {
    MFC_Controls::HtmlCtrl* web = WebControl();
    if (!web) return Tell(MFC_Controls::WebModule::LoadError());
    TrustBookPages();
    Kv::KvStateItem& live = history_.Live();
    live.displayKind = kShowsWebPage;
    commands_.SetCoverInWebControl(false);
    // A web control is shown from its creation on: the page control is hidden whatever it was.
    web->Show();
    current_->Hide();
    if (!painted_) MFC_Controls::WebModule::WhenLoaded(*web, [this] { OnContentPainted(); });
    MFC_Controls::WebModule::Navigate(*web, address);
    live.text = address;
}
