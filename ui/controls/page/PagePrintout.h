#pragma once
// The print job "Directory Page": the shown page fitted to the sheet, centred, inside a black
// frame 1/75 inch wide, rendered at 200 dpi or less and scaled up to the printer's resolution.

#include "ui/controls/page/PdfPrintout.h"

namespace MFC_Controls {

class PagePrintout : public PdfPrintout {
public:
    // width × height: the page box after the page's rotation, in page units.
    PagePrintout(PdfPage& page, double width, double height);

    // Where the page went on the sheet; valid once printed.
    const SheetPlacement& GetPlacement() const { return placement_; }

protected:
    bool PrintSheet(gdi::DeviceContext& dc, std::int32_t dotsPerInch, std::int32_t sheetWidth,
                    std::int32_t sheetHeight) override;

private:
    void DrawFrame(gdi::DeviceContext& dc) const;

    double width_;
    double height_;
    SheetPlacement placement_;
};

}  // namespace MFC_Controls
