// The PDF page control's production work on a dragged area: the area exported as a JPEG or a
// PDF file, and the area rasterized into the page's own file.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/image/PdfImage.h"
#include "pdf/content/page/PdfDoubleTruck.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/content/page/PdfPageUse.h"
#include "pdf/devices/PdfDevice_for_DType_Image.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/FileFault.h"
#include "support/core/V5R_Exception.h"
#include "ui/controls/page/PageAreaCuts.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/controls/page/ProductionToolFault.h"

namespace MFC_Controls {

namespace {

using page_areas::Cut;
using page_areas::Reduced;

// Renders without telling the page's view of the device's matrices.
constexpr std::uint16_t kRenderNoViewUpdate = 32;
// JPEG quality handed to WriteJPEG when ExportPageImage writes its file; RasterizeOnPage inserts
// its picture without going through it.
constexpr std::int32_t kJpegQuality = 75;
constexpr std::int16_t kWorkRingSize = 3;

// Only the type changes here: the result is still in client pixels, and AreaOnPage maps it to the
// page afterwards.
v5r::Rect FromClient(const wxRect& area) {
    return v5r::Rect(area.x, area.y, area.width, area.height);
}

// A cut that misses leaves no positive width and height, so zero and negative extents both count
// as empty.
bool HoldsSomething(const v5r::Rect& rect) { return rect.width > 0 && rect.height > 0; }

// Shared by a drag without extent and by a drag that misses the page, since to the user both are
// the same mistake.
constexpr const char* kNothingOfThePage =
    "The area dragged holds nothing of the page, so nothing was done.";

std::string Failure(const char* operation, const char* what) {
    return std::string("PdfCtrl::") + operation + "() - " + what;
}

}  // namespace

// Picks the final width from a quarter of the rendered width, which undoes the factor 4 in
// ExportPageImage's zoom. The steps work on the truncated quarter: 1200 pixels give 300 and so a
// width of 450, while 1199 give 299 and so 400. Small pictures are enlarged, as nothing comes out
// narrower than 300.
std::int32_t PdfCtrl::ExportImageWidth(std::int32_t renderedWidth) {
    const auto quarter = static_cast<std::int32_t>(renderedWidth * 0.25);
    if (quarter < 198) return 300;
    if (quarter < 300) return 400;
    if (quarter < 396) return 450;
    if (quarter < 480) return 500;
    if (quarter < 600) return 600;
    return 900;
}

// Turns a drag in client pixels into page units, cut to box. The result always has a positive
// width and height; anything else ends in a throw. It also vouches for page_ and its document, so
// callers run it before they use either.
v5r::Rect PdfCtrl::AreaOnPage(const wxRect& area, const v5r::Rect& box, const char* operation) {
    if (!page_ || !page_->GetDocument()) throw V5R_EXCEPTION(Failure(operation, "No page shown"));
    if (area.width <= 0 || area.height <= 0) throw ProductionToolFault(kNothingOfThePage);
    const v5r::Rect clip = Cut(device_.DeviceToPageRect(FromClient(area)), box);
    if (!HoldsSomething(clip)) throw ProductionToolFault(kNothingOfThePage);
    return clip;
}

// Opens the shown page's file a second time, so that the export works on its own document and not
// on the one on screen. Needs page_ with a document, which AreaOnPage has checked by then. The
// reference stays owned by the control.
PdfDocument& PdfCtrl::WorkDocument() {
    const std::string& path = page_->GetDocument()->GetPath();
    if (!workDocument_) workDocument_ = std::make_unique<PdfDocument>();
    // Opening the same path again keeps the document as it is.
    if (!workDocument_->Init(path, false, kWorkRingSize)) throw v5r::FileFault::NotOpened(path);
    // SecondaryDocument uses the same object with another mode, so the mode is set again on each
    // call.
    workDocument_->SetDoubleTruckMode('*');
    return *workDocument_;
}

void PdfCtrl::ExportPageImage(const wxRect& area, const std::string& path) {
    // Read before AreaOnPage has checked page_, hence the test here; without a page the empty box
    // is never used, because AreaOnPage throws first.
    const v5r::Rect box = page_ ? page_->GetPageRect() : v5r::Rect();
    const v5r::Rect clip = AreaOnPage(area, box, "ExportPageImage");
    PdfPageUse work(WorkDocument(), page_->GetPageIndex());
    // Scales the full page width to 2400, or to 3600 when the page is wider than high; a square
    // page counts as upright. The zoom depends on the page and not on the area, so a narrower area
    // gives a smaller picture, and ExportImageWidth then chooses a smaller final width.
    const double zoom = (box.width > box.height ? 900.0 : 600.0) * 4 / box.width;
    PdfDevice_for_DType_Image device;
    device.AttachPage(work.get());
    device.SetZoom(zoom);
    device.SetOrigin(0, 0);
    // The clip is mapped only after page, zoom and origin are set, because the mapping depends on
    // them, and it must be in place before Render.
    v5r::Rect deviceClip = device.PageToDeviceRect(clip);
    deviceClip.Normalize();
    device.SetClipRect(deviceClip);
    device.Render(kRenderNoViewUpdate);
    device.DetachPage();
    PdfImage* image = device.GetResultImage();
    if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0) {
        throw V5R_EXCEPTION(Failure("ExportPageImage", "The area gave no picture"));
    }
    const std::int32_t width = ExportImageWidth(image->GetWidth());
    // Keeps the proportions: a 1200 by 600 picture becomes 450 by 225. A very flat area can
    // truncate to 0, which the max below raises to one row.
    const auto height = static_cast<std::int32_t>(static_cast<double>(width) / image->GetWidth() *
                                                  image->GetHeight());
    image->MakeRGB(width, std::max(1, height));
    if (!image->WriteJPEG(path, -1, kJpegQuality, true)) {
        throw ProductionToolFault("The picture file " + path +
                                  " could not be written, so the area was not exported.");
    }
}

