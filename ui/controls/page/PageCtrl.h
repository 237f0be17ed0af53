#pragma once
// The window that shows one page of the current section: paper, page frame and blank page
// interior, the page laid out at the zoom (fit page, fit width or a scale), its own scroll
// bars, the page label, and the scroll message to the parent at the end of each scroll. The
// page kinds derive from it and draw the page itself.
//
// Coordinate spaces: page space (the page's units), page-image pixels (from the top-left
// corner of the zoomed page, independent of scrolling) and client pixels. A page-image point
// (x, y) lies at client (view left + x - horizontal position, view top + y - vertical
// position).

#include <wx/cmndata.h>
#include <wx/control.h>
#include <wx/scrolbar.h>
#include <wx/weakref.h>

class wxPrintout;

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/core/Rect.h"
#include "ui/controls/page/PageLayout.h"

class PdfLink;

namespace Kv {
class Page;
class PageLocation;
class StickyNote;
class StickyNoteList;
}

namespace MFC_Controls {

class SheetPrintout;
class StickyNoteCtrl;

class PageCtrl : public wxControl {
public:
    // Where the notes of the page come from and where new ones go: the book's notes and the
    // place the view shows. The view fills it whenever it changes book, section or page.
    struct NoteTarget {
        Kv::StickyNoteList* notes = nullptr;
        std::string cataloguePath;
        std::string bookCode;
        std::int32_t bookYear = 0;
        std::int32_t sectionIndex = 0;
        std::int32_t pageIndex = 0;
        // The shown section's name and type number, and the title of its article at a place of
        // its page (empty where there is none; none when the section's file cannot be read,
        // which the view has told); a new note keeps them.
        std::string sectionName;
        std::int32_t sectionType = 0;
        std::function<std::optional<std::string>(const Kv::PageLocation&)> articleTitleAt;
        // Runs after a note was added, moved to another page, edited or deleted (the view
        // refreshes its note panes).
        std::function<void()> notesChanged;
        // Tells the user something in the program's message box.
        std::function<void(const std::string&)> tell;
    };

    static constexpr int kVerticalBarId = 0x403C;
    static constexpr int kHorizontalBarId = 0x403D;
    // A scroll step of the arrows, and of a wheel notch.
    static constexpr int kLineStep = 10;
    static constexpr int kWheelStep = 300;
    static constexpr int kFirstNoteId = 1000;

    // Made without a window; Create or CreateFromStatic makes it.
    PageCtrl() = default;
    ~PageCtrl() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);

    // Takes the place of the placeholder window of that id in the parent: same rectangle and
    // id, right behind it, then destroys it. False when there is no such placeholder.
    bool CreateFromStatic(int id, wxWindow* parent);

