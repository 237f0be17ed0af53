/*
 * Makes the Flash files of a page at its end and keeps their size down by trading costly vector
 * content for pictures. For each file MakeSwf first tests the display ads, then exports the page,
 * then checks the result and may export it again. Both tests compare a movie with a JPEG of the
 * same area, and Rasterize changes the page itself, so the next export picks up the picture. These
 * changes are made on the private document, and the probe files in the images folder are shared,
 * so each test clears them around its use.
 */
#include "export/PdfDevice_SWF_2x.h"

#include <algorithm>
#include <system_error>

#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/image/PdfImage.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/content/page/PdfPageExport.h"
#include "pdf/content/page/PdfPageUse.h"
#include "pdf/devices/PdfDevice_for_DType_Image.h"
#include "pdf/devices/PdfPageImageExport.h"
#include "pdf/document/PdfBead.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/V5R_Exception.h"

namespace fs = std::filesystem;

namespace {

// A picture is worth it when the movie is over a tenth and 10 KB larger than the JPEG.
bool WorthRaster(std::uintmax_t swf, std::uintmax_t jpeg) {
    // With 120000 against 100000 bytes, 108000 > 100000 and the gap of 20000 passes 10240, so a
    // picture pays. With 50000 against 40000 the gap of 10000 is too small. The sizes are
    // unsigned, so swf > jpeg has to hold before the subtraction, which would otherwise wrap.
    return 0.9 * double(swf) > double(jpeg) && swf > jpeg &&
           swf - jpeg > PdfDevice_SWF_2x::kWorthRasterBytes;
}

void RemoveQuietly(const fs::path& file) {
    // The error_code form does not throw, so a file that is absent or cannot be removed does not
    // stop the page.
    std::error_code error;
    fs::remove(file, error);
}

bool IsQuarterTurn(const PdfMatrix& matrix) {
    return matrix.IsRotated90() || matrix.IsRotatedMinus90();
}

}  // namespace

std::uintmax_t PdfDevice_SWF_2x::GetFileSize(const fs::path& path) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    return error ? 0 : size;
}

double PdfDevice_SWF_2x::ComputeZoom(PdfPage& page) {
    steps_ = ComputeZoomSteps(page);
    return steps_.referenceZoom;
}

void PdfDevice_SWF_2x::NameSwfFiles() {
    const std::string base = FileLabelOf(PageIndex());
    rightSwfPath_.clear();
    if (!IsSpread()) {
        swfPath_ = ImagesFolder() / (base + ".swf");
        return;
    }
    PdfDocument& own = OpenPrivateDocument();
    const auto name = [&](std::int32_t index, const std::string& label) {
        PdfPageUse half(own, index);
        // The halves of a spread can be turned differently, so each looks up its own rotation; a
        // turned half gets "a" before the extension.
        return ImagesFolder() / (label + (half.get()->GetRotationMatrix().IsRotated() ? "a.swf" : ".swf"));
    };
    swfPath_ = name(PageIndex(), base);
    rightSwfPath_ = name(PageIndex() + 1, FileLabelOf(PageIndex() + 1));
}

std::string PdfDevice_SWF_2x::PreloadTerm() const {
    return "'m_preload='+m_path_to_lang_from_page+'/'+m_preload_swf";
}

v5r::Rect PdfDevice_SWF_2x::FlashBox() const {
    v5r::Rect box = PdfDevice_SWF_Paged::FlashBox();
    // A quarter turn exchanges the sides; a half turn keeps them and needs no swap.
    if (IsQuarterTurn(Page()->GetRotationMatrix())) std::swap(box.width, box.height);
    return box;
}

void PdfDevice_SWF_2x::MakeSwf(PdfDocument& own, std::int32_t index, const fs::path& swf,
                               bool removeRotation) {
    PdfPageUse use(own, index);
    // The order matters: ads replaced here go into the export below, and ReduceSwf needs the
    // exported file to measure it.
    ProbeDisplayAds(*use.get());
    ExportSwf(own, index, swf, v5r::Rect(), kSwfQuality, removeRotation);
    ReduceSwf(swf, *use.get());
}

void PdfDevice_SWF_2x::MakeSwfFilesAtEnd() {
    if (IsSpread()) {
        PdfDocument& own = OpenPrivateDocument();
        MakeSwf(own, PageIndex(), swfPath_, true);
        MakeSwf(own, PageIndex() + 1, rightSwfPath_, true);
        return;
    }
    // A rotated page is exported even when its file is current.
    if (!IsSwfCurrent(swfPath_) || Page()->GetRotationMatrix().IsRotated()) {
        PdfDocument& own = OpenPrivateDocument();
        MakeSwf(own, PageIndex(), swfPath_, false);
    }
    CheckSwfSize(swfPath_);
}

bool PdfDevice_SWF_2x::HasDisplayAdBead(PdfPage& page) {
    for (std::int32_t i = 0; i < page.GetBeadCount(); ++i) {
        PdfBead* bead = page.GetBead(i);
        if (bead && bead->IsDisplayAd()) return true;
    }
    return false;
}

