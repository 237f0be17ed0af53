#pragma once
// The print job "Kiosk Strip": the part of the page around the caret word, as wide as the
// word's line piece and as high as keeps the strip's shape, printed 812 printer pixels high
// across the sheet's width at the top of the sheet, inside a black frame 1/72 inch wide.

#include "ui/controls/page/PdfPrintout.h"

namespace MFC_Controls {

class KioskStripPrintout : public PdfPrintout {
public:
    // word: the caret word's rectangle in page-image pixels at the control's scale;
    // pageHeight: the page box's height in page units.
    KioskStripPrintout(PdfPage& page, const v5r::Rect& word, double scale, double pageHeight);

    const StripPlacement& GetPlacement() const { return placement_; }

protected:
    bool PrintSheet(gdi::DeviceContext& dc, std::int32_t dotsPerInch, std::int32_t sheetWidth,
                    std::int32_t sheetHeight) override;

private:
    v5r::Rect word_;
    double scale_;
    double pageHeight_;
    StripPlacement placement_;
};

}  // namespace MFC_Controls