    // The page kinds.
    virtual Kv::Page* GetPage() = 0;
    virtual void SetPage(Kv::Page* page) = 0;
    virtual bool HasSelection() = 0;
    virtual std::int32_t GetCaretWordText(std::string& out) = 0;
    virtual v5r::Point GetSelectionPoint() = 0;
    virtual bool IsDisplayAdAt(double, double, bool) { return false; }
    virtual bool IsFillerAt(double, double, bool) { return false; }
    virtual bool HasWordsInRect(v5r::Point, v5r::Point) { return false; }
    // Whether a client point lies on one of the words selected from start to end (client
    // points, in reading order), as a highlight of those points is drawn.
    virtual bool IsOnWordsInRect(v5r::Point, v5r::Point, v5r::Point) { return false; }
    virtual bool IsArticleAt(double, double, bool) { return true; }
    virtual void FollowLink(PdfLink&) {}
    virtual void SetOffset(double x, double y);
    virtual void SetLinkFrameStyle(char, char) {}
    virtual void SetLinkFrameOption(std::int32_t) {}
    virtual void SetLinkFrameColors(std::uint32_t) {}
    virtual void SetMapLinkBase(const std::string&) {}
    virtual void SetDeviceFlag(std::int32_t) {}
    virtual void SetCaretAt(double x, double y, bool pageSpace) = 0;
    virtual void SetHighlightColor(std::uint32_t) {}
    virtual void SetKnockout(std::int32_t, std::uint32_t) {}
    virtual void ClearCaret() {}
    virtual void ClearHighlights() {}
    virtual void ClearSearchHits() {}
    virtual void InvalidateSearchHitsInRect(const v5r::Rect&) {}
    virtual void FindSearchHitsInRect(const v5r::Rect&, std::vector<v5r::Rect>&) {}
    virtual void AddHighlightAt(v5r::Rect, std::uint32_t, const std::string&, bool) {}
    virtual void AddSearchHitRect(const v5r::Rect&, std::uint32_t) {}
    virtual void AddPageHighlightRect(const v5r::Rect&, std::uint32_t) {}
    virtual void AddHighlightRect(const v5r::Rect&, std::uint32_t, const std::string&) {}
    virtual void ScrollToCaretWord(double, double, bool) {}
    virtual void CentreCaretWord() {}
    // Puts the text caret again on the word it stands on; nothing for pages without words.
    virtual void RefreshCaretWord() {}
    virtual v5r::Point PageToWindow(v5r::Point point) = 0;
    virtual v5r::Point WindowToPage(v5r::Point point) = 0;
    virtual v5r::Rect PageToDeviceRect(const v5r::Rect& rect) = 0;
    virtual v5r::Point PageToDevicePoint(v5r::Point point) = 0;
    virtual void EnableTextLayer() {}
    virtual void DisableTextLayer() {}
    virtual v5r::Rect SpreadToRightPageRect(const v5r::Rect& rect) { return rect; }
    virtual v5r::Point SpreadToRightPagePoint(double x, double y) { return {x, y}; }
    virtual v5r::Rect RightPageToSpreadRect(const v5r::Rect& rect) { return rect; }
    virtual v5r::Point RightPageToSpreadPoint(double x, double y) { return {x, y}; }
    virtual bool IsOnRightPage(double, double) { return false; }
    virtual bool IsOnLeftPage(double, double) { return false; }
    virtual void ShowNoteHighlights() {}
    virtual bool NeedsFullRepaint() { return false; }
    virtual void AfterRepaint() {}
    virtual void SetDeviceOrigin(double x, double y) = 0;
    virtual void SetDeviceZoom(double scale) = 0;
    // Prints what the control shows; 1 when a sheet was printed, else 0. Kinds of printing
    // are the page kinds' own; the base prints nothing.
    virtual std::int32_t Print(std::int32_t) { return 0; }
    // Runs the print job instead of the toolkit's printer and its dialog (a run into a file,
    // say); true when the job printed. An empty function restores the printer.
    using PrintJob = std::function<bool(wxPrintout&)>;
    void SetPrintJob(PrintJob job) { printJob_ = std::move(job); }

    // Zoom setting: < 0 fit page, 0 fit width, > 0 the scale.
    void SetZoom(double zoom);
    double GetZoom() const { return zoom_; }
    double GetScale() const { return layout_.scale; }
    double GetFitPageScale() const { return layout_.fitPageScale; }
    void ScrollTo(std::int32_t h, std::int32_t v);
    using wxControl::GetScrollPos;
    void GetScrollPos(std::int32_t& h, std::int32_t& v) const;
    void GetScrollPosition(double& h, double& v) const;
    // The page box times the scale, truncated.
    void GetPageSizePixels(std::int32_t& width, std::int32_t& height);
    void BringScrollBarsToTop();
    const PageLayout& GetLayout() const { return layout_; }
    const PageBox& GetViewArea() const { return layout_.viewArea; }
    double GetOffsetX() const { return offsetX_; }
    double GetOffsetY() const { return offsetY_; }
    bool IsThumbTracking() const { return tracking_; }
    wxScrollBar* GetVerticalBar() const { return vertical_; }
    wxScrollBar* GetHorizontalBar() const { return horizontal_; }

    // The page label: kept apart from the window's own text.
    void SetLabel(const wxString& label) override { label_ = label.utf8_string(); }
    wxString GetLabel() const override { return wxString::FromUTF8(label_); }
    // The label into a buffer of size bytes, always ended by a zero inside it; the characters
    // copied.
    std::size_t CopyLabel(char* buffer, std::size_t size) const;

    // The control takes the focus at its next paint, unless the focus moved on meanwhile (the
    // user clicked or typed elsewhere before the page was drawn).
    void RequestFocus();
    // Paints the whole control into the Cairo context as its paint handler paints the window.
    void PaintTo(cairo_t* cr) { DrawItem(cr); }
    // Runs once, on the window's thread after the paint handler, when a paint has shown a page.
    void WhenPagePainted(std::function<void()> painted) { pagePainted_ = std::move(painted); }
    // Whether the control's last paint showed its page (a page whose picture is still being
    // made shows none).
    bool ShowsPage() const { return pageShown_; }

    void SetNoteTarget(NoteTarget target) { noteTarget_ = std::move(target); }
    const NoteTarget& GetNoteTarget() const { return noteTarget_; }

