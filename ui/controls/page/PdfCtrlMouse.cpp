// The PDF page control under the mouse: links, the caret click, the highlighter drag that
// stores a highlight note, the hover cursor and the link tooltip.
#include <wx/utils.h>

#include <algorithm>

#include "book/StateItem.h"
#include "book/StickyNote.h"
#include "book/StickyNoteList.h"
#include "book/sections/PageViewLog.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfLink.h"
#include "ui/controls/RegisteredMessages.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/page/LinkTipWindow.h"
#include "ui/controls/page/PdfCtrl.h"

namespace MFC_Controls {

namespace {

// Counted in characters, not bytes, and without the dots that Shortened appends.
constexpr std::size_t kNoteTextLength = 75;

// The first count characters of UTF-8 text and "..." when it is longer.
std::string Shortened(const std::string& text, std::size_t count) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted, so the cut falls
        // only where a character starts.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        // Reached only when one more character follows: text of exactly count characters is
        // returned whole, without dots.
        if (characters == count) return text.substr(0, i) + "...";
        ++characters;
    }
    return text;
}

// A drag point at 0,0 means not set; the drag code relies on this to tell a press on text from one
// that missed.
bool AtOrigin(v5r::Point point) { return point.x == 0 && point.y == 0; }

}  // namespace

const char* const PdfCtrl::kMapServiceAddress = "https://www.varolis.com/geomaps";

// Swaps the leading map service address for mapLinkBase_ and keeps the rest, such as the query, as
// it stands. The comparison is exact, and an address with another beginning is returned unchanged.
std::string PdfCtrl::MapLinkAddress(const std::string& uri) const {
    const std::string head = kMapServiceAddress;
    if (uri.compare(0, head.size(), head) != 0) return uri;
    return mapLinkBase_ + uri.substr(head.size());
}

// Returns null when no page is laid out, so callers may ask at any time. The link belongs to the
// page.
PdfLink* PdfCtrl::LinkAtClient(v5r::Point client) {
    if (!page_ || !GetLayout().hasPage) return nullptr;
    return page_->GetLinkAt(device_.DeviceToPagePoint(client));
}

// Follows the link at once, without the page reader that a clicked link may go through.
void PdfCtrl::FollowLink(PdfLink& link) { DoLinkAction(link); }

// Only links within the document wait for the reader, and only when one is set; the others act
// immediately. The callback holds a pointer to this control, so it must not run after the control
// is gone.
void PdfCtrl::FollowClickedLink(PdfLink& link) {
    if (!linkPageReader_ || link.GetActionType() != PdfLink::kGoTo) return DoLinkAction(link);
    // The link belongs to the page shown, which may have left the ring by the time its target
    // is in: the turn follows a copy, which borrows the same objects of the document.
    linkPageReader_(link, [this, copy = PdfLink(link)]() mutable { DoLinkAction(copy); });
}

void PdfCtrl::DoLinkAction(PdfLink& link) {
    wxBusyCursor wait;
    switch (link.GetActionType()) {
        case PdfLink::kGoTo: {
            // A document's open action is followed before the control shows a page of it.
            PdfDocument* document = page_ ? page_->GetDocument() : link.GetDocument();
            if (!document) return;
            // Zoom and kind are taken before SetPage, because the link may belong to the page that
            // the turn lets go. Nothing below SetPage may read the link.
            const double zoom = link.GetDestZoom();
            const std::int32_t kind = link.GetDestKind();
            std::int32_t index = 0;
            v5r::Rect ignored;
            // When the destination gives no page index, the page number stored in the link is used
            // for the log instead.
            if (!link.GetDestPageIndex(index, ignored)) index = link.GetDestPageNumber();
            if (pageViewLog_) pageViewLog_->Send(index, 2, "", "", 0);
            PdfPage* target = nullptr;
            v5r::Rect rect;
            // An unresolved destination clears the target, so the control then shows no page, and
            // the caret and scroll steps below are skipped.
            if (!document->GetLinkDestination(link, target, rect)) target = nullptr;
            SetPage(target);
            if (kind == PdfLink::kXYZ || kind == PdfLink::kFitR) {
                // A zoom of 0 in such a destination means that the current zoom is kept.
                if (zoom != 0) SetZoom(zoom);
            } else if (kind == PdfLink::kFitH || kind == PdfLink::kFitBH) {
                SetZoom(0);
            } else {
                SetZoom(-1);
            }
            if (page_) {
                // A point slightly inside the destination's corner, so that it meets the text and
                // not its edge. Page y grows upwards: 72,700 becomes 78,694.
                const v5r::Point point{rect.x + 6, rect.y - 6};
                // The caret moves only if the point lies on an article, but the view scrolls to
                // the point in either case.
                if (IsArticleAt(point.x, point.y, true)) SetCaretAt(point.x, point.y, true);
                ScrollToCaretWord(point.x, point.y, true);
            }
            // Sent last, when page, zoom and caret are already those of the destination.
            RegisteredMessageEvent message(PAGECTRL_MESSAGE_GOTO_V5R, this);
            RegisteredMessages::SendToParent(this, message);
            return;
        }
        case PdfLink::kGoToR:
        case PdfLink::kLaunch: {
            RegisteredMessageEvent message(link.GetActionType() == PdfLink::kGoToR
                                               ? PAGECTRL_MESSAGE_GOTOR_V5R
                                               : PAGECTRL_MESSAGE_LAUNCH_V5R,
                                           this);
            // A pointer to the caller's link, not a copy; the message does not own it.
            message.link = &link;
            RegisteredMessages::SendToParent(this, message);
            return;
        }
        case PdfLink::kURI: {
            RegisteredMessageEvent message(PAGECTRL_MESSAGE_URL_V5R, this);
            // Only this message carries the mapped address; the tooltip and the flyover message
            // show the link's own one.
            message.text = MapLinkAddress(link.GetURI());
            RegisteredMessages::SendToParent(this, message);
            return;
        }
        default:
            return;
    }
}