// Writes the area as PDF content, without rendering a picture. The clip is in page units, so it
// holds unchanged for the same page index in the work document.
void PdfCtrl::ExportPageRect(const wxRect& area, const std::string& path) {
    const v5r::Rect clip =
        AreaOnPage(area, page_ ? page_->GetPageRect() : v5r::Rect(), "ExportPageRect");
    PdfPageUse work(WorkDocument(), page_->GetPageIndex());
    // The page was read whole for the picture before: what fails now is the writing.
    try {
        work.get()->ExportPdf(path, clip);
    } catch (const v5r::FileFault&) {
        // Caught ahead of the general handler so that a file fault reaches the caller with its own
        // kind and is not reworded as a failed write.
        throw;
    } catch (const V5R_EXCEPTION&) {
        throw ProductionToolFault("The PDF file " + path +
                                  " could not be written, so the area was not exported as PDF.");
    }
}

void PdfCtrl::RasterizeRect(const wxRect& area) {
    const v5r::Rect box = page_ ? Reduced(page_->GetPageRect()) : v5r::Rect();
    // Checked before the zoom is worked out, since box.width is the divisor.
    if (!HoldsSomething(box)) throw V5R_EXCEPTION(Failure("RasterizeRect", "No page shown"));
    // Scales the reduced page width to 4120. On a spread that is the width of the whole spread,
    // and both halves are rendered at this one zoom.
    const double zoom = 1030.0 * 4 / box.width;
    PdfDoubleTruck* spread = Spread();
    if (!spread) {
        RasterizeOnPage(*page_, AreaOnPage(area, box, "RasterizeRect"), zoom);
        ReloadShownPage();
        return;
    }
    // On a spread the drag is first cut to the full spread only; the reduced box is applied to
    // each half below, so the inner margins count too.
    const v5r::Rect whole = AreaOnPage(area, page_->GetPageRect(), "RasterizeRect");
    PdfPage* left = spread->GetLeftPage();
    PdfPage* right = spread->GetRightPage();
    const v5r::Rect leftPart = Cut(whole, Reduced(left->GetPageRect()));
    // The left page is cut directly in spread coordinates. The right page's box is moved into them
    // for the cut, and the result is moved back, because RasterizeOnPage expects the page's own
    // coordinates.
    const v5r::Rect rightPart = spread->SpreadToRightRect(
        Cut(whole, spread->RightToSpreadRect(Reduced(right->GetPageRect()))));
    // Tested before either page is touched, so a drag that falls only on margins changes nothing.
    if (!HoldsSomething(leftPart) && !HoldsSomething(rightPart)) {
        throw ProductionToolFault(kNothingOfThePage);
    }
    if (HoldsSomething(leftPart)) RasterizeOnPage(*left, leftPart, zoom);
    if (HoldsSomething(rightPart)) RasterizeOnPage(*right, rightPart, zoom);
    ReloadShownPage();
}

// Puts the secondary file into the same work document that WorkDocument uses, so a page taken from
// the earlier file must no longer be in use. Engine errors while opening are reported as a damaged
// file; file faults pass through as they are.
PdfDocument& PdfCtrl::SecondaryDocument(const std::string& path) {
    if (!workDocument_) workDocument_ = std::make_unique<PdfDocument>();
    try {
        if (!workDocument_->Init(path, true, kWorkRingSize)) throw v5r::FileFault::NotOpened(path);
    } catch (const v5r::FileFault&) {
        throw;
    } catch (const V5R_EXCEPTION&) {
        throw v5r::FileFault(path, v5r::FileFault::Kind::kDamaged);
    }
    // The shown page's index names one page of the secondary file, also under a spread.
    workDocument_->SetDoubleTruckMode('(');
    return *workDocument_;
}