    // The note windows of the shown page (PageCtrlNotes.cpp).
    void LoadStickyNotes();
    void RepositionStickyNotes();
    // Adds a note box in the middle of the control, or tells why it cannot.
    void AddStickyNote();
    void ClearStickyNotes();
    void MoveNoteWindows(int dx, int dy);
    void InvalidateNoteWindows();
    // Takes the window out of the list; the caller destroys it.
    void RemoveNoteWindow(StickyNoteCtrl* window);
    const std::vector<StickyNoteCtrl*>& GetNoteWindows() const { return noteWindows_; }
    // Writes the notes file; false, after telling the user, when it could not be written.
    // The notes stay in memory for the next save.
    bool SaveNotes();
    void NotesChanged();
    // A new note takes its place and the section's name, type and article there; false when the
    // article cannot be read, and the note is not to be added.
    bool PlaceNewNote(Kv::StickyNote& note, const Kv::PageLocation& location) const;

    // A scroll-bar action: the arrows, page steps, 11 and 12 (300 pixels up or down, the
    // wheel), top, bottom, thumb track and release.
    enum class ScrollCode { kLineUp, kLineDown, kPageUp, kPageDown, kWheelUp, kWheelDown,
                            kTop, kBottom, kThumbTrack, kEndScroll };
    void Scroll(wxOrientation orientation, ScrollCode code, std::int32_t thumb = 0);

protected:
    // Lays the page out for the client size and places the bars.
    void LayOut();
    // The page box after the page's rotation, in page units; 0 × 0 without a page.
    virtual void GetPageBoxSize(double& width, double& height);
    // Paints the page kind's picture inside the view area (the clip is set to it); false when
    // it has none to paint yet (a page still downloading, a drawing abandoned).
    virtual bool DrawPage(cairo_t* cr) = 0;
    // The device origin: view left + offset - horizontal position, the same vertically.
    double OriginX() const;
    double OriginY() const;
    std::int32_t GetFrameWidth() const { return frameWidth_; }
    std::int32_t GetBarWidth() const { return barWidth_; }
    std::int32_t HorizontalPosition() const { return layout_.horizontal.position; }
    std::int32_t VerticalPosition() const { return layout_.vertical.position; }
    void UpdateDevicePlacement();
    // Sends "PAGECTRL_MESSAGE_SCROLL_V5R" to the parent.
    void SendScrollMessage();
    // Prints through the installed job, else the toolkit's printer, whose dialog starts from the
    // choices of the job before; whether the printout was printed.
    bool RunPrinter(SheetPrintout& printout);

    NoteTarget noteTarget_;

private:
    // Moves the note windows to their notes' places for the layout and scroll positions.
    void PlaceNoteWindows();
    StickyNoteCtrl* MakeNoteWindow(const std::shared_ptr<Kv::StickyNote>& note, const wxRect& rect);

    void CreateBars();
    void ApplyBar(wxScrollBar* bar, const PageBar& state, const PageBox& place);
    void SetPosition(wxOrientation orientation, std::int32_t position);
    void OnPaint(wxPaintEvent& event);
    bool FocusStayedSinceRequest() const;
    // Whether it drew the page's picture.
    bool DrawItem(cairo_t* cr);
    void OnSize(wxSizeEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnBarScroll(wxScrollEvent& event);

    double offsetX_ = 0;
    double offsetY_ = 0;
    double zoom_ = 1.0;
    std::uint32_t paper_ = 0xFFFFFF;
    std::uint32_t frame_ = 0;
    std::int32_t frameWidth_ = 1;
    std::int32_t barWidth_ = 0;
    PageLayout layout_;
    wxScrollBar* vertical_ = nullptr;
    wxScrollBar* horizontal_ = nullptr;
    bool tracking_ = false;
    bool focusRequest_ = false;
    std::function<void()> pagePainted_;
    bool pageShown_ = false;
    // Where the focus was when the request was made, and whether it was anywhere.
    wxWeakRef<wxWindow> focusAtRequest_;
    bool focusedAtRequest_ = false;
    std::string label_;
    std::vector<StickyNoteCtrl*> noteWindows_;
    int nextNoteId_ = kFirstNoteId;
    // Set while the notes file cannot be written, so the user is told once, not at every step.
    bool notesUnsaved_ = false;
    // Wheel rotation not yet turned into whole notches (touchpads send small deltas).
    int wheelRest_ = 0;
    wxPrintDialogData printSetup_;
    PrintJob printJob_;
};

}  // namespace MFC_Controls
