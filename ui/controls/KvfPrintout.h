#pragma once
// The print job "Page ???" of the page-description page control: the page fitted to the sheet,
// centred inside a black frame 1/75 inch wide, drawn by the page itself at 100 percent on the
// printer. The page's zoom and drawing offset are given back after the sheet.

#include <wx/print.h>

#include <cstdint>

namespace gdi {
class DeviceContext;
}
namespace KVF {
class KvPage;
}

namespace MFC_Controls {

class KvfPrintout : public wxPrintout {
public:
    // The page must outlive the printout.
    explicit KvfPrintout(KVF::KvPage& page);

    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
    bool HasPage(int page) override { return page == 1; }
    bool OnPrintPage(int page) override;

    bool IsPrinted() const { return printed_; }

private:
    void PrintSheet(gdi::DeviceContext& dc, std::int32_t dotsPerInch, std::int32_t width,
                    std::int32_t height);

    KVF::KvPage& page_;
    bool printed_ = false;
};

}  // namespace MFC_Controls
