#pragma once
// The main view: the toolbar of skinned buttons, the page label box, the title view, the banner
// strip, the tab strip at the left and the page area (the PDF page control, the page-description
// page control or the web control, by what the current page is), laid out by Layout on every
// size change.
//
// Its parts, and the members that own them:
//   the page        pdf_, kvf_ and web_ (the page controls); current_ is the one that shows,
//                   book_, section_ and shownPage_ what it shows (KvViewDisplay.cpp)
//   the history     history_: every page turn, zoom change, back and forward runs through it;
//                   its live entry is the state shown (KvViewNavigation.cpp)
//   the tabs        tabs_ (ViewTabs) and tabStates_, one saved state per tab (KvViewTabs.cpp)
//   the banners     bannerRotation_ (ViewBanners) feeding banners_, the strip (KvViewBanners.cpp)
//   the listings    listings_ (ViewListings): the Reverse Search lists (KvViewListings.cpp)
//   the notes       notes_ (ViewNotes): the open book's sticky notes (KvViewNotes.cpp)
//   production      production_ (ViewProductionHost) and the application's ProductionModes
//                   (KvViewProduction.cpp)
//   the toolbar     toolbar_, pageBox_ and countLabels_ (KvViewToolbar.cpp)
//   online reading  loader_ (BookLoader): places of an online catalogue read on its worker
// A click on a toolbar button or a view-menu entry runs its entry of the command table
// (Commands(), KvViewCommands.cpp). The messages the view answers are the page controls'
// registered messages (the OnPage... and OnHtml... handlers). What the view asks of the
// application, its document and its frame goes through ViewHost, ViewDocument and ViewFrame;
// its children's, buttons' and menu entries' numbers are in ViewIds.

#include <wx/panel.h>
#include <wx/timer.h>

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "book/KvStateHistory.h"
#include "ui/dialogs/KvOptions.h"
#include "ui/dialogs/PageExportSource.h"
#include "ui/view/ViewBanners.h"
#include "ui/view/ViewCommandTable.h"
#include "ui/view/ViewDocument.h"
#include "ui/view/ViewDownloadProgress.h"
#include "ui/view/ViewHighlighter.h"
#include "ui/view/ViewHost.h"
#include "ui/view/ViewIds.h"
#include "ui/view/ViewLinks.h"
#include "ui/view/ViewListings.h"
#include "ui/view/ViewNotes.h"
#include "ui/view/ViewOnlineReads.h"
#include "ui/view/ViewProduction.h"
#include "ui/view/ViewServices.h"
#include "ui/view/ViewTabs.h"
#include "ui/view/ViewToolbar.h"

class PdfDocument;
class PdfLink;
class wxMenu;
class wxStaticText;
class wxTextCtrl;
class PdfPage;
class RegisteredMessageEvent;
namespace v5r {
struct Point;
class WebLogParams;
}  // namespace v5r

namespace Kv {
class Archive;
class Book;
class Document;
class PageLocation;
class BannerMgr;
class PageViewLog;
class Section;
class StickyNoteList;
}  // namespace Kv
namespace MFC_Controls {
class BannerWnd;
class StaticBoxCtrl;
class HtmlCtrl;
class ReverseListCtrl;
struct ListingFlags;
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
    // What the page export button runs on the view (the tab pages install the brochure export
    // sheet); the "File Export" dialog while none is installed.
    static void InstallPageExport(std::function<void(KvView&)> run);
    ~KvView() override;

    // The program's message box over the view: tells the text; asks the question (true: yes).
    void Tell(const std::string& text);
    bool AskYesNo(const std::string& question);
    // The catalogue's name, and the book's title with the requested section.
    wxString GetCatalogueText() const;
    wxString GetBookText() const;

    // The magnifier and window settings the view keeps, first taken from the preferences.
    KvOptions::ViewSettings& GetSettings() { return settings_; }
    // The options command: runs the options dialog on the catalogue and takes the magnifier
    // size chosen; answers the dialog's result.
    int OnOptions();
    using wxPanel::Layout;
    // Places every child for the client size.
    void Layout(int cx, int cy);

