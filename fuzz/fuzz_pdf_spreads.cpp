// Spreads over a document opened from bytes: in each spread mode every page (up to eight) comes
// through the page ring, paired where the mode pairs it, with its label as shown, its boxes,
// links and notes; a spread draws through a device that records nothing.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzFile.h"
#include "pdf/content/page/PdfDoubleTruck.h"
#include "indexes/Libraries.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/V5R_Exception.h"
#include "tests/testing/NullDevice.h"

namespace {

void ReadSpreadPage(PdfDocument& document, std::int32_t index) {
    document.IsRightPage(index);
    document.IsDoubleTruck(index);
    PdfPage* page = document.GetPage(index);
    document.GetPageLabelText(index, page->IsDoubleTruck());
    page->GetTrimBox();
    page->CountNotes("");
    page->GetLinkCount();
    page->GetBeadCount();
    if (!page->IsDoubleTruck()) return;
    auto* spread = static_cast<PdfDoubleTruck*>(page);
    spread->SpreadToRightRect(spread->GetCropBox());
    varolis::testing::NullDevice device;
    device.AttachPage(spread);
    device.Render(0);
    device.DetachPage();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The document reads through its file stream, so the bytes go into a scratch file.
    const std::string& path = varolis::fuzz::WriteInput(data, size);
    static const bool installed = [] {
        Kv::Libraries::Start();
        PdfDocument::SetReadCharacter('4');
        return true;
    }();
    (void)installed;
    PdfDocument document;
    try {
        if (!document.Init(path, false, 4)) return 0;
        const std::int32_t pages = document.GetPageCount();
        for (char mode : {')', '*'}) {
            document.SetDoubleTruckMode(mode);
            for (std::int32_t i = 0; i < pages && i < 8; ++i) {
                try {
                    ReadSpreadPage(document, i);
                } catch (const V5R_EXCEPTION&) {
                }
            }
        }
    } catch (const V5R_EXCEPTION&) {
    }
    return 0;
}
