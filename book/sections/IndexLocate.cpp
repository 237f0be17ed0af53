// Where an export puts a hit on its page.

#include <stdexcept>

#include "book/sections/Index.h"
#include "book/sections/Section.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/devices/PdfDevice_Interactive.h"
#include "support/core/V5R_Exception.h"

namespace Kv {

Index::HitPlace Index::LocateHitOnPage(PdfDevice_Interactive& device, Section& section,
                                       const PageLocation& location, std::int32_t resolutionWidth,
                                       std::int32_t& lastAttachedPage, bool useCaretWord) {
    const std::int32_t pageIndex = location.GetPageIndex();
    const std::shared_ptr<Document> document = section.GetDocument(false);
    // The cast gives null for a missing page as well as for a page of another type, so both cases,
    // and a missing document, end in the one exception below.
    auto* page = document ? dynamic_cast<PdfPage*>(document->GetPage(pageIndex)) : nullptr;
    if (!page) {
        throw V5R_EXCEPTION("Kv::Index::LocateHitOnPage(): no PDF page " +
                            std::to_string(pageIndex) + " in section " + section.GetName());
    }
    // Tested before the device is touched, so a hit refused here leaves the attached page and
    // lastAttachedPage as they were. It also guards the front() call below, which needs at least
    // one rectangle.
    if (!useCaretWord && location.GetRectangles().empty())
        throw std::out_of_range("invalid vector<T> subscript");
    // The caller carries lastAttachedPage from hit to hit, so a run of hits on one page attaches
    // it once. It has to start with a number that is no page index, or the first page would not be
    // attached.
    if (pageIndex != lastAttachedPage) {
        device.AttachPage(page);
        lastAttachedPage = pageIndex;
    }
    HitPlace place;
    document->GetPageLabel(pageIndex, place.label);
    place.positionKey = page->GetPageKey({location.GetX(), location.GetY()});
    const PdfMatrix toDevice = device.GetPageToDeviceMatrix();
    if (useCaretWord) {
        device.SetCaretAt(toDevice.TransformPoint({location.GetX(), location.GetY()}));
        // A point without a caret word still gives a place: the label and key are kept and the
        // rectangle is reset.
        if (!device.GetCaretWordRect(place.rectangle)) place.rectangle = {};
    } else {
        place.rectangle = toDevice.TransformRect(location.GetRectangles().front());
    }
    // Both rectangles are in device space, so the device's own scale cancels out and the result
    // depends only on the resolution width.
    place.rectangle = ScaleRectToResolution(
        place.rectangle, toDevice.TransformRect(page->GetPageRect()), resolutionWidth);
    return place;
}

}  // namespace Kv
