#pragma once
// The page control of PDF pages and two-page spreads. It renders through its interactive
// screen device, which also carries the page's text layer (caret, words) and the three
// highlight lists. A page is rendered once per (page or spread, scale, rotation) into a
// picture kept in a small cache; caret tint, highlights, search hits, link frames and the
// rubber band are composed over the picture at paint time, so scrolling and caret moves never
// render. Rendering happens in the paint of the page that is shown then: pages turned past
// before a paint are never rendered, and a render gives way to the user: a key or mouse
// button pressed while it runs abandons it (nothing of it is kept) and the control paints
// again once the press is handled, so only the page the user stops on is drawn. A page whose
// render was abandoned is rendered to the end the next time, so presses that leave the page
// shown (typing elsewhere, say) cannot keep it from being drawn. A page whose objects are still
// downloading is not rendered until they are all in, so a paint never waits for the network.
// At idle the following page or
// spread may be rendered ahead, giving way in the same way. A render never stands beside a
// full picture cache: room is made first, and the picture dropped lends its pixels to the new
// one (PictureMemory). The two devices (shown page, page ahead) share one set of render planes,
// and a picture is rendered in strips, so the planes stay small beside the pictures.

#include <wx/cmndata.h>
#include <wx/prntbase.h>
#include <wx/timer.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "book/PageLocation.h"
#include "ui/controls/page/PageCtrl.h"
#include "ui/controls/page/PagePictureCache.h"
#include "ui/controls/page/PdfScreenDevice.h"
#include "ui/controls/page/ProductionHost.h"

class PdfDocument;
class PdfPage;
class PdfDoubleTruck;
class PdfDevice_for_DType_Image;

namespace Kv {
class PageViewLog;
}

namespace input {
class PendingPresses;
}

