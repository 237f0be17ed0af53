#pragma once
// The main view's production part: the answers to the page control's production tools
// (ViewProductionHost), the production runs the view's idle step starts (the image clean-up of
// a production file's "RAS" lines in mode 6, the double-truck tagging of the section's display
// ads in mode 3), the overlays the page control draws, and the end of link and clean-up
// logging. It works on the view through the view's public commands.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "ui/view/ViewProductionHost.h"

class KvView;
class PdfDocument;
class PdfPage;
class ViewHost;

class ViewProduction {
public:
    ViewProduction(ViewHost& app, KvView& view) : app_(app), view_(view), host_(app, view) {}
    ViewProduction(const ViewProduction&) = delete;
    ViewProduction& operator=(const ViewProduction&) = delete;

    ViewProductionHost& GetHost() { return host_; }
    // The production run production mode asks for, each once, after which production mode is
    // off; nothing while a run runs (its dialogs run idle steps too).
    void RunIdle();
    // The page control draws the production overlays that are on (none while production
    // tools are off).
    void ApplyOverlays();
    // While link or clean-up logging runs: a page inside the production range is the page
    // reached; a page past it ends the mode with its message and the log's status line.
    void EndLogging(std::int32_t page);
    // The page control asks for the URL of the links placed in continuous URL mode.
    void AddLinkAnnotation();
    // The View tab's panes made anew for the live section.
    void RebuildViewPanes();
    // Draws a page-space rectangle on the shown page in a colour (0x00BBGGRR).
    void OutlinePageRectangle(const v5r::Rect& rect, std::uint32_t rgb);

private:
    // Each run answers what kept it from running or what went wrong; empty when it ran.
    std::string CleanUpImages(const std::string& productionFile);
    // Turns to the page unless it is the live page; false when the view cannot show it (past
    // the section's end, or a page that cannot be read, which the view tells).
    bool ShowsPage(std::int32_t page);
    // Outlines the area of a "RAS" line on the page shown and rasterizes it when the user
    // wants it; an area not repaired goes to the error log.
    void CleanUpArea(const std::vector<std::string>& fields, std::int32_t page,
                     std::ostream& errors);
    // A document the run opened anew that cannot be read is told as a damaged file.
    std::string TagDoubleTrucks();
    std::string TagSpreads(PdfDocument& document);
    void TagSpread(PdfPage& left, const v5r::Rect& leftAd, PdfPage& right,
                   const v5r::Rect& rightAd);
    // Saves the tagged pages; false when the file cannot be written, which it then is not.
    static bool Saves(PdfDocument& document);

    ViewHost& app_;
    KvView& view_;
    ViewProductionHost host_;
    // Set while a run runs.
    bool running_ = false;
    // Whether the double-truck tagging crops: 0 not asked yet, 1 crop, 2 do not.
    int cropAnswer_ = 0;
};
