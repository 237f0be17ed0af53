#include "ui/view/KvView.h"

#include <wx/dcclient.h>
#include <wx/textctrl.h>

#include "book/Archive.h"
#include "book/Book.h"
#include "book/Preferences_for_windows.h"
#include "book/StickyNoteList.h"
#include "book/sections/BannerMgr.h"
#include "book/sections/PageViewLog.h"
#include "book/sections/Section.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/WebModule.h"
#include "ui/controls/lists/ReverseListCtrl.h"
#include "ui/controls/page/KvViewCtrl.h"
#include "ui/controls/page/KvfCtrl.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/controls/skin/BannerWnd.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/controls/skin/StaticBoxCtrl.h"
#include "ui/dialogs/KvAskTellDlg.h"
#include "ui/dialogs/KvSkinDlg.h"

namespace {

constexpr int kBackground = 178;
constexpr int kLightFrame = 177;
constexpr int kPageFrame = 1025;
// The left column of the tab strip and the banner strip, and the tab strip's top.
constexpr int kColumnWidth = 252;
constexpr int kTabStripTop = 65;
constexpr int kMessageBox = 392;
// What Page Up and Page Down keep of the page shown before.
constexpr int kPageKeyOverlap = 20;
constexpr int kMapLinkBase = 369;
constexpr int kSmallestWidth = kColumnWidth + 200;
constexpr int kSmallestHeight = kTabStripTop + 200;
// Print on a page prints the strip around the caret's word: without one it says so.
constexpr const char* kPrintNeedsAWord =
    "Print prints a strip of the page: the column around the word you clicked last. Click a "
    "word on the page first, then Print.";

}  // namespace

KvView::KvView(wxWindow* parent, ViewHost& app, ViewDocument& document)
    : wxPanel(parent, wxID_ANY), app_(app), document_(document) {
    SetBackgroundColour(UiResources::LoadColor(kBackground));
    const kvwin::Preferences_for_windows& preferences = app_.GetPreferences();
    // A stored size the options cannot offer keeps the first one.
    const int magnifierSize = preferences.GetMagnifierFontSize();
    if (KvOptions::PositionOf(magnifierSize)) settings_.magnifierSize = magnifierSize;
    settings_.magnifierAlwaysOn = preferences.GetMagnifierState();
    settings_.magnifierOn = settings_.magnifierAlwaysOn;
    settings_.saveWindow = preferences.GetSaveWindowOnExit();
    CreateToolbar();
    CreateChildren();
    CreateBorders();
    CreateDisplayChildren();
    CreateListingChildren();
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        const wxSize size = GetClientSize();
        Layout(size.GetWidth(), size.GetHeight());
        event.Skip();
    });
    Bind(wxEVT_PAINT, &KvView::OnPaint, this);
    Bind(wxEVT_BUTTON, &KvView::OnButton, this);
    Bind(wxEVT_CHAR_HOOK, &KvView::OnCharHook, this);
    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        event.Skip();
        OnIdleStep();
    });
    app_.SetView(this);
    reads_ = std::make_unique<ViewOnlineReads>(
        *this, [this] { app_.EndOnPendingNetworkFailure(); },
        [this](const std::exception_ptr& error) { sectionReads_.TellUnreadablePage(error); });
    StartOnRequestedSection();
}

// The options command: runs the options dialog on the catalogue and takes the magnifier
// size chosen; answers the dialog's result.
int KvView::OnOptions() {
    Kv::Archive* catalogue = document_.GetCatalogue();
    if (!catalogue) return KvSkinDlg::IDCANCEL;
    KvOptions dialog(nullptr, *catalogue, settings_);
    const int result = dialog.ShowModal();
    if (result != KvSkinDlg::IDOK) return result;
    if (dialog.GetChosenSize() != settings_.magnifierSize) {
        settings_.magnifierSize = dialog.GetChosenSize();
        const wxSize size = GetClientSize();
        Layout(size.GetWidth(), size.GetHeight());
        current_->Refresh(false);
    }
    if (settings_.magnifierAlwaysOn) {
        toolbar_->ShowTitleViewLook(true);
        if (MFC_Controls::SkinButtonCtrl* button = GetButton(kTitleViewButton)) button->Refresh();
    }
    RefreshTitle();
    return result;
}