namespace MFC_Controls {

class LinkTipWindow;
class PdfPrintout;

class PdfCtrl : public PageCtrl {
public:
    PdfCtrl() = default;
    PdfCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
            const wxSize& size = wxDefaultSize);
    ~PdfCtrl() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);

    Kv::Page* GetPage() override;
    void SetPage(Kv::Page* page) override;
    bool HasSelection() override;
    std::int32_t GetCaretWordText(std::string& out) override;
    v5r::Point GetSelectionPoint() override;
    bool IsDisplayAdAt(double x, double y, bool pageSpace) override;
    bool IsFillerAt(double x, double y, bool pageSpace) override;
    bool HasWordsInRect(v5r::Point start, v5r::Point end) override;
    bool IsOnWordsInRect(v5r::Point start, v5r::Point end, v5r::Point point) override;
    bool IsArticleAt(double x, double y, bool pageSpace) override;
    void FollowLink(PdfLink& link) override;
    void SetOffset(double x, double y) override;
    void SetLinkFrameStyle(char inside, char outside) override;
    void SetLinkFrameOption(std::int32_t option) override { linkFrameOption_ = option; }
    void SetLinkFrameColors(std::uint32_t colors) override { linkFrameColors_ = colors & 0xFFFFFF; }
    void SetMapLinkBase(const std::string& base) override { mapLinkBase_ = base; }
    // The section's device flag: the device's render options (bit 0 rounds coordinates to
    // whole pixels), never the render flags that leave out text or images.
    void SetDeviceFlag(std::int32_t flag) override {
        device_.SetRenderOptions(static_cast<std::uint32_t>(flag));
    }
    // The production overlays' render flags (without text 1, without images 2); the page is
    // drawn anew with them.
    void SetOverlayFlags(std::uint16_t flags) {
        overlayFlags_ = flags;
        Refresh(false);
    }
    std::uint16_t RenderFlags() const { return overlayFlags_; }
    void SetCaretAt(double x, double y, bool pageSpace) override;
    void SetHighlightColor(std::uint32_t rgb) override;
    void SetKnockout(std::int32_t on, std::uint32_t rgb) override;
    void ClearCaret() override;
    void ClearHighlights() override;
    void ClearSearchHits() override;
    void InvalidateSearchHitsInRect(const v5r::Rect& rect) override;
    void FindSearchHitsInRect(const v5r::Rect& rect, std::vector<v5r::Rect>& out) override;
    void AddHighlightAt(v5r::Rect rect, std::uint32_t rgb, const std::string& key,
                        bool pageSpace) override;
    void AddSearchHitRect(const v5r::Rect& rect, std::uint32_t rgb) override;
    void AddPageHighlightRect(const v5r::Rect& rect, std::uint32_t rgb) override;
    void AddHighlightRect(const v5r::Rect& rect, std::uint32_t rgb,
                          const std::string& key) override;
    void ScrollToCaretWord(double x, double y, bool pageSpace) override;
    void CentreCaretWord() override;
    void RefreshCaretWord() override;
    v5r::Point PageToWindow(v5r::Point point) override;
    v5r::Point WindowToPage(v5r::Point point) override;
    v5r::Rect PageToDeviceRect(const v5r::Rect& rect) override;
    v5r::Point PageToDevicePoint(v5r::Point point) override;
    void EnableTextLayer() override { device_.SetTextLayer(1); }
    void DisableTextLayer() override { device_.SetTextLayer(0); }
    v5r::Rect SpreadToRightPageRect(const v5r::Rect& rect) override;
    v5r::Point SpreadToRightPagePoint(double x, double y) override;
    v5r::Rect RightPageToSpreadRect(const v5r::Rect& rect) override;
    v5r::Point RightPageToSpreadPoint(double x, double y) override;
    bool IsOnRightPage(double x, double y) override;
    bool IsOnLeftPage(double x, double y) override;
    void ShowNoteHighlights() override;
    bool NeedsFullRepaint() override { return false; }
    void AfterRepaint() override {}
    void SetDeviceOrigin(double x, double y) override;
    void SetDeviceZoom(double scale) override;
    void ClearPageHighlights();

    // Kind 1 prints the shown page on a sheet ("Directory Page"), any other kind the strip of
    // the page around the caret word ("Kiosk Strip"; nothing without a caret word). The
    // printer is asked for in the toolkit's print dialog, which starts from the choices of the
    // job before.
    std::int32_t Print(std::int32_t kind) override;

    // The view's highlighter switch and where its highlights go.
    void SetHighlighter(bool on) { highlighter_ = on; }
    bool IsHighlighterOn() const { return highlighter_; }
    // A rectangle of client pixels drawn as a dotted outline over the page; empty for none.
    void SetRubberBand(const wxRect& rect);
    // The page-view log that a followed go-to link reports to; none by default.
    void SetPageViewLog(Kv::PageViewLog* log) { pageViewLog_ = log; }
    // Reads what a clicked go-to link's page needs before the link turns to it: called with
    // the link and the turn, it runs the turn on the window's thread once that is in (at once
    // when nothing is to be read), or drops it. None by default: the link turns at once.
    using LinkPageReader = std::function<void(PdfLink& link, std::function<void()> turn)>;
    void SetLinkPageReader(LinkPageReader reader) { linkPageReader_ = std::move(reader); }
    // Whether the following page or spread is rendered ahead at idle (on by default).
    void SetRenderAhead(bool on) { renderAhead_ = on; }
    // Whether renders give way to key and button presses (on by default).
    void SetGiveWay(bool on) { giveWay_ = on; }
    // Called on the window's thread as a render of the shown page starts, with the page's
    // index, before the render asks for presses; a test's hold on the render. None by default.
    void SetRenderStartHook(std::function<void(std::int32_t pageIndex)> hook) {
        renderStartHook_ = std::move(hook);
    }

    // Production work on an area dragged over the shown page (client pixels). The exports
    // render from the control's own second copy of the shown file, so the page on screen is
    // left alone: ExportPageImage writes the area as a JPEG file, ExportPageRect as a PDF file.
    // RasterizeRect replaces the content under the area by one picture of it and saves the
    // page's document as an incremental update. An area that holds nothing of the page is
    // refused with "PdfCtrl::<operation>() - The area holds nothing of the page".
    void ExportPageImage(const wxRect& area, const std::string& path);
    void ExportPageRect(const wxRect& area, const std::string& path);
    void RasterizeRect(const wxRect& area);
    // The output width of an area export whose rendering is renderedWidth pixels wide.
    static std::int32_t ExportImageWidth(std::int32_t renderedWidth);

    // The production tools: with a host whose current tool is not kNone, a left press does
    // that tool's work instead of the user's (a dragged area is shown as a rubber band drawn
    // over the page). Every change of the PDF is saved at once; a book opened from a web
    // address is never changed.
    void SetProductionHost(ProductionHost* host) { host_ = host; }
    // Rasterizes the area as the rasterize tool does, without asking: the ".bak" copy, the
    // file opened again for editing, the change saved. False when it was refused or failed
    // (the host told the user why).
    bool RasterizeInPlace(const wxRect& area);
    // Asks once for a URL and writes it into the links placed in continuous URL mode.
    void AddLinkAnnotation();
    bool HasPendingLinks() const { return linksPending_ || !pendingLinks_.empty(); }
    // Appends "page|tag|x1|y1|x2|y2|text|" to the host's production log.
    void WriteProductionLogLine(std::int32_t pageIndex, const std::string& tag,
                                const v5r::Rect& rect, const std::string& text);
    // The PDF file written beside an area's JPEG file: a final ".jpg" becomes ".pdf".
    static std::string PdfPathOf(const std::string& jpegPath);

    PdfScreenDevice& GetDevice() { return device_; }
    const PagePictureCache& GetPictures() const { return pictures_; }
    // How many pictures were rendered, for the page shown and ahead.
    std::int32_t GetRenderCount() const { return renders_; }
    std::int32_t GetRenderAheadCount() const { return rendersAhead_; }
    // How many renders, of the page shown or ahead, were abandoned for a press.
    std::int32_t GetAbandonedCount() const { return abandoned_; }
    // The link tooltip, made when a link's address first shows with the production tools on;
    // null before.
    LinkTipWindow* GetLinkTip() const { return linkTip_; }
    // The cursor resource ids over the page: the link hand, and the production tools' cross
    // hairs for the online display-ad export, rasterizing and placing links.
    static constexpr int kHandCursor = 331;
    static constexpr int kDisplayAdCursor = 332;
    static constexpr int kRasterizeCursor = 333;
    static constexpr int kLinkCursor = 334;
    // The cross hairs' hot spot in their pictures.
    static const wxPoint kCrossHairHotSpot;
    PdfPage* GetShownPage() const { return page_; }

    // The address a URI link is sent as: the map-service head replaced by the map link base.
    std::string MapLinkAddress(const std::string& uri) const;
    // The map-service address compared with the head of URI links.
    static const char* const kMapServiceAddress;
    // How often a page still downloading is looked at.
    static constexpr std::chrono::milliseconds kDownloadPoll{100};