    // Shows a page of the current section (-1 its opening page); false when it has none, or
    // when the page cannot be read (see ReadsPage).
    bool SetPage(std::int32_t page);
    // Reads the page of the current section that showing the page reads (with facing, the page
    // beside it in its spread too): a page whose objects are damaged is told naming the
    // section's file, and false answered, before anything the view shows changes.
    bool ReadsPage(std::int32_t page, bool facing = false);
    void OnPreviousPage();
    void OnNextPage();
    // Turns to the page of the typed label ("Page 12" counts as "12"); a label the section
    // does not have is reported and leaves the page.
    void GoToTypedLabel(const std::string& typed);
    // Page Up and Page Down from anywhere in the main window: the shown page scrolls up or down
    // by the view's client height less 20 pixels and the window is updated at once; nothing at
    // fit page or facing fit width.
    void OnPageKey(int key);
    void OnFitPage() { ChangeZoom(kFitPageZoom); }
    void OnFitWidth() { ChangeZoom(kFitWidthZoom); }
    void OnZoomIn();
    void OnZoomOut();
    void OnBack();
    void OnForward();
    // The print command: the selected listings on the Reverse Search tab, else the page
    // control shown prints the strip around its caret word.
    void OnPrint();

    // Whether the window shows what its start brings: the page or cover painted (the page
    // control's last paint showed its page), the strip holding the section's banners, and every
    // web page shown (the cover's, a tab's, a banner's) loaded or failed.
    bool HasSettled();
    MFC_Controls::PdfCtrl* GetPageControl() const override { return pdf_; }
    // The idle step, run on the view's idle events; it does nothing while the tear-page tree
    // deletes an item. The toolbar buttons' states and the Reverse Search tab's selected count
    // follow what the view shows; then the production run production mode asks for. Returns 0.
    int OnIdleStep();

    // Production (ViewProduction, KvViewProduction.cpp).
    ViewProduction& GetProduction() { return production_; }
    ViewProductionHost& GetProductionHost() { return production_.GetHost(); }
    // Production tools going off: display-ad linking gives back pages paired by their notes
    // and single pages, continuous URL mode the book's link frames.
    void EndProductionTools();
    // The View tab's panes made anew for the live section.
    void RebuildViewPanes();
    // Single pages shown and laid out anew, even when facing pages are already off.
    void LayOutSinglePagesAnew();
    // Draws a page-space rectangle on the shown page in a colour (0x00BBGGRR).
    void OutlinePageRectangle(const v5r::Rect& rect, std::uint32_t rgb);

    MFC_Controls::KvViewCtrl* GetTitleView() const { return title_; }
    MFC_Controls::BannerWnd* GetBannerStrip() const { return banners_; }
    Kv::KvStateHistory& GetHistory() { return history_; }
    Kv::Section* GetSection() const override { return section_; }
    Kv::Document* GetSectionDocument() const { return sectionDocument_.get(); }
    // The shown page index; -1 when no page is shown.
    std::int32_t GetPageIndex() const override { return shownPage_; }
    // The place the page area takes in the view.
    wxRect GetPageArea() const;