// The press goes to the first taker: a production tool, then the highlighter, then a link, then
// the caret. With the highlighter on, links are not followed, as each of its paths returns.
void PdfCtrl::OnLeftDown(wxMouseEvent& event) {
    SetFocus();
    const v5r::Point point{static_cast<double>(event.GetX()), static_cast<double>(event.GetY())};
    if (!page_) return;
    if (StartProductionTool(point)) return;
    if (highlighter_) {
        drag_ = std::make_unique<Drag>();
        // Without a text layer the drag stays with no start point, and the release then ends it
        // without a note.
        if (!device_.GetTextLayer()) return;
        if (device_.IsArticleAt(point.x, point.y) &&
            device_.IsValidWord(device_.FindWordAt(point))) {
            drag_->start = point;
            // Captured so that moves and the release still arrive when the pointer leaves the
            // window.
            CaptureMouse();
            return;
        }
        EndDrag();
        return;
    }
    if (PdfLink* link = LinkAtClient(point)) {
        FollowClickedLink(*link);
        return;
    }
    if (!device_.GetTextLayer() || !device_.IsArticleAt(point.x, point.y)) return;
    if (!device_.IsValidWord(device_.FindWordAt(point))) return;
    // Reached only for a press on a valid word, so a click on empty paper leaves the caret and the
    // selection where they were.
    device_.SetCaretAt(point);
    Refresh(false);
    ScrollWordIntoView();
    RegisteredMessageEvent message(PAGECTRL_MESSAGE_SELECTION_V5R, this);
    RegisteredMessages::SendToParent(this, message);
}

void PdfCtrl::OnLeftUp(wxMouseEvent& event) {
    if (HasCapture()) ReleaseMouse();
    event.Skip();
    const v5r::Point point{static_cast<double>(event.GetX()), static_cast<double>(event.GetY())};
    // A band or a drag ends where the button is let go, whatever motion came before: the
    // toolkit drops the moves of a fast drag that come while an earlier one is still on its way.
    if (bandStart_) {
        StretchBand(point);
        EndBand();
        return;
    }
    // A drag without a start is not stretched, but EndDrag still runs to clear it away; with no
    // drag at all it does nothing.
    if (drag_ && !AtOrigin(drag_->start) && device_.GetTextLayer()) DragTo(point);
    EndDrag();
}

void PdfCtrl::OnMotion(wxMouseEvent& event) {
    const v5r::Point point{static_cast<double>(event.GetX()), static_cast<double>(event.GetY())};
    if (bandStart_) {
        StretchBand(point);
        return;
    }
    if (drag_) {
        // The button is up though no release ended the drag, so it is finished here with the last
        // end point it recorded.
        if (!event.LeftIsDown()) {
            if (HasCapture()) ReleaseMouse();
            EndDrag();
            return;
        }
        if (device_.GetTextLayer()) DragTo(point);
        return;
    }
    // UpdateCursor reads page_ without a test of its own when the highlighter is on.
    if (!page_) return;
    UpdateCursor(point);
}