protected:
    bool DrawPage(cairo_t* cr) override;

private:
    struct Drag {
        v5r::Point start;
        v5r::Point end;
        // The word boxes (client pixels) selected at the last step.
        std::vector<v5r::Rect> selection;
    };

    PictureKey KeyOf(PdfPage* page) const;
    PictureArea VisibleArea() const;
    cairo_surface_t* PictureFor(PictureArea& covered);
    // Whether background readers still bring the shown page's objects in: a render would wait
    // for the network, so the page is rendered once they are done (WatchDownload).
    bool IsDownloading() const;
    void WatchDownload();
    void OnDownloadWatch(wxTimerEvent& event);
    // The check that abandons a render of the key for a waiting press; none when the control
    // does not give way or the key's last render was abandoned already.
    PdfScreenDevice::AbandonCheck AbandonCheckFor(const PictureKey& key);
    void ComposeOverlays(cairo_t* cr, cairo_surface_t* picture, const PictureArea& covered);
    void DrawLinkFrames(cairo_t* cr);
    void DrawCaretTint(cairo_t* cr, cairo_surface_t* picture, const PictureArea& covered);
    void OnIdle(wxIdleEvent& event);
    void RenderAhead();
    void RenderPageAhead(PdfPage& next);
    PdfDoubleTruck* Spread() const;
    std::int32_t PrintPages();
    std::int32_t PrintKioskStrip();
    // Runs the job through the toolkit's printer; the screen device is left as it was.
    std::int32_t RunPrintJob(PdfPrintout& printout);
    v5r::Point ToClient(double x, double y, bool pageSpace);
    void InvalidateClient(const v5r::Rect& rect, double grow);
    void ScrollWordIntoView();
    void DoLinkAction(PdfLink& link);
    // A link clicked on the page: a go-to link's page is read first through the link page
    // reader when there is one.
    void FollowClickedLink(PdfLink& link);
    PdfLink* LinkAtClient(v5r::Point client);

    void OnKeyDown(wxKeyEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    // Ends the highlighter drag, storing a highlight note when it selected text.
    void EndDrag();
    void DragTo(v5r::Point point);
    void StoreHighlightNote(const Drag& drag, const std::string& text);
    // The cursor for the mouse at the point, and the link tip with the production tools on.
    void UpdateCursor(v5r::Point client);
    void UpdateLinkTip(v5r::Point client, int toolCursor);
    // The cursor id of the production tool on (0 for none) and whether the links under the
    // mouse still show theirs.
    int ToolCursor(bool& linksShow);
    // The area in page space cut to the page box; throws a ProductionToolFault when nothing of
    // the page is left.
    v5r::Rect AreaOnPage(const wxRect& area, const v5r::Rect& box, const char* operation);
    // The page of the second copy of the shown file with the shown page's index.
    PdfDocument& WorkDocument();
    void RasterizeOnPage(PdfPage& page, const v5r::Rect& clip, double zoom);
    // Attaches the page to the device at the zoom, clips it to the area (page space) and
    // renders it; answers the clip in device pixels.
    static v5r::Rect PrepareRaster(PdfDevice_for_DType_Image& device, PdfPage& page,
                                   const v5r::Rect& clip, double zoom);
    // The work document opened, for editing, on the section's secondary file.
    PdfDocument& SecondaryDocument(const std::string& path);
    // Renders the shown page again after its content changed.
    void ReloadShownPage();

    // One page of the shown page or spread and a rectangle in that page's space.
    struct PagePart {
        PdfPage* page;
        std::int32_t index;
        v5r::Rect rect;
    };
    bool StartProductionTool(v5r::Point point);
    void StretchBand(v5r::Point point);
    void EndBand();
    void RunBandTool(ProductionTool tool, const wxRect& band);
    void ExportDisplayAd(const wxRect& band);
    void RasterizeSelection(const wxRect& band);
    void PlaceLink(const wxRect& band);
    void PlaceEmptyLink(const wxRect& band);
    void LogLink(const wxRect& band);
    void LogRasterize(const wxRect& band);
    void WriteComment();
    void LinkDisplayAd(v5r::Point point);
    std::vector<PagePart> PartsOf(const v5r::Rect& rect);
    // The page that holds a link placed over the rectangle of the shown page (on a spread the
    // half its lower left corner lies on), with the rectangle in that page's coordinates.
    PagePart LinkHomeOf(const v5r::Rect& rect);
    // Gives the link over the middle of the rectangle the address; false when there is none.
    // Saving marks the link's object for the document's next save.
    bool SetLinkAddress(PdfPage& page, const v5r::Rect& rect, const std::string& url, bool save);
    v5r::Rect BandOnPage(const wxRect& band);
    // False, after telling the user why, when the shown file came from a web address.
    bool IsEditable();
    // Makes the ".bak" copy of a file read linearly and opens it again for editing (always:
    // whether read linearly or not); false, after telling the user, when the copy failed.
    bool ReopenForEditing(bool always);
    // Saves the edits of the shown file. A failed save leaves the file as it was; the edits are
    // then dropped (see ReadFileAgain), so no later save writes them, and a ProductionToolFault
    // naming the file is thrown.
    void SaveEdits(PdfDocument& document);
    // Reads the shown file again, as it is on disk, and shows the page of the same index.
    void ReadFileAgain(PdfDocument& document);
    void InvalidateBand(const wxRect& band, int grow);
    void HideLinkTip();

    PdfPage* page_ = nullptr;
    PdfScreenDevice device_;
    PagePictureCache pictures_;
    std::unique_ptr<PdfScreenDevice> aheadDevice_;
    std::uint16_t overlayFlags_ = 0;
    std::int32_t renders_ = 0;
    std::int32_t rendersAhead_ = 0;
    std::int32_t abandoned_ = 0;
    bool renderAhead_ = true;
    bool giveWay_ = true;
    std::unique_ptr<input::PendingPresses> presses_;
    std::function<void(std::int32_t)> renderStartHook_;
    // The key of the render abandoned last, until a render of the shown page finishes.
    std::optional<PictureKey> abandonedKey_;
    bool aheadPending_ = false;
    // Polls the shown page's download until it is done, and paints the page then.
    wxTimer downloadWatch_;
    PictureKey lastPainted_;
    std::int32_t linkFrameOption_ = 0;
    std::uint32_t linkFrameColors_ = 0;
    std::string mapLinkBase_;
    std::array<std::uint8_t, 3> dragColor_{255, 255, 0};
    bool highlighter_ = false;
    std::unique_ptr<Drag> drag_;
    wxRect rubberBand_;
    LinkTipWindow* linkTip_ = nullptr;
    Kv::PageViewLog* pageViewLog_ = nullptr;
    LinkPageReader linkPageReader_;
    std::unique_ptr<PdfDocument> workDocument_;
    ProductionHost* host_ = nullptr;
    std::optional<wxPoint> bandStart_;
    ProductionTool bandTool_ = ProductionTool::kNone;
    std::vector<v5r::Rect> pendingLinks_;
    bool linksPending_ = false;
};

}  // namespace MFC_Controls
