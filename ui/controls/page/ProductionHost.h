#pragma once
// What the PDF page control's production tools ask of the window that hosts it: the tool a
// left press uses, the questions put to the user, the production files and the production
// pane's state. The main view answers it; the control holds it without owning it.

#include <cstdint>
#include <string>

#include "support/core/Rect.h"

namespace MFC_Controls {

enum class ProductionTool {
    kNone,
    kOnlineDisplayAd,   // exports a dragged area as JPEG and PDF
    kRasterize,         // rasterizes a dragged area into the PDF
    kUrl,               // places a URI link over a dragged area
    kContinuousUrl,     // places empty links, filled page by page
    kComment,           // appends a typed comment to the comment file
    kUrlLogging,        // logs a link over a dragged area
    kRasterizeLogging,  // logs an area to be rasterized
    kDisplayAdLinking,  // moves the current display-ad note onto the clicked ad
};

class ProductionHost {
public:
    virtual ~ProductionHost() = default;

    virtual ProductionTool CurrentTool() = 0;
    // Whether the production tools are switched on (with or without a tool).
    virtual bool ToolsOn() = 0;
    // The comment kind chosen by the host's logging buttons: 0, 1 or 2; -1 before any.
    virtual int CommentKind() = 0;
    // A question with Yes and No; true for Yes.
    virtual bool AskYesNo(const std::string& question) = 0;
    virtual void Tell(const std::string& text) = 0;
    // The one-line prompt "Enter URL:"; false when cancelled.
    virtual bool AskUrl(std::string& url) = 0;
    // The save-file dialog of a JPEG export; false when cancelled.
    virtual bool AskJpegPath(std::string& path) = 0;
    // The comment dialog; false when cancelled.
    virtual bool AskComment(std::string& comment) = 0;
    // The book's production log and comment file, inside the book's folder; empty for none.
    virtual std::string ProductionLogPath() = 0;
    virtual std::string CommentPath() = 0;
    // The secondary PDF file of the shown section, whose pages give rasterizing its pictures;
    // empty when the section has none.
    virtual std::string SecondaryPdfPath() = 0;
    // The index of the production pane's current display ad and its current article text.
    virtual std::int32_t ProductionPosition() = 0;
    virtual std::string ProductionPaneText() = 0;
    // Outlines a page rectangle (page space) in blue and moves the pane to its next entry.
    virtual void DisplayAdLinked(const v5r::Rect& bead) = 0;
};

}  // namespace MFC_Controls