// The picture comes from the section's secondary file when it has one (the page with the shown
// page's index), else from the page edited itself; the edited page's content under the area
// gives way to it.
void PdfCtrl::RasterizeOnPage(PdfPage& page, const v5r::Rect& clip, double zoom) {
    PdfDocument* document = page.GetDocument();
    if (!document) throw V5R_EXCEPTION(Failure("RasterizeRect", "The page has no document"));
    const std::string secondary = host_ ? host_->SecondaryPdfPath() : std::string();
    // Declared before the devices so that it is destroyed after them: the source page stays held
    // as long as a device may refer to it.
    std::optional<PdfPageUse> source;
    if (!secondary.empty()) source.emplace(SecondaryDocument(secondary), page_->GetPageIndex());
    PdfDevice_for_DType_Image pictureDevice;
    const v5r::Rect pictureClip =
        PrepareRaster(pictureDevice, source ? *source->get() : page, clip, zoom);
    PdfImage* image = pictureDevice.GetResultImage();
    if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0) {
        pictureDevice.DetachPage();
        throw V5R_EXCEPTION(Failure("RasterizeRect", "The area gave no picture"));
    }
    // The picture is rendered at twice the size and halved here. Its size on the page does not
    // depend on this, as the placement comes from the clip.
    image->MakeRGB(std::max(1, image->GetWidth() / 2), std::max(1, image->GetHeight() / 2));
    std::unique_ptr<PdfDevice_for_DType_Image> editDevice;
    // Without a secondary file one device serves both ends: the render that gave the picture also
    // read the commands to be edited. With one, the edited page needs a render of its own to get
    // its commands.
    PdfDevice_for_DType_Image* edit = &pictureDevice;
    v5r::Rect deviceClip = pictureClip;
    if (source) {
        editDevice = std::make_unique<PdfDevice_for_DType_Image>();
        edit = editDevice.get();
        deviceClip = PrepareRaster(*edit, page, clip, zoom);
    }
    PdfEngine::CmdList* commands = edit->GetCommands();
    if (!commands) {
        edit->DetachPage();
        pictureDevice.DetachPage();
        throw V5R_EXCEPTION(Failure("RasterizeRect", "The page gave no content"));
    }
    // Must come before InsertImage, or the new picture, lying in the same rectangle, would be up
    // for removal as well. The rectangle is in device pixels.
    PdfEngine::RemoveCommandsInRect(*commands, deviceClip);
    // Back from pixels to unzoomed units: at zoom 8, x 800 and width 400 become 100 and 50.
    const v5r::Rect placed(deviceClip.x / zoom, deviceClip.y / zoom, deviceClip.width / zoom,
                           deviceClip.height / zoom);
    edit->GetEngine()->InsertImage(*image, placed, "/MaximumCompression", "");
    edit->GetEngine()->WriteContents();
    // Both devices let go of their pages before the document is saved. Only the edited page's
    // document is saved, never the secondary one.
    edit->DetachPage();
    if (edit != &pictureDevice) pictureDevice.DetachPage();
    SaveEdits(*document);
}

// Renders the clip and returns it in device pixels. The page is left attached, because the caller
// still needs the picture and the commands; detaching it is the caller's task on every way out.
v5r::Rect PdfCtrl::PrepareRaster(PdfDevice_for_DType_Image& device, PdfPage& page,
                                 const v5r::Rect& clip, double zoom) {
    device.SetHonourPageRotation(0);
    device.AttachPage(&page);
    device.SetZoom(zoom);
    device.SetOrigin(0, 0);
    v5r::Rect deviceClip = device.PageToDeviceRect(clip);
    deviceClip.Normalize();
    device.SetClipRect(deviceClip);
    device.Render(kRenderNoViewUpdate);
    return deviceClip;
}

void PdfCtrl::ReloadShownPage() {
    // The screen device's engine still holds the commands read before the change.
    PdfPage* page = page_;
    // Attaching nothing first makes the device drop the page, so that the second attach is a real
    // change.
    device_.AttachPage(nullptr);
    device_.AttachPage(page);
    // The picture key holds page, scale, rotation and flags but nothing of the content, so the old
    // picture would still be found.
    pictures_.Clear();
    Refresh(false);
}

}  // namespace MFC_Controls
