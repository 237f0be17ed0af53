#pragma once
// The main view: the toolbar, the title view, the banner strip, the tab strip at the left and the
// page area (the PDF page control, the page-description page control or the web control, by what
// the current page is), laid out by Layout on every size change.
//
// Its parts, and the members that own them:
//   the page        pdf_, kvf_ and web_ (the page controls); current_ is the one that shows,
//                   book_, section_ and shownPage_ what it shows (KvViewDisplay.cpp)
//   the history     history_: every page turn, zoom change, back and forward runs through it;
//                   its live entry is the state shown (KvViewNavigation.cpp)
//   the tabs        tabs_ (ViewTabs) and tabStates_ (ViewTabStates), one saved state per tab
//                   (KvViewTabs.cpp)
//   the banners     bannerRotation_ (ViewBanners) feeding banners_, the strip, and progress_
//                   (ViewDownloadProgress) in its bar (KvViewBanners.cpp)
//   the listings    listings_ (ViewListings): the Reverse Search lists (KvViewListings.cpp)
//   the notes       notes_ (ViewNotes): the open book's sticky notes (KvViewNotes.cpp), and
//                   highlighter_ (ViewHighlighter) with the page's context menu
//   production      production_ (ViewProduction, ViewProductionHost) (KvViewProduction.cpp)
//   the toolbar     toolbar_ (ViewToolbar): buttons, page box, count labels (KvViewToolbar.cpp)
//   online reading  reads_ (ViewOnlineReads): places of an online catalogue read on a worker
//   links           links_ (ViewLinks); "app:" links are the view's own (KvViewLinks.cpp)
//   page views      pageViews_ (ViewPageViews): the page-view reports
//   section reads   sectionReads_ (ViewSectionReads): the section's file read before the view
//                   shows or draws more of it; cover_ (ViewCover) the cover read before it shows
// A click on a toolbar button or a view-menu entry runs its entry of the command table
// (commands_, ViewCommandTable), which also decides the buttons' enabled states. The messages
// the view answers are the page controls' registered messages (the OnPage... and OnHtml...
// handlers below). What the view asks of the application, its document and its frame goes
// through ViewHost, ViewDocument and ViewFrame; its children's, buttons' and menu entries'
// numbers are in ViewIds. A part works on the view through its public commands.

#include <wx/panel.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "book/KvStateHistory.h"
#include "support/core/Rect.h"
#include "ui/dialogs/KvOptions.h"
#include "ui/dialogs/PageExportSource.h"
#include "ui/view/ViewBanners.h"
#include "ui/view/ViewCommandTable.h"
#include "ui/view/ViewCover.h"
#include "ui/view/ViewDocument.h"
#include "ui/view/ViewDownloadProgress.h"
#include "ui/view/ViewHighlighter.h"
#include "ui/view/ViewHost.h"
#include "ui/view/ViewIds.h"
#include "ui/view/ViewLinks.h"
#include "ui/view/ViewListings.h"
#include "ui/view/ViewNotes.h"
#include "ui/view/ViewOnlineReads.h"
#include "ui/view/ViewPageViews.h"
#include "ui/view/ViewProduction.h"
#include "ui/view/ViewSectionReads.h"
#include "ui/view/ViewServices.h"
#include "ui/view/ViewTabStates.h"
#include "ui/view/ViewTabs.h"
#include "ui/view/ViewToolbar.h"

class RegisteredMessageEvent;
class wxMenu;
class wxTextCtrl;
namespace Kv {
class Archive;
class Book;
class Document;
class PageLocation;
class Section;
class StickyNoteList;
}  // namespace Kv
namespace MFC_Controls {
class BannerWnd;
class HtmlCtrl;
class KvfCtrl;
class KvViewCtrl;
class PageCtrl;
class PdfCtrl;
class SkinButtonCtrl;
}  // namespace MFC_Controls