    // Tabs: the tab strip, one saved view state per tab, tab switching, section and book
    // switching.
    ViewTabs* GetTabs() const { return tabs_.get(); }
    // The saved state of the kind's tab.
    const Kv::KvStateItem& GetTabState(ViewTabs::Kind kind) const { return tabStates_[kind]; }
    // Inside one view change: selects the tab, shows its page and its saved state.
    void SelectTab(int index);
    // The tab after the selected one, or the first after the last (Ctrl+Tab).
    void SelectNextTab();
    Kv::Archive* GetCurrentCatalogue() const;
    ViewDocument& GetDocument() const { return document_; }
    Kv::Archive* GetDocumentCatalogue() const override { return document_.GetCatalogue(); }
    wxWindow* GetExportWindow() override { return this; }
    Kv::Book* GetCurrentBook() const override { return book_; }
    // Shows the section of the live book at the page (negative: its first page); a section
    // that cannot be shown is reported and the view stays where it was. A section of an
    // online catalogue is read on a worker first and shown once it is in.
    void GoToSection(std::int32_t section, std::int32_t page);
    // Shows the page of the section of that name in the book of the catalogue (null: the
    // document's), switching the book when it is another; a place that cannot be shown is
    // reported and the view stays where it was. False then. Another book or section of an
    // online catalogue is read on a worker first: true then means it shows once it is in.
    bool OpenBookSection(std::shared_ptr<Kv::Archive> catalogue, std::int32_t book,
                         const std::string& sectionName, std::int32_t page);
    // As OpenBookSection, but a book that asks for a newer program runs the upgrade instead of
    // showing (false then). The book's file is read for the check on the loader's worker when
    // the catalogue is online, so the answer then comes once it is in.
    bool OpenBookSectionOrUpgrade(std::shared_ptr<Kv::Archive> catalogue, std::int32_t book,
                                  const std::string& sectionName, std::int32_t page);
    // While a place of an online catalogue is read before it shows; no other place opens then.
    bool IsReadingPlace() const;

    // Page display and links: covers, facing pages, the optimal zoom, page-description pages,
    // the web control and links of every kind (KvViewDisplay.cpp, KvViewLinks.cpp).
    void BeginChange() override { history_.BeginChange(); }
    void EndChange() override { history_.EndChange(); }
    void ShowHtmlPage(const std::string& address) override;
    // Shows the place; a page of an online section whose objects are not in yet is read on the
    // loader's worker first.
    void GoToLocation(const Kv::PageLocation& location) override;
    // The same, then runs shown once the place shows.
    void GoToLocation(const Kv::PageLocation& location, std::function<void()> shown);
    void GoToAppLink(const std::string& text) override;
    void SetFacingPages(bool on);
    void OnFacing();
    void OnOptimalZoom();
    // Applies a zoom (-2 the section's optimal one) to the page control and the live state.
    void SetZoom(double zoom);
    double GetSectionDefaultZoom();
    // The zoom the user chose last, kept in the preferences as the text the "Saved on Exit"
    // default zoom reads.
    void StoreZoomScale(double zoom);
    // The zoom the preferences give a directory's page shown afresh: the options' default zoom,
    // for "Saved on Exit" the zoom stored last (a scale above the largest counts as the
    // largest).
    double GetPreferredZoom() const;
    // Opens any link text through the view's links (ViewLinks); wrap lets the catalogue's
    // redirector wrap web addresses. True when something was started.
    bool OpenLink(const std::string& link, bool wrap);
    ViewLinks& GetLinks() { return links_; }
    MFC_Controls::PageCtrl* GetCurrentPageControl() const { return current_; }
    MFC_Controls::KvfCtrl* GetKvfControl() const { return kvf_; }
    // Null until the first web page or picture cover shows.
    MFC_Controls::HtmlCtrl* GetWebControl() const { return web_; }
    Kv::Document* GetShownDocument() const { return shownDocument_.get(); }
    // Where page-view reports go: the log host by default (host, port and the pairs).
    using PageViewSender =
        std::function<void(v5r::WebLogParams&, const std::string&, std::int32_t)>;
    void SetPageViewSender(PageViewSender sender) { pageViewSender_ = std::move(sender); }

    // The toolbar (ViewToolbar, KvViewToolbar.cpp): the row shown for the selected tab, and
    // the commands of its own buttons.
    ViewToolbar& GetToolbar() { return *toolbar_; }
    MFC_Controls::SkinButtonCtrl* GetButton(int id) const;
    wxTextCtrl* GetPageBox() const;
    // Shows the buttons the selected tab has and places them in the row.
    void UpdateControlStates();
    void OnLogo();
    void OnCart();
    // The page export button: the installed export, then the focus back to the page.
    void OnPageExport();
    void OnHelp();
    void OnToggleTitleView();
    void OnToggleTabsPane();
    void OnClose();
    // The production logging choice of buttons 1030, 1031 and 1041 (0 rasterize areas, 1
    // links, 2 comments) and their looks.
    void SetCommentKind(int kind);
    bool IsTabsPaneHidden() const { return tabsPaneHidden_; }

