#pragma once
// Printing in tests without a printer or dialog: a wxPrintout printed into a PDF file on US
// letter paper at a resolution of the test's choice. The printout draws as in a GTK print job:
// its device context is a Cairo context (here on a PDF surface) whose units are printer pixels
// from the sheet's top-left corner, and it is driven through the same calls in the same order.

#include <filesystem>

class wxPrintout;

namespace varolis::testing {

// Prints every page the printout has into the PDF file; true when each page printed and the
// file was written.
bool PrintToFile(wxPrintout& printout, const std::filesystem::path& pdf, int dotsPerInch);

}  // namespace varolis::testing