void PdfCtrl::OnLeave(wxMouseEvent& event) {
    HideLinkTip();
    event.Skip();
}

const wxPoint PdfCtrl::kCrossHairHotSpot(15, 15);

// Returns the cursor of the current production tool, or 0 when none applies. linksShow tells
// whether links under the pointer still take part; where it is set to false a cursor is always
// returned. For kRasterize the comment kind decides: 1 keeps links and gives the link cursor, 2
// gives the hand, others the rasterize cursor.
int PdfCtrl::ToolCursor(bool& linksShow) {
    linksShow = true;
    if (!host_ || !host_->ToolsOn()) return 0;
    switch (host_->CurrentTool()) {
        case ProductionTool::kOnlineDisplayAd:
            linksShow = false;
            return kDisplayAdCursor;
        case ProductionTool::kRasterize: {
            const int kind = host_->CommentKind();
            if (kind == 1) return kLinkCursor;
            linksShow = false;
            return kind == 2 ? kHandCursor : kRasterizeCursor;
        }
        case ProductionTool::kRasterizeLogging:
            linksShow = false;
            return kRasterizeCursor;
        case ProductionTool::kComment:
        case ProductionTool::kDisplayAdLinking:
            linksShow = false;
            return kHandCursor;
        case ProductionTool::kUrl:
        case ProductionTool::kContinuousUrl:
        case ProductionTool::kUrlLogging:
            return kLinkCursor;
        case ProductionTool::kNone:
            break;
    }
    return 0;
}

void PdfCtrl::UpdateCursor(v5r::Point client) {
    bool linksShow = true;
    const int tool = ToolCursor(linksShow);
    // Tools that ignore links settle the cursor here, and a tooltip left from before has to go.
    // The hand keeps its hot spot at the corner, while the other cursors are aimed by their
    // centre.
    if (!linksShow) {
        SetCursor(
            UiResources::LoadCursor(tool, tool == kHandCursor ? wxPoint() : kCrossHairHotSpot));
        HideLinkTip();
        return;
    }
    // A tool's own cursor takes precedence, so the highlighter shapes appear only when no tool
    // gives one: a cross over a bead, an I-beam elsewhere.
    if (highlighter_ && tool == 0) {
        const bool overBead = page_->HasBeadAt(device_.DeviceToPagePoint(client));
        SetCursor(overBead ? wxCursor(wxCURSOR_CROSS) : wxCursor(wxCURSOR_IBEAM));
        HideLinkTip();
        return;
    }
    UpdateLinkTip(client, tool);
}

void PdfCtrl::UpdateLinkTip(v5r::Point client, int toolCursor) {
    PdfLink* link = LinkAtClient(client);
    if (!link) {
        // The null cursor gives the window its default back.
        SetCursor(toolCursor ? UiResources::LoadCursor(toolCursor, kCrossHairHotSpot)
                             : wxNullCursor);
        HideLinkTip();
        return;
    }
    SetCursor(UiResources::LoadCursor(kHandCursor));
    const bool web = link->GetActionType() == PdfLink::kURI;
    if (web && host_ && host_->ToolsOn()) {
        // Created on first use and kept. As a child window it is destroyed by the toolkit together
        // with this control.
        if (!linkTip_) linkTip_ = new LinkTipWindow(this);
        const wxPoint screen =
            ClientToScreen(wxPoint(static_cast<int>(client.x), static_cast<int>(client.y)));
        linkTip_->ShowAt(link->GetURI(), screen);
    } else {
        HideLinkTip();
    }
    // Sent for web links with or without tools on, and again for each move over the link.
    if (web) {
        RegisteredMessageEvent message(PAGECTRL_MESSAGE_FLYOVER_V5R, this);
        message.text = link->GetURI();
        RegisteredMessages::SendToParent(this, message);
    }
}

void PdfCtrl::HideLinkTip() {
    if (linkTip_ && linkTip_->IsShown()) linkTip_->Hide();
}