    // The newly shown book's settings (KvViewSection.cpp): the window title becomes its name, the
    // page control takes its link frame styles, the link colouring and its selection colour.
    void SetUpBook();
    // The page control's link frames: boxes around every link while links are placed one
    // after another (production), else the book's link styles.
    void ApplyLinkStyle(bool production);
    // The newly entered section's page-control settings (KvViewSection.cpp): its knockout
    // colour, its render flags and its text layer; then the toolbar for it.
    void SetUpSection();
    // The title view shows the word at the caret while the magnifier is on.
    void RefreshTitle();
    // Draws the location's rectangles on the shown page (a spread's right page moved into the
    // spread) in a colour (0x00BBGGRR), or marks the word at its point.
    void OutlineLocation(const Kv::PageLocation& location, std::uint32_t rgb,
                         const std::string& flags = {});
    // What the panes ask around a chosen hit (KvViewSection.cpp): a page-view report of the
    // log type with the heading and business name, and the removal of the outlines.
    void ReportPageView(std::int32_t page, std::int32_t type, const std::string& heading,
                        const std::string& business, std::int32_t count);
    void ClearPageOutlines();
    bool IsDoubleTruckShown() const;
    // The page the previous-page command turns to: the one before the shown page, or before
    // the shown spread's left page.
    std::int32_t PreviousPageIndex() const;
    // The page the next-page command turns to: the one after the shown page, or after the
    // shown spread's right page.
    std::int32_t NextPageIndex() const;
    // Every " -" and "--" folded into "-".
    static std::string CleanHeadingText(std::string text);
    bool IsBookTabSelected() const;

private:
    void CreateToolbar();
    void MeasureSectionLabels();
    void ShowLogoForTab();
    std::unique_ptr<ViewToolbar> toolbar_;
    bool tabsPaneHidden_ = false;

public:
    // Sticky notes (ViewNotes, KvViewNotes.cpp): the open book's notes, null while notes and
    // highlights are both switched off; the add-note command; the note panes of the tabs
    // refreshed.
    Kv::StickyNoteList* GetNotes();
    void OnAddNote();
    void RefreshNotePanes();

private:
    void UpdateNoteTarget();
    ViewNotes notes_;

public:
    // The reverse search's lists (ViewListings, KvViewListings.cpp): the result list shown in
    // the page area on the Reverse Search tab, the hidden listing data list, the count label
    // beside them, the flags they share and the toolbar commands on the selected listings.
    ViewListings& GetListings() { return *listings_; }
    MFC_Controls::ReverseListCtrl* GetResultList() const {
        return listings_ ? listings_->GetResultList() : nullptr;
    }
    MFC_Controls::ReverseListCtrl* GetDataList() const {
        return listings_ ? listings_->GetDataList() : nullptr;
    }
    MFC_Controls::ListingFlags& GetListingFlags() { return listings_->GetFlags(); }
    // The row-count label beside button 1032.
    void SetResultCountText(const wxString& text);
    wxString GetResultCountText() const;
    // The banner strip's progress bar, at most 100.
    void SetSearchProgress(int percent);
    void EnableReversePaneControlA(bool enable);
    void EnableReversePaneControlB(bool enable);
    // Shows the result list in the page area (view kind 3).
    void ShowResultList();
    // The focus to the result list.
    void RestoreFocus();
    // The selected listings to a delimited file (toolbar button 1036).
    void OnExportListings();
    // The selected listings printed as labels or a report list (toolbar button 1014 on the
    // Reverse Search tab).
    void PrintListings();

public:
    // Banners (ViewBanners, KvViewBanners.cpp): the rotation of the book's and the section's
    // banners in the banner strip, polled every second; the download progress in its bar.
    ViewBanners& GetBanners() { return *bannerRotation_; }
    ViewDownloadProgress& GetDownloadProgress() { return *progress_; }
    // Takes changed banners from the rotation into the strip.
    void UpdateBanners();

public:
    // The view menu and the highlighter (KvViewCommands.cpp).
    // The view menu's entries for the live zoom, the section and what the page area shows.
    std::unique_ptr<wxMenu> MakeViewMenu();
    // Pops the view menu up under its button and runs the chosen entry.
    void OnViewMenu();
    // Runs the command of a button or menu id through the command table (ViewCommandTable) if
    // it can run now; false for an id of no command.
    bool RunCommand(int id);
    // The highlighter and the page control's context menu (ViewHighlighter).
    ViewHighlighter& GetHighlighter() { return highlighter_; }

private:
    void CreateBorders();
    void PlaceBorders(const wxRect& frame);
    void StartBanners();
    void StartBannerTicks();
    void SetHeadingBanners();
    // Made with the border lines.
    std::unique_ptr<ViewBanners> bannerRotation_;
    std::unique_ptr<ViewDownloadProgress> progress_;
    bool BannersWanted() const;
    void ShowBannersForTab();

private:
    void CreateListingChildren();
    void ShowListingsForTab(ViewTabs::Kind kind);
    void UpdateSelectedCount();
    // Made with the view's children, after the page controls.
    std::unique_ptr<ViewListings> listings_;

private:
    void CreateDisplayChildren();
    void PlaceDisplayControls(const wxRect& area);
    void UsePageControl(MFC_Controls::PageCtrl* control);
    bool TakeCover(std::int32_t& page);
    bool FollowOpenAction();
    void ApplyPageZoom(std::int32_t page);
    void ShowPageArea(std::int32_t kind);
    MFC_Controls::HtmlCtrl* WebControl();
    void TrustBookPages();
    std::string TrimmedLabel(std::int32_t page);
    std::string TrimmedLabel(Kv::Document& document, std::int32_t page) const;
    void LogPageView(std::int32_t page);
    void OnPageGoTo(RegisteredMessageEvent& event);
    void OnPageGoToR(RegisteredMessageEvent& event);
    void ShowLinkedSection(std::int32_t section, double zoom, std::int32_t kind,
                           const v5r::Rect& rect, std::int32_t page);
    void OnPageLaunch(RegisteredMessageEvent& event);
    void OnPageSelection(RegisteredMessageEvent& event);
    void OnPageUrl(RegisteredMessageEvent& event);
    void OnHtmlUrl(RegisteredMessageEvent& event);
    void OnHtmlApp(RegisteredMessageEvent& event);
    void FollowAppLink(const std::string& text);
    bool OpenLinkedSection(const Kv::KvStateItem& before, std::int32_t index, bool& opened);
    bool FindHeading(const std::string& heading, Kv::PageLocation& location);

