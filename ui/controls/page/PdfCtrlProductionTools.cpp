// The PDF page control's production tools: what a left press does while the host names a
// tool. Areas are dragged as a rubber band that is drawn over the page at paint time.
#include <wx/utils.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "pdf/content/engine/PdfLiteralString.h"
#include "pdf/content/page/PdfDoubleTruck.h"
#include "pdf/content/page/PdfNote.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfBackupCopy.h"
#include "pdf/document/PdfBead.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfLink.h"
#include "support/core/FileFault.h"
#include "support/core/V5R_Exception.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/page/PageAreaCuts.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/controls/page/ProductionToolFault.h"

namespace MFC_Controls {

namespace {

using page_areas::Cut;
using page_areas::Reduced;

// Carries out the production tool the host names when the user presses on the page.
// StartProductionTool either runs a tool at once or starts a drag, StretchBand redraws the band
// from its fixed corner, and EndBand passes the finished rectangle to RunBandTool. Tools that edit
// the PDF go through ReopenForEditing first, since it may replace page_, and then take page units
// and page pointers from the fresh page. The band members last for one drag, while pendingLinks_
// and linksPending_ wait for AddLinkAnnotation to supply the address.
constexpr const char* kLocalOnly =
    "URL placement function requires LOCAL or LAN access (ie. not HTTP)";
constexpr const char* kWebBook =
    "This book was opened from a web address, so its PDF files cannot be changed. Open the book "
    "from a local or LAN folder to use the production tools.";
constexpr const char* kDisplayAdTitle = "** DISPLAY AD **";
constexpr const char* kNotFoundTitle = "** DISPLAY AD NOT FOUND **";
constexpr const char* kTextTitle = "** TEXT **";

// The length test must come first, because std::equal reads as many characters from text as the
// prefix has. The casts are needed because std::tolower is undefined for negative char values.
bool StartsWithNoCase(const std::string& text, const char* head) {
    const std::string prefix(head);
    if (text.size() < prefix.size()) return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

bool IsWebAddress(const std::string& path) {
    return StartsWithNoCase(path, "http:") || StartsWithNoCase(path, "https:");
}

bool HoldsSomething(const v5r::Rect& rect) { return rect.width > 0 || rect.height > 0; }

// New links and links that get their address later are both built from this, so their annotation
// text has the same form.
PdfNewAnnotation LinkOver(const v5r::Rect& rect, const std::string& url) {
    PdfNewAnnotation link;
    link.rect = rect;
    link.uri = url;
    return link;
}

// The link annotation a production log line asks for, written as the log's readers expect it:
// "<</Type /Annot", the URI action always present (an empty address as "/URI ()") and the
// address as a PDF string, so no character of it can end the string or the line.
std::string LoggedLinkText(const v5r::Rect& rect, const std::string& url) {
    char numbers[160];
    // A PDF rectangle is written as two corners, not as a corner and a size: x 10, y 20, width 30,
    // height 40 gives "10.00 20.00 40.00 60.00".
    std::snprintf(numbers, sizeof numbers, "%.02f %.02f %.02f %.02f", rect.x, rect.y,
                  rect.x + rect.width, rect.y + rect.height);
    return std::string("<</Type /Annot /Subtype /Link /Rect [") + numbers +
           "] /C [0 0 1] /Border [0 0 1] /A << /S /URI /URI " + PdfLiteralString(url) + " >> >>";
}

// Returns the path by value, so the text Guarded may need for its message outlives the page, which
// ReopenForEditing lets go of during the work.
std::string PathOf(PdfPage* page) {
    return page && page->GetDocument() ? page->GetDocument()->GetPath() : std::string();
}

// Runs one tool's work on the shown PDF file; a failure of it is told to the user instead of
// leaving the handler. A failure the tools did not word themselves came from reading the file
// (the engine's text names its own functions): the file is told as damaged.
template <typename Work>
void Guarded(ProductionHost& host, const std::string& pdf, Work&& work) {
    // The two worded faults are caught ahead of the general exception so that their own text
    // reaches the user; the last handler drops the exception's text for the damaged-file message.
    try {
        work();
    } catch (const v5r::FileFault& fault) {
        host.Tell(fault.what());
    } catch (const ProductionToolFault& fault) {
        host.Tell(fault.what());
    } catch (const V5R_EXCEPTION&) {
        host.Tell(v5r::FileFault::Text(pdf, v5r::FileFault::Kind::kDamaged));
    }
}

}  // namespace

// Swaps a ".jpg" ending of any case for ".pdf" and otherwise appends it: "shoe.JPG" gives
// "shoe.pdf", "shoe.jpeg" gives "shoe.jpeg.pdf". The size test keeps the unsigned subtraction from
// wrapping on names shorter than four characters.
std::string PdfCtrl::PdfPathOf(const std::string& jpegPath) {
    const std::string extension = ".jpg";
    const bool ends = jpegPath.size() >= extension.size() &&
                      StartsWithNoCase(jpegPath.substr(jpegPath.size() - extension.size()), ".jpg");
    return (ends ? jpegPath.substr(0, jpegPath.size() - extension.size()) : jpegPath) + ".pdf";
}

// The result says whether the press was taken by a tool, not whether the tool succeeded: a comment
// or ad link that fails inside Guarded still returns true. False leaves the press to the caller.
bool PdfCtrl::StartProductionTool(v5r::Point point) {
    if (!host_) return false;
    const ProductionTool tool = host_->CurrentTool();
    switch (tool) {
        case ProductionTool::kNone:
            return false;
        case ProductionTool::kComment:
            Guarded(*host_, PathOf(page_), [this] { WriteComment(); });
            return true;
        case ProductionTool::kDisplayAdLinking:
            Guarded(*host_, PathOf(page_), [this, point] { LinkDisplayAd(point); });
            return true;
        default:
            break;
    }
    // Set at the press, so it is true even if the drag turns out empty. AddLinkAnnotation and
    // ReadFileAgain reset it.
    if (tool == ProductionTool::kContinuousUrl) linksPending_ = true;
    bandTool_ = tool;
    bandStart_ = wxPoint(static_cast<int>(point.x), static_cast<int>(point.y));
    bool linksShow = true;
    const int cursor = ToolCursor(linksShow);
    SetCursor(cursor ? UiResources::LoadCursor(
                           cursor, cursor == kHandCursor ? wxPoint() : kCrossHairHotSpot)
                     : wxCursor(wxCURSOR_CROSS));
    // The capture keeps the moves and the release coming to this window when the pointer leaves it
    // during the drag.
    if (!HasCapture()) CaptureMouse();
    return true;
}

// Needs bandStart_ to be set, so it may run only between StartProductionTool and EndBand. The
// minimum and the absolute difference allow a drag in any direction: from (100, 80) to (60, 120)
// the band is x 60, y 80, 40 wide and 40 high.
void PdfCtrl::StretchBand(v5r::Point point) {
    const wxPoint end(static_cast<int>(point.x), static_cast<int>(point.y));
    SetRubberBand(wxRect(std::min(bandStart_->x, end.x), std::min(bandStart_->y, end.y),
                         std::abs(end.x - bandStart_->x), std::abs(end.y - bandStart_->y)));
}

void PdfCtrl::EndBand() {
    // Band and tool are copied before the reset below wipes them. Resetting first means the drag
    // is over whether the tool then finishes, is declined or fails.
    const wxRect band = rubberBand_;
    const ProductionTool tool = bandTool_;
    bandStart_.reset();
    bandTool_ = ProductionTool::kNone;
    SetRubberBand(wxRect());
    SetCursor(wxNullCursor);
    // A plain click, or a drag along one axis, leaves a side of zero and runs no tool.
    if (band.width <= 0 || band.height <= 0 || !page_ || !host_) return;
    Guarded(*host_, PathOf(page_), [&] { RunBandTool(tool, band); });
}

// StartProductionTool starts a band for any tool it does not handle itself, so a tool without a
// case here shows a band and then does nothing.
void PdfCtrl::RunBandTool(ProductionTool tool, const wxRect& band) {
    switch (tool) {
        case ProductionTool::kOnlineDisplayAd:
            return ExportDisplayAd(band);
        case ProductionTool::kRasterize:
            return RasterizeSelection(band);
        case ProductionTool::kUrl:
            return PlaceLink(band);
        case ProductionTool::kContinuousUrl:
            return PlaceEmptyLink(band);
        case ProductionTool::kUrlLogging:
            return LogLink(band);
        case ProductionTool::kRasterizeLogging:
            return LogRasterize(band);
        default:
            return;
    }
}

// On a spread the result is in spread units; PartsOf turns it into the units of the single pages.
v5r::Rect PdfCtrl::BandOnPage(const wxRect& band) {
    return device_.DeviceToPageRect(v5r::Rect(band.x, band.y, band.width, band.height));
}

void PdfCtrl::InvalidateBand(const wxRect& band, int grow) {
    RefreshRect(wxRect(band).Inflate(grow), false);
}

// Splits an area at the fold of a spread. The left page shares the spread's coordinates and index,
// while the right page has the next index and coordinates of its own: an area across the fold of
// spread 4 gives a part for page 4 and one for page 5. A single page gives the area back unchanged
// as one part.
std::vector<PdfCtrl::PagePart> PdfCtrl::PartsOf(const v5r::Rect& rect) {
    const std::int32_t index = page_->GetPageIndex();
    PdfDoubleTruck* spread = Spread();
    if (!spread) return {{page_, index, rect}};
    std::vector<PagePart> parts;
    const v5r::Rect left = Cut(rect, Reduced(spread->GetLeftPage()->GetPageRect()));
    if (HoldsSomething(left)) parts.push_back({spread->GetLeftPage(), index, left});
    // The right page's rectangle is moved into spread units for the cut, because rect is in those
    // units; the piece is moved back when it is stored.
    const v5r::Rect right =
        Cut(rect, spread->RightToSpreadRect(Reduced(spread->GetRightPage()->GetPageRect())));
    if (HoldsSomething(right)) {
        parts.push_back({spread->GetRightPage(), index + 1, spread->SpreadToRightRect(right)});
    }
    return parts;
}

bool PdfCtrl::IsEditable() {
    if (!IsWebAddress(page_->GetDocument()->GetPath())) return true;
    host_->Tell(kWebBook);
    return false;
}

// Makes the document writable by reading it again with the non-linear reading forced. A linear
// file gets a backup copy first, and false means that copy failed and nothing was changed. A
// non-linear document is left alone unless always is set. After a true result page_ may be another
// object, so callers must fetch pages, beads and rectangles afterwards.
bool PdfCtrl::ReopenForEditing(bool always) {
    PdfDocument* document = page_->GetDocument();
    const bool linear = document->IsLinearRoad();
    const std::string path = document->GetPath();
    if (linear && !MakePdfBackupCopy(path)) {
        host_->Tell("The backup copy " + path +
                    ".bak could not be made, so the PDF was not changed.");
        return false;
    }
    if (!linear && !always) return true;
    // Index and ring size are read now, because the page is let go and the document read again
    // below.
    const std::int32_t index = page_->GetPageIndex();
    const std::int16_t ring = document->GetRingSize();
    // The look-ahead device, the shown page and the stored pictures belong to the old reading, so
    // they go before Init replaces it.
    aheadDevice_.reset();
    SetPage(nullptr);
    pictures_.Clear();
    // The throw leaves the control without a page; Guarded tells the user.
    if (!document->Init(path, true, ring)) throw v5r::FileFault::NotOpened(path);
    SetPage(document->GetPage(index));
    return true;
}

// Returns only if the save worked. Otherwise the file is read again, which drops the unsaved edits
// from memory, and a fault is thrown. The throw matters to callers that loop over parts or links:
// their page pointers come from the reading just dropped, and it takes them out of the loop.
void PdfCtrl::SaveEdits(PdfDocument& document) {
    try {
        document.Save();
        return;
    } catch (const V5R_EXCEPTION&) {
    }
    const std::string path = document.GetPath();
    ReadFileAgain(document);
    throw ProductionToolFault("The PDF file " + path +
                              " could not be saved, so the change was not made.");
}

void PdfCtrl::ReadFileAgain(PdfDocument& document) {
    const std::string path = document.GetPath();
    const std::int32_t index = page_ ? page_->GetPageIndex() : 0;
    // The reading mode and the ring size are kept, so the document comes back the way it was open
    // before; they must be read before Close.
    const bool forceNonLinear = document.IsForcedNonLinear();
    const std::int16_t ring = document.GetRingSize();
    aheadDevice_.reset();
    SetPage(nullptr);
    pictures_.Clear();
    // The links waiting for an address were edits of the file as read before.
    pendingLinks_.clear();
    linksPending_ = false;
    document.Close();
    try {
        if (document.Init(path, forceNonLinear, ring)) SetPage(document.GetPage(index));
    } catch (const V5R_EXCEPTION&) {
        // A file that no longer reads leaves the control without a page; what the user is told
        // is the failed save.
    }
}

// One question yields two files side by side: "ads/shoe.jpg" for the image and "ads/shoe.pdf" for
// the same area as PDF.
void PdfCtrl::ExportDisplayAd(const wxRect& band) {
    std::string path;
    if (!host_->AskJpegPath(path)) return;
    wxBusyCursor wait;
    ExportPageImage(band, path);
    ExportPageRect(band, PdfPathOf(path));
}

void PdfCtrl::RasterizeSelection(const wxRect& band) {
    if (!host_->AskYesNo("Do you wish to rasterize selection?")) return;
    wxBusyCursor wait;
    RasterizeInPlace(band);
}

// Returns true only when the work ran to its end. A web address, a failed backup or a fault caught
// by Guarded leaves done false.
bool PdfCtrl::RasterizeInPlace(const wxRect& area) {
    if (!host_ || !page_ || !IsEditable()) return false;
    bool done = false;
    Guarded(*host_, PathOf(page_), [&] {
        if (!ReopenForEditing(true)) return;
        RasterizeRect(area);
        // A spread is fetched again after the work, since page_ would otherwise still be the
        // object made before it.
        if (Spread()) ReopenForEditing(true);
        done = true;
    });
    return done;
}

void PdfCtrl::PlaceLink(const wxRect& band) {
    if (IsWebAddress(page_->GetDocument()->GetPath())) {
        host_->Tell(kLocalOnly);
        return;
    }
    std::string url;
    if (!host_->AskUrl(url)) return;
    wxBusyCursor wait;
    if (!ReopenForEditing(false)) return;
    const v5r::Rect rect = BandOnPage(band);
    // PartsOf is called after ReopenForEditing because its parts hold page pointers. An area
    // across the fold becomes two links, and each is saved before the next is added.
    for (const PagePart& part : PartsOf(rect)) {
        part.page->AddAnnotation(LinkOver(part.rect, url));
        InvalidateBand(band, 2);
        SaveEdits(*part.page->GetDocument());
    }
    // The links went into the single pages, not into the spread on screen, so a highlight marks
    // the place. 0xFF0000 is blue here, because ToRgb takes red from the low byte.
    if (Spread()) AddHighlightRect(rect, 0xFF0000, "0");
}

// Adds a link without an address to the shown page and does not save it. The rectangle is
// remembered in the shown page's units, which is how AddLinkAnnotation finds the link again.
void PdfCtrl::PlaceEmptyLink(const wxRect& band) {
    if (IsWebAddress(page_->GetDocument()->GetPath())) {
        host_->Tell(kLocalOnly);
        return;
    }
    wxBusyCursor wait;
    if (!ReopenForEditing(false)) return;
    const v5r::Rect rect = BandOnPage(band);
    for (std::int32_t i = 0; i < page_->GetBeadCount(); ++i) {
        PdfBead* bead = page_->GetBead(i);
        if (!bead || !HoldsSomething(Cut(rect, bead->GetRect()))) continue;
        // One overlap with an article is enough to ask, and the break keeps further beads from
        // asking again. A refusal leaves before anything is added.
        if (!host_->AskYesNo(
                "This link intersects with an article, do you still want to add this link?"))
            return;
        break;
    }
    page_->AddAnnotation(LinkOver(rect, ""));
    InvalidateBand(band, 2);
    pendingLinks_.push_back(rect);
}

// Gives the waiting links one common address. If the user cancels the question, linksPending_ is
// already false but pendingLinks_ keeps its rectangles.
void PdfCtrl::AddLinkAnnotation() {
    linksPending_ = false;
    if (!host_ || !page_) return;
    std::string url;
    if (!host_->AskUrl(url)) return;
    wxBusyCursor wait;
    Guarded(*host_, PathOf(page_), [&] {
        // A failed save drops the pending links with the file's other unsaved edits.
        const std::vector<v5r::Rect> pending = pendingLinks_;
        for (const v5r::Rect& rect : pending) {
            const PagePart home = LinkHomeOf(rect);
            // A spread shows a copy of the link that its page holds: both take the address,
            // and only the page's is saved.
            if (home.page != page_) SetLinkAddress(*page_, rect, url, false);
            // A link that is no longer found is skipped and the rest go on. Each link is saved by
            // itself, so those saved before a failure stay in the file.
            if (!SetLinkAddress(*home.page, home.rect, url, true)) continue;
            InvalidateClient(device_.PageToDeviceRect(rect), 2);
            SaveEdits(*home.page->GetDocument());
        }
        pendingLinks_.clear();
    });
}

// The rectangle's x, y corner alone decides the page, so unlike in PartsOf a link across the fold
// belongs to one page as a whole.
PdfCtrl::PagePart PdfCtrl::LinkHomeOf(const v5r::Rect& rect) {
    const std::int32_t index = page_->GetPageIndex();
    PdfDoubleTruck* spread = Spread();
    if (!spread) return {page_, index, rect};
    if (spread->IsOnLeftPage(rect.x, rect.y)) return {spread->GetLeftPage(), index, rect};
    return {spread->GetRightPage(), index + 1, spread->SpreadToRightRect(rect)};
}

// Finds the link by the centre of its rectangle, so 100, 200, 40 by 20 looks at (120, 210), and
// replaces its whole annotation text. Without save the object is not marked as changed. False
// means there was no link with an object at that point.
bool PdfCtrl::SetLinkAddress(PdfPage& page, const v5r::Rect& rect, const std::string& url,
                             bool save) {
    PdfLink* link = page.GetLinkAt({rect.x + rect.width / 2, rect.y + rect.height / 2});
    if (!link || !link->GetObject()) return false;
    link->GetObject()->Parse(PdfPage::AnnotationText(LinkOver(rect, url)));
    if (save) link->GetObject()->MarkDirty();
    return true;
}

void PdfCtrl::LogLink(const wxRect& band) {
    if (IsWebAddress(page_->GetDocument()->GetPath())) {
        host_->Tell(kLocalOnly);
        return;
    }
    std::string url;
    if (!host_->AskUrl(url)) return;
    const v5r::Rect rect = BandOnPage(band);
    for (const PagePart& part : PartsOf(rect)) {
        // The numeric fields carry the whole band in the shown page's units, while the link text
        // carries the part in its own page's units; on a spread's right page the two differ.
        WriteProductionLogLine(part.index, "URL", rect, LoggedLinkText(part.rect, url));
    }
    AddHighlightAt(rect, 0xFF0000, "", true);
    InvalidateBand(band, 2);
}

void PdfCtrl::LogRasterize(const wxRect& band) {
    if (!host_->AskYesNo("Do you wish to log this selection to be rasterized?")) return;
    const v5r::Rect rect = BandOnPage(band);
    // One line is written even for a spread, with the spread's own index and no annotation text.
    // The PDF is not touched, so no reopening is needed.
    WriteProductionLogLine(page_->GetPageIndex(), "RAS", rect, "");
    AddHighlightAt(rect, 0xFF0000, "", true);
    InvalidateBand(band, 12);
}

void PdfCtrl::WriteComment() {
    std::string comment;
    if (!host_->AskComment(comment)) return;
    const std::string path = host_->CommentPath();
    if (path.empty()) return;
    std::ofstream out(path, std::ios::app | std::ios::binary);
    // The page is counted from one here, so index 0 is written as "Page: 1", whereas the
    // production log writes the index itself.
    out << "Page: " << page_->GetPageIndex() + 1 << " - " << comment << "\n";
}

// Appends one line of fields parted by bars. Index 4, tag "URL" and a 30 by 40 area at (10, 20)
// start it as "0004|URL|10.00|20.00|40.00|60.00|"; the text and a closing bar follow, so an empty
// text ends the line with two bars. Without a host or a path nothing is written. Binary mode keeps
// the line end a bare newline on every platform.
void PdfCtrl::WriteProductionLogLine(std::int32_t pageIndex, const std::string& tag,
                                     const v5r::Rect& rect, const std::string& text) {
    const std::string path = host_ ? host_->ProductionLogPath() : std::string();
    if (path.empty()) return;
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, "%04d|%s|%.02f|%.02f|%.02f|%.02f|",
                  static_cast<int>(pageIndex), tag.c_str(), rect.x, rect.y, rect.x + rect.width,
                  rect.y + rect.height);
    std::ofstream out(path, std::ios::app | std::ios::binary);
    out << numbers << text << "|\n";
}

void PdfCtrl::LinkDisplayAd(v5r::Point point) {
    if (!IsEditable()) return;
    wxBusyCursor wait;
    if (!ReopenForEditing(false)) return;
    // Converted after the reopening, so the point and the bead lookup refer to the same page
    // object.
    const v5r::Point at = device_.DeviceToPagePoint(point);
    PdfBead* bead = page_->GetBeadAt(at);
    if (!bead) {
        host_->Tell(
            "There is not a ** DISPLAY AD ** article at this point.  Please select the appropriate "
            "display "
            "ad or check the pdf to ensure the file is articled correctly");
        return;
    }
    std::string title;
    bead->GetArticleTitle(title, true);
    if (title != kDisplayAdTitle) {
        host_->Tell("The article you chose is labled \"" + title +
                    "\".  You must choose a ** Display Ad ** article or check the pdf to correct "
                    "the article "
                    "title.");
        return;
    }
    const v5r::Rect box = bead->GetRect();
    const auto cx = static_cast<float>(box.x + box.width / 2);
    const auto cy = static_cast<float>(box.y + box.height / 2);
    if (page_->HasNoteInRect(box, kTextTitle) &&
        !host_->AskYesNo(
            "This ad already has an annotation associated.  Would you still like to associate this "
            "annotation to this ad?")) {
        return;
    }
    // While notes titled as not found remain, the host's position picks one of them by index. Once
    // there are none, the first text note whose name section equals the host's pane text is taken,
    // which lets an ad that is already linked be linked anew.
    const std::int32_t missing = page_->CountNotes(kNotFoundTitle);
    PdfNote* note = nullptr;
    if (missing > 0) {
        note = page_->GetNote(host_->ProductionPosition(), kNotFoundTitle);
    } else {
        const std::string wanted = host_->ProductionPaneText();
        for (std::int32_t i = 0; i < page_->CountNotes(kTextTitle) && !note; ++i) {
            PdfNote* candidate = page_->GetNote(i, kTextTitle);
            if (candidate && candidate->GetSection("** NAME **") == wanted) note = candidate;
        }
    }
    if (note) {
        // The note becomes a small mark at the middle of the ad: for a 50 by 60 box at (100, 200)
        // the arguments are 125, 228, 2, 2. The new title takes it out of the not-found notes, so
        // the next count is one lower.
        note->SetRect(cx, cy - 2, 2, 2);
        note->SetTitle(kTextTitle);
        SaveEdits(*page_->GetDocument());
    }
    v5r::Rect client = device_.PageToDeviceRect(box);
    // The conversion from page to device may turn the box over; wxRect needs sides that are not
    // negative.
    client.Normalize();
    RefreshRect(wxRect(static_cast<int>(client.x), static_cast<int>(client.y),
                       static_cast<int>(client.width), static_cast<int>(client.height)),
                false);
    host_->DisplayAdLinked(box);
}

}  // namespace MFC_Controls