class KvView : public wxPanel,
               public ViewIds,
               public MFC_Controls::ViewServices,
               public PageExportSource {
public:
    KvView(wxWindow* parent, ViewHost& app, ViewDocument& document);
    // What the page export button runs (the tab pages install the brochure export sheet).
    static void InstallPageExport(std::function<void(KvView&)> run);
    ~KvView() override;

    // The parts (see above).
    ViewToolbar& GetToolbar() { return *toolbar_; }
    ViewTabs* GetTabs() const { return tabs_.get(); }
    ViewBanners& GetBanners() { return *bannerRotation_; }
    ViewDownloadProgress& GetDownloadProgress() { return *progress_; }
    ViewListings& GetListings() { return *listings_; }
    ViewHighlighter& GetHighlighter() { return highlighter_; }
    ViewProduction& GetProduction() { return production_; }
    ViewLinks& GetLinks() { return links_; }
    ViewPageViews& GetPageViews() { return pageViews_; }

    // The program's message box over the view: tells the text (TellLater: once the view's
    // change at hand is done); asks the question (true: yes).
    void Tell(const std::string& text);
    void TellLater(const std::string& text);
    bool AskYesNo(const std::string& question);
    // The catalogue's name, and the book's title with the requested section.
    wxString GetCatalogueText() const;
    wxString GetBookText() const;
    // The magnifier and window settings the view keeps, first taken from the preferences.
    KvOptions::ViewSettings& GetSettings() { return settings_; }
    using wxPanel::Layout;
    // Places every child for the client size.
    void Layout(int cx, int cy);
    // Whether the window shows all its start brings (window tests wait for it).
    bool HasSettled();
    // The idle step: button states, the selected count, production runs. Returns 0.
    int OnIdleStep();

    // The commands of the buttons, the view menu and the keys; RunCommand runs an id's command
    // through the command table when it can run now (false for an id of no command).
    bool RunCommand(int id);
    void OnBack();
    void OnForward();
    void OnPreviousPage();
    void OnNextPage();
    // Page Up and Page Down from anywhere in the main window.
    void OnPageKey(int key);
    void OnFitPage() { ChangeZoom(kFitPageZoom); }
    void OnFitWidth() { ChangeZoom(kFitWidthZoom); }
    void OnOptimalZoom();
    void OnZoomIn();
    void OnZoomOut();
    void OnFacing();
    void OnPrint();
    // The options command; answers the dialog's result.
    int OnOptions();
    void OnLogo();
    void OnCart();
    void OnPageExport();
    void OnHelp();
    void OnToggleTitleView();
    void OnToggleTabsPane();
    void OnClose();
    void OnAddNote();
    // The view menu's entries for the live zoom, the section and what the page area shows.
    std::unique_ptr<wxMenu> MakeViewMenu();
    // Pops the view menu up under its button and runs the chosen entry.
    void OnViewMenu();
    // Production logging's choice of buttons 1030, 1031 and 1041 (0 areas, 1 links, 2 comments).
    void SetCommentKind(int kind);
    // The selected listings exported (button 1036) or printed (1014 on Reverse Search).
    void OnExportListings();
    void PrintListings();

    // What the view shows: the page, the history, the controls.
    Kv::KvStateHistory& GetHistory() { return history_; }
    Kv::Book* GetCurrentBook() const override { return book_; }
    Kv::Section* GetSection() const override { return section_; }
    Kv::Document* GetSectionDocument() const { return sectionDocument_.get(); }
    Kv::Document* GetShownDocument() const { return shownDocument_.get(); }
    // The shown page index; -1 when no page is shown.
    std::int32_t GetPageIndex() const override { return shownPage_; }
    Kv::Archive* GetCurrentCatalogue() const;
    ViewDocument& GetDocument() const { return document_; }
    Kv::Archive* GetDocumentCatalogue() const override { return document_.GetCatalogue(); }
    wxWindow* GetExportWindow() override { return this; }
    MFC_Controls::PdfCtrl* GetPageControl() const override { return pdf_; }
    MFC_Controls::KvfCtrl* GetKvfControl() const { return kvf_; }
    MFC_Controls::PageCtrl* GetCurrentPageControl() const { return current_; }
    // Null until the first web page or picture cover shows.
    MFC_Controls::HtmlCtrl* GetWebControl() const { return web_; }
    MFC_Controls::KvViewCtrl* GetTitleView() const { return title_; }
    MFC_Controls::BannerWnd* GetBannerStrip() const { return banners_; }
    MFC_Controls::SkinButtonCtrl* GetButton(int id) const;
    wxTextCtrl* GetPageBox() const;
    wxRect GetPageArea() const;
    bool IsTabsPaneHidden() const { return tabsPaneHidden_; }
    bool IsDoubleTruckShown() const;
    bool IsBookTabSelected() const;
    // The pages the previous-page and next-page commands turn to (a spread as one).
    std::int32_t PreviousPageIndex() const;
    std::int32_t NextPageIndex() const;
    const Kv::KvStateItem& GetTabState(ViewTabs::Kind kind) const { return tabStates_[kind]; }

    // Where the view goes; each runs inside one view change. A place of an online catalogue is
    // read on a worker first (ViewOnlineReads) and shown once it is in.
    void BeginChange() override { history_.BeginChange(); }
    void EndChange() override { history_.EndChange(); }
    // Shows a page of the current section (-1 its opening page); false when it cannot.
    bool SetPage(std::int32_t page);
    // The reads of the section's file before the view shows or draws more of it.
    ViewSectionReads& GetSectionReads() { return sectionReads_; }
    void GoToTypedLabel(const std::string& typed);
    void GoToSection(std::int32_t section, std::int32_t page);
    // Shows a section of a book of a catalogue (null: the document's), by its name.
    bool OpenBookSection(std::shared_ptr<Kv::Archive> catalogue, std::int32_t book,
                         const std::string& sectionName, std::int32_t page);
    // The same; a book that asks for a newer program runs the upgrade instead.
    bool OpenBookSectionOrUpgrade(std::shared_ptr<Kv::Archive> catalogue, std::int32_t book,
                                  const std::string& sectionName, std::int32_t page);
    // While a place of an online catalogue is read before it shows; no other place opens then.
    bool IsReadingPlace() const;
    void GoToLocation(const Kv::PageLocation& location) override;
    // The same, then runs shown once the place shows.
    void GoToLocation(const Kv::PageLocation& location, std::function<void()> shown);
    void ShowHtmlPage(const std::string& address) override;
    void GoToAppLink(const std::string& text) override;
    // Opens any link text (links_); wrap lets the redirector wrap web addresses; true if begun.
    bool OpenLink(const std::string& link, bool wrap);
    // Selects the tab, or the next one (Ctrl+Tab), showing its saved state.
    void SelectTab(int index);
    void SelectNextTab();

    // How the page shows (KvViewDisplay.cpp, KvViewSection.cpp).
    void SetFacingPages(bool on);
    // Applies a zoom (-2 the section's optimal one) to the page control and the live state.
    void SetZoom(double zoom);
    double GetSectionDefaultZoom();
    // The newly shown book's and section's settings.
    void SetUpBook();
    void ApplyLinkStyle(bool production);
    void SetUpSection();
    // Shows the buttons the selected tab has and places them in the row.
    void UpdateControlStates();
    // The title view shows the word at the caret while the magnifier is on.
    void RefreshTitle();
    // What the search panes ask around a chosen hit.
    void OutlineLocation(const Kv::PageLocation& location, std::uint32_t rgb,
                         const std::string& flags = {});
    void ClearPageOutlines();
    static std::string CleanHeadingText(std::string text);
    // The open book's notes (null while notes and highlights are both off).
    Kv::StickyNoteList* GetNotes();
    void RefreshNotePanes();

    // What the Reverse Search pane asks besides its lists' part (KvViewListings.cpp).
    void ShowResultList();
    // On the Reverse Search tab: the focus goes back to the result list in the page area.
    void FocusResultsOnReverseSearch();

    // What production asks (KvViewProduction.cpp).
    void EndProductionTools();
    void LayOutSinglePagesAnew();

private:
    // Reads and replaces the section's document (sectionDocument_) as its file changes.
    friend class ViewSectionReads;

    // The messages the view answers.
    void OnPageGoTo(RegisteredMessageEvent& event);
    void OnPageGoToR(RegisteredMessageEvent& event);
    void OnPageLaunch(RegisteredMessageEvent& event);
    void OnPageSelection(RegisteredMessageEvent& event);
    void OnPageUrl(RegisteredMessageEvent& event);
    void OnPageScrolled(RegisteredMessageEvent& event);
    void OnHtmlUrl(RegisteredMessageEvent& event);
    void OnHtmlApp(RegisteredMessageEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnContentPainted();

    // The start and the children (KvView.cpp, KvViewNavigation.cpp).
    void CreateChildren();
    void CreateToolbar();
    void CreateBorders();
    void CreateDisplayChildren();
    void CreateListingChildren();
    void CreateTabs();
    void StartOnRequestedSection();
    void EnterRequestedSection();
    void SetUpStart();
    bool GoToRequestedHeading();
    void ApplyBookProductionMode();

    // Opening books and sections (KvViewNavigation.cpp, KvViewTabs.cpp).
    bool OpenSection(const std::shared_ptr<Kv::Archive>& held, std::int32_t bookIndex,
                     std::int32_t sectionIndex);
    bool OpenSectionOrAnother(const std::shared_ptr<Kv::Archive>& held, std::int32_t bookIndex,
                              std::int32_t sectionIndex);
    bool OpensQuietly(const std::shared_ptr<Kv::Archive>& held, std::int32_t bookIndex,
                      std::int32_t sectionIndex);
    bool OpenPlace(std::shared_ptr<Kv::Archive> catalogue, std::int32_t book,
                   const std::string& sectionName, std::int32_t page, bool upgradeCheck);
    bool OpenOtherBook(const std::shared_ptr<Kv::Archive>& held, Kv::Archive& target,
                       std::int32_t book, const std::string& sectionName, std::int32_t page,
                       bool upgradeCheck);
    bool SwitchBook(const std::shared_ptr<Kv::Archive>& held, std::int32_t book,
                    const std::string& sectionName, std::int32_t page);
    bool UpgradeIfTooOld(Kv::Archive& catalogue, std::int32_t book);
    void EnterSection(std::int32_t section, std::int32_t page);
    void ShowLinkedSection(std::int32_t section, double zoom, std::int32_t kind,
                           const v5r::Rect& rect, std::int32_t page);
    bool OpenLinkedSection(const Kv::KvStateItem& before, std::int32_t index, bool& opened);
    void FollowAppLink(const std::string& text);
    bool FindHeading(const std::string& heading, Kv::PageLocation& location);
    void RestoreShown(const Kv::KvStateItem& before);

    // Showing the page and the history (KvViewDisplay.cpp, KvViewNavigation.cpp).
    bool ShowCurrentPage();
    bool TakeCover(std::int32_t& page);
    bool FollowOpenAction();
    void UsePageControl(MFC_Controls::PageCtrl* control);
    void ShowPageArea(std::int32_t kind);
    void PlaceDisplayControls(const wxRect& area);
    MFC_Controls::HtmlCtrl* WebControl();
    void TrustBookPages();
    void ApplyPageZoom(std::int32_t page);
    void ChangeZoom(double zoom);
    void ToggleFacing();
    std::int32_t FacingPlace(v5r::Point& point);
    void TurnToPage(std::int32_t page);
    std::string TrimmedLabel(Kv::Document& document, std::int32_t page) const;
    void ShowPageLabel();
    void MeasureSectionLabels();
    void ShowLocation(const Kv::PageLocation& location);
    bool ShowState(const Kv::KvStateItem& target, std::string& message);
    void StepHistory(int direction);
    void RestorePlaceOnPage(const Kv::KvStateItem& target);
    void ShowStateWebPage(const Kv::KvStateItem& target);
    void UpdateButtons();
    void UpdateNoteTarget();

    // The tabs and what follows the selected tab (KvViewTabs.cpp, KvViewBanners.cpp).
    void AddTabsForBook(Kv::Book& book);
    void SetUpBookTabs();
    void ChooseStartTab();
    void SaveTabState();
    void OnTabChanging();
    void OnTabChanged();
    void ShowTab(int index);
    void ShowAppLinkTab(const Kv::KvStateItem& before);
    void LayoutTabStrip(const wxRect& pageFrame);
    void PlaceBorders(const wxRect& frame);
    void ShowLogoForTab();
    void ShowListingsForTab(ViewTabs::Kind kind);
    void UpdateSelectedCount();

    ViewHost& app_;
    ViewDocument& document_;
    Kv::KvStateHistory history_;
    Kv::Book* book_ = nullptr;
    Kv::Section* section_ = nullptr;
    std::shared_ptr<Kv::Document> sectionDocument_;
    // The section's pages have text at the caret for the title view (set with its text layer).
    bool sectionHasTitleText_ = false;
    std::int32_t shownPage_ = -1;
    MFC_Controls::PdfCtrl* pdf_ = nullptr;
    MFC_Controls::KvfCtrl* kvf_ = nullptr;
    MFC_Controls::HtmlCtrl* web_ = nullptr;
    MFC_Controls::PageCtrl* current_ = nullptr;
    std::shared_ptr<Kv::Document> shownDocument_;
    // The cover SetPage read for the page it shows, until TakeCover shows it.
    ViewCover cover_{app_.GetCacheB(), [this](const std::string& text) { TellLater(text); }};
    // The section whose page or cover is shown; null forces the next SetPage to show anew.
    Kv::Section* shownSection_ = nullptr;
    // Set while a cover shows and at the start: the next page takes its zoom afresh.
    bool zoomReset_ = true;
    bool forcedFacing_ = false;
    MFC_Controls::KvViewCtrl* title_ = nullptr;
    MFC_Controls::BannerWnd* banners_ = nullptr;
    bool tabsPaneHidden_ = false;
    bool painted_ = false;
    KvOptions::ViewSettings settings_;

    std::unique_ptr<ViewToolbar> toolbar_;
    std::unique_ptr<ViewTabs> tabs_;
    ViewTabStates tabStates_;
    int tabChangeDepth_ = 0;
    // Made with the border lines.
    std::unique_ptr<ViewBanners> bannerRotation_;
    std::unique_ptr<ViewDownloadProgress> progress_;
    // Made with the view's children, after the page controls.
    std::unique_ptr<ViewListings> listings_;
    ViewNotes notes_;
    ViewHighlighter highlighter_{*this};
    ViewProduction production_{app_, *this};
    ViewSectionReads sectionReads_{*this};
    ViewCommandTable commands_{*this};
    ViewLinks links_{*this, app_};
    ViewPageViews pageViews_;
    // Made last at the start, ended first at the close: its worker reads the catalogue's books.
    std::unique_ptr<ViewOnlineReads> reads_;
};
