#pragma once
// The print job "Page ???" of the page-description page control: the page fitted to the sheet,
// centred inside a black frame 1/75 inch wide, drawn by the page itself at 100 percent on the
// printer. The page's zoom and drawing offset are given back after the sheet.

#include <cstdint>

#include "ui/controls/page/SheetPrintout.h"

namespace KVF {
class KvPage;
}

namespace MFC_Controls {

class KvfPrintout : public SheetPrintout {
public:
    // The page must outlive the printout.
    explicit KvfPrintout(KVF::KvPage& page);

protected:
    bool PrintSheet(gdi::DeviceContext& dc, std::int32_t dotsPerInch, std::int32_t width,
                    std::int32_t height) override;

private:
    KVF::KvPage& page_;
};

}  // namespace MFC_Controls
