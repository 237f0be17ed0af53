/*
 * Sizes a page so that its longer side becomes 1440 pixels and exports its Flash files as the page
 * begins, one for a single page and two for a spread. MakeSwfFilesAtBegin writes to the paths
 * NameSwfFiles set, so the naming has to come first.
 */
#include "export/PdfDevice_SWF_1x.h"

#include "pdf/content/image/PdfImage.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/content/page/PdfPageUse.h"
#include "pdf/document/PdfDocument.h"

double PdfDevice_SWF_1x::ComputeZoom(PdfPage& page) {
    steps_ = ComputeZoomSteps(page);
    const v5r::Rect box = ZoomBox(page);
    if (box.height > box.width) {
        // A box 600 wide and 800 high shrinks the relative steps and returns 1440 / 800 = 1.8; a
        // square box takes the other branch.
        for (double& ratio : steps_.relative) ratio *= kPortraitFactor;
        return kBasePixels / box.height;
    }
    return kBasePixels / box.width;
}

void PdfDevice_SWF_1x::NameSwfFiles() {
    swfPath_ = ImagesFolder() / (FileLabelOf(PageIndex()) + ".swf");
    rightSwfPath_.clear();
    if (IsSpread()) rightSwfPath_ = ImagesFolder() / (FileLabelOf(PageIndex() + 1) + ".swf");
}

void PdfDevice_SWF_1x::MakeSwfFilesAtBegin() {
    if (!IsSpread()) {
        ExportSwf(*document_, PageIndex(), swfPath_, v5r::Rect(), kSwfQuality, true);
        CheckSwfSize(swfPath_);
        return;
    }
    PdfDocument& own = OpenPrivateDocument();
    ExportSwf(own, PageIndex(), swfPath_, v5r::Rect(), kSwfQuality, true);
    ExportSwf(own, PageIndex() + 1, rightSwfPath_, v5r::Rect(), kSwfQuality, true);
}

std::string PdfDevice_SWF_1x::PreloadTerm() const {
    return IsPublishMode() ? "'m_preload=../../../images/preload.swf'" : "'m_preload=preload_swf'";
}

void PdfDevice_SWF_1x::DrawImage(PdfImage& image, double, double) {
    // Searching backwards from position 0 tests only the start of the name.
    if (image.HasColorKey() && image.GetName().rfind("/Art", 0) == 0)
        LogMessage("Green mask image encountered");
}
