/*
 * Converts a range of a PDF section's pages into one kind of web edition and puts the finished
 * folder in place as a whole. ExportWebEdition settles the page range and the kind, opens a work
 * copy of the output folder and hands it to one of the exporters. An exporter holds the section's
 * document, prepares a device through Configure and gives SectionPDF::ConvertPages a function that
 * converts one page. The double-truck mode is state of the document, not of the device, so the
 * Flash runs set it again for every page. The work copy is committed only after the exporter has
 * returned true.
 */
#include "export/WebEditionExport.h"

#include "book/Book.h"
#include "book/sections/SectionPDF.h"
#include "export/FolderReplacement.h"
#include "export/PdfDevice_HTML.h"
#include "export/PdfDevice_SWF_1x.h"
#include "export/PdfDevice_SWF_2x.h"
#include "export/PublishFailure.h"
#include "pdf/content/color/PdfColor.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/content/page/PdfPageUse.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/TaskProgress.h"
#include "support/core/TimeStamp.h"

namespace Kv {

namespace {

// The cap Configure gives every device. As ZoomSteps::Compute counts it, a page 200 units wide
// asked for at 800 pixels would need a ratio of 4 and gets 3.
constexpr double kMaxZoom = 3.0;

const char* const kNoFolder = "cannot write ";

// A run may have no progress object; its lines are then dropped.
void Push(const std::shared_ptr<v5r::TaskProgress>& progress, const std::string& text) {
    if (progress) progress->PushMessage(text);
}

}  // namespace

// A layout among the options wins outright and the book is not asked. Otherwise the device's
// defaults are the start and the book's values are laid over them; a section without a book keeps
// the defaults. Only the preview size and quality are tested before they are taken.
PdfDevice_SWF_3x::Layout WebEditionExport::Layout3x() const {
    if (options_.layout) return *options_.layout;
    PdfDevice_SWF_3x::Layout layout;
    const Book* book = section_.GetBook();
    if (!book) return layout;
    std::int32_t a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, g = 0, h = 0, i = 0;
    book->GetFlashLayout(a, b, c, d);
    book->GetFlashLayout2(e, f, g, h, i);
    // A book without Flash layout values keeps the device's defaults.
    if (a > 0 && b > 0) {
        // Width and height count only as a pair: 400 by 0 leaves both defaults, so a book's width
        // is never mixed with a default height.
        layout.previewWidth = a;
        layout.previewHeight = b;
    }
    // A quality of 80 is taken; 0 or 150 lies outside 1 to 100 and leaves the default.
    if (c > 0 && c <= 100) layout.previewQuality = c;
    layout.altOnly = d != 0;
    layout.toolBrowserWidth = e;
    layout.toolBrowserHeight = f;
    layout.toolWidth = g;
    layout.toolHeight = h;
    layout.webThumbnails = i != 0;
    return layout;
}

// Has to run before the first ConvertPage. The device gets a pointer to the document, so the
// caller's DocumentHold must last until the page run is over.
void WebEditionExport::Configure(PdfDevice_Convert& device, PdfDocument& document,
                                 const std::string& outputFolder, const ZoomSizes& zoomSizes,
                                 const char* overlayMessage,
                                 const std::shared_ptr<v5r::TaskProgress>& progress) {
    device.SetDocument(&document);
    device.SetOutputFolder(outputFolder);
    device.SetZoomSizes(zoomSizes);
    device.SetMaxZoom(kMaxZoom);
    device.SetPublishMode(options_.publish ? 1 : 0);
    // An empty name is not passed on, so the device keeps its own default folder.
    if (!options_.templatesFolder.empty()) device.SetTemplatesFolder(options_.templatesFolder);
    device.SetNames(options_.names);
    if (section_.HasOverlayRGB()) {
        const auto rgb = section_.GetOverlayRGB();
        device.SetKnockout(1, PdfRGB{rgb[0], rgb[1], rgb[2]});
        // The HTML run passes an empty text, which sets the knockout without a warning; the
        // pointer itself must not be null.
        if (*overlayMessage) Push(progress, overlayMessage);
    }
    device.SetRenderOptions(static_cast<std::uint32_t>(section_.GetAlternateRenderFlags()));
}

// Converts each page singly and, at the first page of a spread, the spread as well. With pages 4
// and 5 under one spread label, page 4 gives its single page and the spread; page 5 finds its
// label in lastSpread and gives only its single page.
bool WebEditionExport::ExportPaged(PdfDevice_SWF_Paged& device, const std::string& outputFolder,
                                   const ZoomSizes& zoomSizes, std::int32_t first,
                                   std::int32_t last, const char* overlayMessage,
                                   const std::shared_ptr<v5r::TaskProgress>& progress) {
    const SectionPDF::DocumentHold hold(section_);
    PdfDocument& document = hold.Document();
    Configure(device, document, outputFolder, zoomSizes, overlayMessage, progress);
    std::string lastSpread;
    return section_.ConvertPages(first, last, progress, [&](std::int32_t& pageIndex) {
        const std::int32_t start = pageIndex;
        // The page before may have left the mode at ')', so it is set back before each single
        // page.
        document.SetDoubleTruckMode('(');
        device.ConvertPage(pageIndex, start == first);
        SectionPDF::PushDeviceWarnings(progress, device.GetMessageCounts(), start);
        const std::string label = document.GetPageLabelText(start, true);
        if (PdfDocument::IsDoubleTruckLabel(label) && label != lastSpread) {
            lastSpread = label;
            document.SetDoubleTruckMode(')');
            // A label that says spread on a page that does not pair with its neighbour would
            // write the single page once more under the spread's name.
            bool paired = false;
            {
                // The page is opened after the switch to ')', so the pairing is asked of it in
                // that mode, and it is released before the device converts.
                PdfPageUse page(document, start);
                paired = page.get()->IsDoubleTruck();
            }
            if (paired) device.ConvertPage(pageIndex, start == first);
        }
        // The step is counted from start, whatever the device calls have left in pageIndex.
        pageIndex = start + 1;
        return SectionPDF::WarningCounts();
    });
}

// Unlike the Flash runs, this one does not touch the document's double-truck mode.
bool WebEditionExport::ExportHtmlPages(const std::string& outputFolder, const ZoomSizes& zoomSizes,
                                       std::int32_t first, std::int32_t last,
                                       const std::shared_ptr<v5r::TaskProgress>& progress) {
    const SectionPDF::DocumentHold hold(section_);
    PdfDevice_HTML device;
    Configure(device, hold.Document(), outputFolder, zoomSizes, "", progress);
    // The book's colour for the text on web links, drawn into the pieces.
    if (const Book* book = section_.GetBook(); book && book->IsHtmlLinkColourOn()) {
        const auto rgb = book->GetHtmlLinkColour();
        device.SetLinkText(1, PackRGB(PdfRGB{rgb[0], rgb[1], rgb[2]}));
    }
    return section_.ConvertPages(first, last, progress, [&](std::int32_t& pageIndex) {
        const std::int32_t start = pageIndex;
        // The function leaves pageIndex alone after this call, where the Flash runs set it to
        // start + 1, and it passes true for every page, not just the first.
        device.ConvertPage(pageIndex, true);
        SectionPDF::PushDeviceWarnings(progress, device.GetMessageCounts(), start);
        return SectionPDF::WarningCounts();
    });
}

// The 1.x and 2.x runs differ only in their device and overlay warning; the page loop is
// ExportPaged's.
bool WebEditionExport::ExportFlash1x(const std::string& outputFolder, const ZoomSizes& zoomSizes,
                                     std::int32_t first, std::int32_t last,
                                     const std::shared_ptr<v5r::TaskProgress>& progress) {
    PdfDevice_SWF_1x device;
    return ExportPaged(device, outputFolder, zoomSizes, first, last,
                       "OverlayRGB subtag not supported in Flash 1.x export", progress);
}

bool WebEditionExport::ExportFlash2x(const std::string& outputFolder, const ZoomSizes& zoomSizes,
                                     std::int32_t first, std::int32_t last,
                                     const std::shared_ptr<v5r::TaskProgress>& progress) {
    PdfDevice_SWF_2x device;
    return ExportPaged(device, outputFolder, zoomSizes, first, last,
                       "OverlayRGB subtag not supported in Flash 2.x export", progress);
}

bool WebEditionExport::ExportFlash3x(const std::string& outputFolder, const ZoomSizes& zoomSizes,
                                     std::int32_t first, std::int32_t last, bool imagesMode,
                                     const std::shared_ptr<v5r::TaskProgress>& progress) {
    const SectionPDF::DocumentHold hold(section_);
    PdfDocument& document = hold.Document();
    PdfDevice_SWF_3x device;
    Configure(device, document, outputFolder, zoomSizes,
              "OverlayRGB subtag only partially supported in Flash 3.x export (jpeg preview)",
              progress);
    device.SetLayout(Layout3x());
    device.SetImagesMode(imagesMode);
    device.SetWebshotProgram(options_.webshotProgram);
    document.SetDoubleTruckMode('(');
    // Read once before the run and put back after the thumbnails of every page.
    const char mode = document.GetDoubleTruckMode();
    return section_.ConvertPages(first, last, progress, [&](std::int32_t& pageIndex) {
        const std::int32_t start = pageIndex;
        document.SetDoubleTruckMode(')');
        {
            // The page use ends with this block, before the document's mode is switched back.
            PdfPageUse page(document, start);
            std::string folder;
            device.RenderThumbnails(*page.get(), folder);
        }
        document.SetDoubleTruckMode(mode);
        device.ConvertPage(pageIndex, start == first);
        SectionPDF::PushDeviceWarnings(progress, device.GetMessageCounts(), start);
        pageIndex = start + 1;
        return SectionPDF::WarningCounts();
    });
}

bool WebEditionExport::ExportFlash2xThen3x(FolderReplacement& edition, const ZoomSizes& zoomSizes,
                                           std::int32_t first, std::int32_t last,
                                           const std::shared_ptr<v5r::TaskProgress>& progress) {
    // A failed 2.x run ends here, before a trial is begun, and the caller then commits nothing.
    if (!ExportFlash2x(edition.Work().string(), zoomSizes, first, last, progress)) return false;
    // The 2.x edition stands whatever becomes of the 3.x pages made from its files; those of a
    // failed 3.x run (its viewer, section and page files) are never published beside it.
    edition.BeginTrial();
    const std::string failed = "Warning: Flash 3.x export failed";
    const std::string kept = "; the Flash 2.x edition is published alone, without its 3.x pages";
    try {
        if (ExportFlash3x(edition.Work().string(), zoomSizes, first, last, true, progress)) {
            edition.KeepTrial();
            return true;
        }
        Push(progress, failed + kept);
    } catch (const v5r::AbortException&) {
        // A cancel has to reach the caller: treated like the failures below, it would end in a
        // true result and a committed edition.
        throw;
    } catch (const std::exception& error) {
        const std::string told = PublishFailure::Told(error);
        Push(progress, failed + (told.empty() ? "" : ": " + told) + kept);
    }
    // Both a false result and a caught failure arrive here; the true that follows lets the caller
    // commit the 2.x pages.
    edition.DropTrial();
    return true;
}

bool WebEditionExport::ExportWebEdition(const std::string& outputFolder, std::int32_t kind,
                                        const ZoomSizes& zoomSizes, std::int32_t first,
                                        std::int32_t last,
                                        const std::shared_ptr<v5r::TaskProgress>& progress) {
    // Comes before the hold, so that the document is opened afresh and not taken from an earlier
    // use.
    section_.Unload();
    const SectionPDF::DocumentHold hold(section_);
    const std::int32_t pages = hold.Document().GetPageCount();
    // With 10 pages, a last of -1 or 25 becomes 9. The limit needs the page count, so it waits for
    // the open document.
    if (last == -1 || last >= pages) last = pages - 1;
    if (first < 0) first = 0;
    const std::int32_t group = section_.GetGroupType();
    // Only kind 1 is redirected: with group type 3 it becomes Flash 2.x, while kHtml stays HTML
    // for every group.
    if (kind == 1 && (group == 2 || group == 3 || group == 9 || group == 10)) kind = kFlash2x;
    // The edition is written into a copy of the earlier one beside it, which takes its place
    // only when every page is written: a failed run leaves the earlier edition whole.
    FolderReplacement edition(outputFolder, FolderReplacement::Start::kCopy, kNoFolder);
    const std::string output = edition.Work().string();
    SectionPDF::PushTimeStampLine(progress, v5r::TimeStamp(),
                                  " Rendering HTML Pages for section: " + section_.GetName());
    bool done = false;
    switch (kind) {
        case kFlash1x: done = ExportFlash1x(output, zoomSizes, first, last, progress); break;
        case kFlash2x: done = ExportFlash2x(output, zoomSizes, first, last, progress); break;
        case kFlash2xThen3x:
            done = ExportFlash2xThen3x(edition, zoomSizes, first, last, progress);
            break;
        // The 2.x files this run builds on are in the work folder because that folder began as a
        // copy of the earlier edition.
        case kFlash3xImages:
            done = ExportFlash3x(output, zoomSizes, first, last, true, progress);
            break;
        case kFlash3x: done = ExportFlash3x(output, zoomSizes, first, last, false, progress); break;
        default: done = ExportHtmlPages(output, zoomSizes, first, last, progress); break;
    }
    if (!done) return false;
    edition.Commit();
    SectionPDF::PushTimeStampLine(progress, v5r::TimeStamp(), " Done");
    return true;
}

}  // namespace Kv