    MFC_Controls::KvfCtrl* kvf_ = nullptr;
    MFC_Controls::HtmlCtrl* web_ = nullptr;
    MFC_Controls::PageCtrl* current_ = nullptr;
    std::shared_ptr<Kv::Document> shownDocument_;
    // The section whose page or cover is shown; null forces the next SetPage to show anew.
    Kv::Section* shownSection_ = nullptr;
    // Set while a cover shows and at the start: the next page takes its zoom afresh.
    bool zoomReset_ = true;
    bool forcedFacing_ = false;
    PageViewSender pageViewSender_;
    // The page control's log of pages reached by links inside the document; it reports through
    // the page-view sender.
    std::unique_ptr<Kv::PageViewLog> linkViewLog_;

private:
    void CreateTabs();
    void AddTabsForBook(Kv::Book& book);
    void ChooseStartTab();
    void ResetTabStates();
    void SaveTabState();
    void ShowAppLinkTab(const Kv::KvStateItem& before);
    void OnTabChanging();
    void OnTabChanged();
    void TakeTabPlace(ViewTabs::Kind kind, Kv::KvStateItem& target) const;
    void ShowTab(int index);
    void LayoutTabStrip(const wxRect& pageFrame);
    bool SwitchBook(const std::shared_ptr<Kv::Archive>& held, std::int32_t book,
                    const std::string& sectionName, std::int32_t page);
    bool OpenPlace(std::shared_ptr<Kv::Archive> catalogue, std::int32_t book,
                   const std::string& sectionName, std::int32_t page, bool upgradeCheck);
    bool OpenOtherBook(const std::shared_ptr<Kv::Archive>& held, Kv::Archive& target,
                       std::int32_t book, const std::string& sectionName, std::int32_t page,
                       bool upgradeCheck);
    bool UpgradeIfTooOld(Kv::Archive& catalogue, std::int32_t book);
    void EnterSection(std::int32_t section, std::int32_t page);
    void ToggleFacing();
    std::int32_t FacingPlace(v5r::Point& point);
    void TurnToPage(std::int32_t page);
    // Made last at the start, ended first at the close: its worker reads the catalogue's books.
    std::unique_ptr<ViewOnlineReads> reads_;
    void SetUpBookTabs();
    static std::string FailureText(const std::exception_ptr& error, const Kv::Book* book);
    static std::string BookFileFailure(const Kv::Book& book);
    void RestoreShown(const Kv::KvStateItem& before);
    std::unique_ptr<ViewTabs> tabs_;
    std::array<Kv::KvStateItem, ViewTabs::kKindCount> tabStates_;
    int tabChangeDepth_ = 0;