KvView::~KvView() {
    // The worker reads the catalogue's books: it ends before anything else goes.
    reads_.reset();
    bannerRotation_->StopTicks();
    progress_.reset();
    tabs_.reset();
    if (kvf_) kvf_->SetPage(nullptr);
    if (pdf_) pdf_->SetPage(nullptr);
    if (pdf_) pdf_->SetProductionHost(nullptr);
    if (pdf_) pdf_->SetPageViewLog(nullptr);
    if (pdf_) pdf_->SetLinkPageReader(nullptr);
    if (app_.GetView() == this) app_.SetView(nullptr);
}

void KvView::CreateChildren() {
    const wxColour light = UiResources::LoadColor(kLightFrame);
    auto* frame =
        new MFC_Controls::StaticBoxCtrl(this, kPageFrame, wxDefaultPosition, wxDefaultSize);
    frame->SetColors(light, light);
    new wxWindow(this, kBannerStrip);
    banners_ = new MFC_Controls::BannerWnd();
    banners_->Create(kBannerStrip, this);
    banners_->SetScreen(app_.IsNarrowScreen(), app_.GetShrinkSetting());
    banners_->SetColors(light, light);
    banners_->SetAboutCommand([this] { app_.OnAppAbout(); });
    title_ = new MFC_Controls::KvViewCtrl();
    title_->Create(this, kTitleView);
    pdf_ = new MFC_Controls::PdfCtrl(this, kPdfControl);
    pdf_->WhenPagePainted([this] { OnContentPainted(); });
    pdf_->SetZoom(kFitPageZoom);
    pdf_->SetMapLinkBase(UiResources::LoadString(kMapLinkBase));
    pdf_->SetPageViewLog(&pageViews_.GetLinkLog());
    // A go-to link of an online document turns once its page is read on the loader's worker.
    pdf_->SetLinkPageReader([this](PdfLink& link, std::function<void()> turn) {
        reads_->LinkPageThen(link, std::move(turn));
    });
    pdf_->SetProductionHost(&production_.GetHost());
    pdf_->Bind(wxEVT_RIGHT_DOWN,
               [this](wxMouseEvent& event) { highlighter_.OpenContextMenu(event.GetPosition()); });
}

wxString KvView::GetCatalogueText() const {
    Kv::Archive* catalogue = document_.GetCatalogue();
    return catalogue ? wxString::FromUTF8(catalogue->GetDisplayName()) : wxString();
}

wxString KvView::GetBookText() const {
    Kv::Archive* catalogue = document_.GetCatalogue();
    if (!catalogue || catalogue->GetBookCount() == 0) return wxString();
    bool found = false;
    const std::size_t index = catalogue->FindBookByCode(document_.GetRequestedBook(), -1, found);
    Kv::Book* book = found ? catalogue->GetBook(index) : catalogue->GetDefaultBook();
    if (!book) book = catalogue->GetBook(0);
    std::string text = book->GetTitle().empty() ? book->GetName() : book->GetTitle();
    if (!document_.GetRequestedSection().empty()) text += " - " + document_.GetRequestedSection();
    return wxString::FromUTF8(text);
}

