#pragma once
// A print job of one sheet drawn through a printer device context of its own, made on the
// print job's Cairo context in printer pixels from the corner of the sheet's printable part:
// the printer's margins stay free, as a printer's own device context keeps them. The page
// count, one, is known before the job starts. A sheet that fails part-way is reported as not
// printed; the job runs inside the toolkit's print callbacks, which are never unwound.

#include <wx/print.h>

#include <cstdint>

typedef struct _cairo cairo_t;

namespace gdi {
class DeviceContext;
}

namespace MFC_Controls {

class SheetPrintout : public wxPrintout {
public:
    explicit SheetPrintout(const wxString& title) : wxPrintout(title) {}

    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
    bool HasPage(int page) override { return page == 1; }
    bool OnPrintPage(int page) override;

    // Whether the sheet was drawn.
    bool IsPrinted() const { return printed_; }
    // The print data of the toolkit's job the printout runs in, whose page setup holds the
    // printer's margins; null outside such a job. The data lives as long as the job.
    void SetJobData(const wxPrintData* data) { jobData_ = data; }

protected:
    // Draws the sheet: dc is in printer pixels of sheetWidth × sheetHeight at dotsPerInch, the
    // sheet's printable part.
    virtual bool PrintSheet(gdi::DeviceContext& dc, std::int32_t dotsPerInch,
                            std::int32_t sheetWidth, std::int32_t sheetHeight) = 0;
    // The job's own context while the sheet is drawn.
    cairo_t* GetJob() const { return job_; }

private:
    cairo_t* job_ = nullptr;
    const wxPrintData* jobData_ = nullptr;
    bool printed_ = false;
};

}  // namespace MFC_Controls