// Selects the text between the press and the given point and shows it for the time of the drag
// only. EndDrag drops these highlights and puts lasting ones in their place.
void PdfCtrl::DragTo(v5r::Point point) {
    drag_->end = point;
    std::vector<v5r::Rect> boxes;
    // A copy goes to SelectRect, so drag_->end keeps the mouse point itself.
    v5r::Point end = point;
    device_.GetTextDevice().SelectRect(drag_->start, end, boxes);
    // The old and new selections are repainted whole: the tint is composed at paint time.
    for (const v5r::Rect& box : drag_->selection) InvalidateClient(box, 0);
    device_.ClearPageHighlights();
    const PdfRGB color{dragColor_[0], dragColor_[1], dragColor_[2]};
    for (const v5r::Rect& box : boxes) {
        InvalidateClient(box, 0);
        device_.AddPageHighlightRect(box, color);
    }
    // Kept so that the next move, or the end of the drag, knows which boxes to repaint.
    drag_->selection = std::move(boxes);
}

void PdfCtrl::EndDrag() {
    if (!drag_) return;
    // A press released without a move has no end yet; the start is used for both, and the text is
    // looked up at that single point.
    if (AtOrigin(drag_->end)) drag_->end = drag_->start;
    // Takes the drag out of the control first, so the mouse handlers see no drag while the note is
    // being stored.
    const std::unique_ptr<Drag> drag = std::move(drag_);
    for (const v5r::Rect& box : drag->selection) InvalidateClient(box, 1);
    device_.ClearPageHighlights();
    // Presses that missed the text end here, after the highlights are cleared but before any note
    // is made.
    if (AtOrigin(drag->start)) return;
    std::vector<v5r::Rect> boxes;
    std::string text;
    device_.GetTextInRect(drag->start, drag->end, boxes, text);
    if (text.empty()) return;
    const PdfRGB color{dragColor_[0], dragColor_[1], dragColor_[2]};
    for (const v5r::Rect& box : boxes) {
        InvalidateClient(box, 1);
        // Stored in page units and mapped again at each paint, so the mark stays on its text when
        // the view scrolls or zooms.
        device_.AddSearchHitRect(device_.DeviceToPageRect(box), color);
    }
    StoreHighlightNote(*drag, text);
}

// Builds a highlight note from the finished drag. The page and section come from the current state
// item when there is one, otherwise from the note target.
void PdfCtrl::StoreHighlightNote(const Drag& drag, const std::string& text) {
    if (!noteTarget_.notes || !page_) return;
    const Kv::StateItem* state = Kv::StateItem::GetCurrent();
    std::int32_t pageIndex = state ? state->pageIndex : noteTarget_.pageIndex;
    const std::int32_t sectionIndex = state ? state->sectionIndex : noteTarget_.sectionIndex;
    v5r::Point start = device_.DeviceToPagePoint(drag.start);
    v5r::Point end = device_.DeviceToPagePoint(drag.end);
    if (page_->IsDoubleTruck()) {
        // The start point alone decides the side, so a drag across the fold belongs to the page it
        // began on, with its end given in that page's coordinates. Left pages have even indexes:
        // on the spread of 4 and 5, a start on the right turns 4 into 5, and one on the left turns
        // 5 into 4.
        if (IsOnRightPage(start.x, start.y)) {
            start = SpreadToRightPagePoint(start.x, start.y);
            end = SpreadToRightPagePoint(end.x, end.y);
            if (pageIndex % 2 == 0) ++pageIndex;
        } else if (pageIndex % 2 != 0) {
            --pageIndex;
        }
    }
    Kv::PageLocation location(pageIndex, start.x, start.y);
    location.SetRectangles({v5r::Rect::FromCorners(start.x, start.y, end.x, end.y)});
    location.SetSectionIndex(sectionIndex);
    location.SetBookCode(noteTarget_.bookCode);
    location.SetBookYear(noteTarget_.bookYear);
    location.SetCataloguePath(noteTarget_.cataloguePath);
    auto note = std::make_shared<Kv::StickyNote>();
    // If no place is found for the note, nothing is added or saved.
    if (!PlaceNewNote(*note, location)) return;
    note->SetKind(Kv::StickyNote::kHighlight);
    // The title keeps the whole selected text; only the note's text is shortened.
    note->SetTitle(text);
    note->SetText(Shortened(text, kNoteTextLength));
    // Packed with red in the lowest byte: red 255, green 255, blue 0 gives 0x00FFFF.
    note->SetColor(static_cast<std::uint32_t>(dragColor_[0]) |
                   static_cast<std::uint32_t>(dragColor_[1]) << 8 |
                   static_cast<std::uint32_t>(dragColor_[2]) << 16);
    // The note joins the list before the save, so that the save includes it, and the change is
    // announced last.
    noteTarget_.notes->Add(note);
    SaveNotes();
    NotesChanged();
}

}  // namespace MFC_Controls
