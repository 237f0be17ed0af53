#pragma once
// The margins the printer keeps free around the sheet's printable part, in printer pixels. The
// toolkit's printer context draws from the paper's corner; the printable part lies inside the
// margins of the job's page setup, which the print dialog took from the chosen printer and
// paper.

#include <cstdint>

#include "ui/controls/page/PrintLayout.h"

class wxPrintData;

namespace MFC_Controls {

class PrinterMargins {
public:
    // The width of the margin on each side of the sheet for the print job that runs on the
    // print data, at the resolution; none outside a job the toolkit runs.
    static PrintBox OfJob(const wxPrintData& data, std::int32_t dotsPerInch);
};

}  // namespace MFC_Controls