void KvView::Layout(int cx, int cy) {
    // The page control's scroll bars need room; before the frame gives the view its size it
    // is laid out later.
    if (!pdf_ || cx < kSmallestWidth || cy < kSmallestHeight) return;
    toolbar_->PlaceRightButtons(cx, tabs_ && tabs_->GetCurSel() == 0);
    banners_->LayoutBanners();
    banners_->Show(!tabsPaneHidden_);
    const int column = tabsPaneHidden_ ? 0 : kColumnWidth;
    const wxRect frame(column - 8, kTabStripTop - 3, cx + 1 - (column - 8),
                       cy + 1 - (kTabStripTop - 3));
    FindWindow(kPageFrame)->SetSize(frame);
    LayoutTabStrip(frame);
    PlaceBorders(frame);
    int top = frame.GetTop();
    // The title view's text is as tall as its box: the magnifier size chosen in the options.
    if (title_->IsShown()) {
        title_->SetSize(frame.GetLeft() + 10, frame.GetTop() + 10, frame.GetWidth() - 19,
                        settings_.magnifierSize + 2);
        top = frame.GetTop() + settings_.magnifierSize + 12;
    }
    pdf_->SetSize(frame.GetLeft() + 10, top + 10, frame.GetWidth() - 19,
                  frame.GetBottom() + 1 - 9 - (top + 10));
    PlaceDisplayControls(pdf_->GetRect());
}

wxRect KvView::GetPageArea() const { return current_->GetRect(); }

void KvView::Tell(const std::string& text) { KvAskTellDlg(kMessageBox, this).Tell(text); }

void KvView::TellLater(const std::string& text) {
    CallAfter([this, text] { Tell(text); });
}

bool KvView::AskYesNo(const std::string& question) {
    return KvAskTellDlg(kMessageBox, this).AskYesNo(question) == KvSkinDlg::IDYES;
}

// The print command: the selected listings on the Reverse Search tab, else the page
// control shown prints the strip around its caret word.
void KvView::OnPrint() {
    if (tabs_ && tabs_->KindAt(tabs_->GetCurSel()) == ViewTabs::kReverseSearch)
        return PrintListings();
    if (!current_ || !sectionReads_.ReadsShownSection()) return;
    if (current_ == pdf_ && !pdf_->HasSelection()) return Tell(kPrintNeedsAWord);
    current_->Print(0);
    current_->SetFocus();
}

void KvView::OnCharHook(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (key == WXK_F1) {
        RunCommand(kHelp);
        return;
    }
    const int button = key == WXK_F5 ? kPreviousPage : key == WXK_F6 ? kNextPage : 0;
    if (button != 0 && GetButton(button)->IsShown()) {
        RunCommand(button);
        return;
    }
    event.Skip();
}

// Page Up and Page Down from anywhere in the main window: the shown page scrolls up or down
// by the view's client height less 20 pixels and the window is updated at once; nothing at
// fit page or facing fit width.
void KvView::OnPageKey(int key) {
    const Kv::KvStateItem& live = history_.Live();
    if (live.displayKind != kShowsPage || !current_ || !current_->IsShown()) return;
    if (live.zoom == kFitPageZoom || live.zoom == kFacingFitWidthZoom) return;
    const int step = GetClientSize().GetHeight() - kPageKeyOverlap;
    std::int32_t h = 0;
    std::int32_t v = 0;
    current_->GetScrollPos(h, v);
    current_->ScrollTo(h, v + (key == WXK_PAGEUP ? -step : step));
    current_->Update();
}

// A view without a book shows all it has at its own first paint; with one, the program's first
// paint is that of its page or cover, which the page control or the web control reports.
void KvView::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    if (!painted_ && !book_) CallAfter([this] { OnContentPainted(); });
}

// The first page, cover or web page has shown: the program's first paint.
// The banners start moving only once the first window has been taken, and not at all in a
// start that ends at its first paint.
void KvView::OnContentPainted() {
    if (painted_) return;
    painted_ = true;
    if (app_.OnFirstPaint()) bannerRotation_->StartAfterFirstPaint();
}

// Whether the window shows what its start brings: the page or cover painted (the page
// control's last paint showed its page), the strip holding the section's banners, and every
// web page shown (the cover's, a tab's, a banner's) loaded or failed.
bool KvView::HasSettled() {
    if (!painted_ || (book_ && current_->IsShown() && !current_->ShowsPage())) return false;
    if (book_ && section_ && !bannerRotation_->HasShownAll()) return false;
    return !MFC_Controls::WebModule::AnyShownLoading();
}
