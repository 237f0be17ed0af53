/*
 * Builds a PDF in memory, one content stream per page, and writes it to the given path, which it
 * returns.
 */
#include "tests/ui/pageturn/MarkedPages.h"

#include <fstream>
#include <sstream>
#include <string>

#include "tests/testing/PdfFixture.h"

namespace page_testing {

std::filesystem::path WriteMarkedPages(const std::filesystem::path& file, int pages, int squares) {
    varolis::testing::PdfFixture pdf;
    pdf.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    // Page k is object 10 + 2k and its content the number after, so page 2 is 14 and 15, clear of
    // objects 1 and 2.
    for (int page = 0; page < pages; ++page) kids += std::to_string(10 + 2 * page) + " 0 R ";
    pdf.Add(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    for (int page = 0; page < pages; ++page) {
        std::ostringstream content;
        for (int i = 0; i < squares; ++i) {
            // Square 8 is grey 0.4 at 396, 524; y stays under 600, so no square touches the marker
            // at 672.
            content << (i % 7) / 10.0 + 0.3 << " g " << 100 + (i * 37) % 400 << ' ' << 100 + (i * 53) % 500
                    << " 3 3 re f\n";
        }
        content << "0 g " << 40 + 70 * page << " 672 60 60 re f\n";
        const int number = 10 + 2 * page;
        pdf.Add(number, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                            std::to_string(number + 1) + " 0 R >>");
        pdf.AddStream(number + 1, "", content.str());
    }
    pdf.SetTrailer("/Root 1 0 R");
    std::ofstream(file, std::ios::binary) << pdf.Build();
    return file;
}

}  // namespace page_testing