    void CreateChildren();
    void StartOnRequestedSection();
    void EnterRequestedSection();
    void SetUpStart();
    // The production mode the book's production record names (none when it names none); link
    // and clean-up logging start on the first page of the production range.
    void ApplyBookProductionMode();
    bool GoToRequestedHeading();
    std::shared_ptr<Kv::Document> OpenSectionDocument(Kv::Section& section);
    bool OpenSection(const std::shared_ptr<Kv::Archive>& held, std::int32_t bookIndex,
                     std::int32_t sectionIndex);
    bool OpenSectionOrAnother(const std::shared_ptr<Kv::Archive>& held, std::int32_t bookIndex,
                              std::int32_t sectionIndex);
    bool OpensQuietly(const std::shared_ptr<Kv::Archive>& held, std::int32_t bookIndex,
                      std::int32_t sectionIndex);
    bool ShowCurrentPage();
    void TellUnreadablePage(const std::exception_ptr& error);
    std::int32_t PageToRead(std::int32_t page);
    void ShowPageLabel();
    void ChangeZoom(double zoom);
    bool ShowState(const Kv::KvStateItem& target, std::string& message);
    void StepHistory(int direction);
    void ShowLocation(const Kv::PageLocation& location);
    void RestorePlaceOnPage(const Kv::KvStateItem& target);
    void OnPageScrolled(RegisteredMessageEvent& event);
    void ShowStateWebPage(const Kv::KvStateItem& target);
    void UpdateButtons();
    void OnButton(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnContentPainted();

    ViewHost& app_;
    ViewDocument& document_;
    Kv::KvStateHistory history_;
    Kv::Book* book_ = nullptr;
    Kv::Section* section_ = nullptr;
    std::shared_ptr<Kv::Document> sectionDocument_;
    // The section's pages have text at the caret for the title view to show (set with the
    // section's text layer).
    bool sectionHasTitleText_ = false;
    std::int32_t shownPage_ = -1;
    MFC_Controls::PdfCtrl* pdf_ = nullptr;
    ViewProduction production_{app_, *this};
    ViewCommandTable commands_{*this};
    ViewLinks links_{*this, app_};
    ViewHighlighter highlighter_{*this};
    MFC_Controls::KvViewCtrl* title_ = nullptr;
    MFC_Controls::BannerWnd* banners_ = nullptr;
    bool painted_ = false;
    KvOptions::ViewSettings settings_;
};