void PdfDevice_SWF_2x::ProbeDisplayAds(PdfPage& page) {
    const fs::path testSwf = ProbeFile("test.swf");
    const fs::path testJpg = ProbeFile("test.jpg");
    RemoveQuietly(testSwf);
    RemoveQuietly(testJpg);
    PdfDocument& own = *page.GetDocument();
    // On a page 515 units wide this gives 4, and the test JPEG at half of it, 2, shows the page
    // width as 1030 pixels.
    const double rasterZoom = 2 * kProbePixels / page.GetPageRect().width;
    for (std::int32_t i = 0; i < page.GetBeadCount(); ++i) {
        PdfBead* bead = page.GetBead(i);
        if (!bead || !bead->IsDisplayAd()) continue;
        const v5r::Rect area = bead->GetRect();
        PdfPageExport::ExportPageSwf(own, testSwf.string(), page.GetPageIndex(), area, kSwfQuality,
                                     false);
        try {
            PdfPageImageExport::ExportPageJpeg(own, testJpg.string(), rasterZoom * 0.5,
                                               page.GetPageIndex(), area, -1, kSwfQuality);
        } catch (const V5R_EXCEPTION&) {
            // With the file gone its size reads as 0, and the ad keeps its content.
            RemoveQuietly(testJpg);
        }
        const std::uintmax_t swf = GetFileSize(testSwf);
        const std::uintmax_t jpeg = GetFileSize(testJpg);
        // Removed before the next ad, so that a failed export cannot be measured by the files of
        // the previous one.
        RemoveQuietly(testSwf);
        RemoveQuietly(testJpg);
        if (swf > 0 && jpeg > 0 && WorthRaster(swf, jpeg)) Rasterize(page, area);
    }
}

// Renders the area at double size, halves the picture to smooth it, removes the commands it covers
// and inserts it in their place.
void PdfDevice_SWF_2x::Rasterize(PdfPage& page, const v5r::Rect& area) {
    const v5r::Rect box = page.GetPageRect();
    const double rasterZoom = 2 * kProbePixels / box.width;
    PdfDevice_for_DType_Image device;
    device.SetHonourPageRotation(0);
    device.AttachPage(&page);
    device.SetZoom(rasterZoom);
    device.SetOrigin(0, 0);
    v5r::Rect deviceArea =
        device.PageToDeviceRect(area.Intersect(box.x, box.y, box.width, box.height));
    deviceArea.Normalize();
    device.SetClipRect(deviceArea);
    device.Render(kRenderNoViewUpdate);
    PdfImage* image = device.GetResultImage();
    PdfEngine::CmdList* commands = device.GetCommands();
    if (!image || !commands) {
        // The page must be detached on this path too, because the exception skips the detach at
        // the end.
        device.DetachPage();
        throw V5R_EXCEPTION("page " + std::to_string(page.GetPageIndex()) + " gave no image");
    }
    image->MakeRGB(std::max(1, image->GetWidth() / 2), std::max(1, image->GetHeight() / 2));
    v5r::Rect grown = deviceArea;
    // In device units rasterZoom is one page unit, so the removal and the placed picture reach
    // slightly beyond the area.
    grown.Inflate(rasterZoom, rasterZoom);
    if (device.IsSingleImagePage()) {
        PdfEngine::RemoveCommandsMatchingRect(*commands, grown);
    } else {
        PdfEngine::RemoveCommandsInRect(*commands, grown);
    }
    // Division by the zoom turns device units back into the page units InsertImage is given here.
    const v5r::Rect placed(grown.x / rasterZoom, grown.y / rasterZoom, grown.width / rasterZoom,
                           grown.height / rasterZoom);
    device.GetEngine()->InsertImage(*image, placed, "/MaximumCompression", "");
    device.GetEngine()->WriteContents();
    device.DetachPage();
}

void PdfDevice_SWF_2x::ReduceSwf(const fs::path& swf, PdfPage& page) {
    const fs::path testJpg = ProbeFile("test.jpg");
    RemoveQuietly(testJpg);
    PdfDocument& own = *page.GetDocument();
    const std::int32_t index = page.GetPageIndex();
    // A page with display ads has been tested ad by ad already and is not replaced as a whole.
    if (!HasDisplayAdBead(page) && GetFileSize(swf) > kLargeSwfBytes) {
        try {
            PdfPageImageExport::ExportPageJpeg(own, testJpg.string(),
                                               kProbePixels / page.GetPageRect().width, index,
                                               v5r::Rect(), -1, kSwfQuality);
        } catch (const V5R_EXCEPTION&) {
            RemoveQuietly(testJpg);
        }
        const std::uintmax_t jpeg = GetFileSize(testJpg);
        if (jpeg > 0 && WorthRaster(GetFileSize(swf), jpeg)) {
            Rasterize(page, page.GetPageRect());
            ExportSwf(own, index, swf, v5r::Rect(), kSwfQuality, false);
        }
        RemoveQuietly(testJpg);
    }
    // Measured again because the picture may have brought the file under the limit; an unreadable
    // file counts as 0 and ends here too.
    const std::uintmax_t size = GetFileSize(swf);
    if (size <= kLargeSwfBytes) return;
    // From 409600 bytes up the quality drops from 75 to 25, below that to 50.
    ExportSwf(own, index, swf, v5r::Rect(), size >= kVeryLargeSwfBytes ? 25 : 50, false);
}
