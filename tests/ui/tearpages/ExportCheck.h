#pragma once
// Checks of exported files against the pages they came from: qpdf's verdict and page count,
// and each page or picture against pdftoppm's picture of the original page.

#include <wx/image.h>

#include <filesystem>
#include <string>
#include <vector>

namespace varolis::testing {

// True when qpdf --check finds nothing wrong.
bool QpdfChecks(const std::filesystem::path& pdf);
int QpdfPageCount(const std::filesystem::path& pdf);
// pdftoppm's picture of the page (from 0) at the resolution.
wxImage PdftoppmPage(const std::filesystem::path& pdf, int page, int dpi);
// The mean difference of two pictures' grey levels (0 .. 255), the second scaled to the
// first's size.
double MeanGreyDifference(const wxImage& a, wxImage b);

// A word pdftotext finds on a page, in points from the page's top-left corner.
struct PageWord {
    std::string text;
    double x0, y0, x1, y1;
};
std::vector<PageWord> PdftotextWords(const std::filesystem::path& pdf, int page);

}  // namespace varolis::testing
