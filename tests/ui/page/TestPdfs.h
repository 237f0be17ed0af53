#pragma once
// Small PDF files for the page control's tests, written by hand.

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/testing/PdfFixture.h"

namespace page_testing {

// One page of the media box with a line of text, no threads.
inline std::filesystem::path WritePageOfBox(const std::filesystem::path& folder, const std::string& box) {
    varolis::testing::PdfFixture pdf;
    pdf.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [" + box +
                   "] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>");
    pdf.AddStream(4, "", "BT /F1 24 Tf 72 700 Td (Nothing) Tj ET\n");
    pdf.Add(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.SetTrailer("/Root 1 0 R");
    const std::filesystem::path path = folder / "box.pdf";
    std::ofstream(path, std::ios::binary) << pdf.Build();
    return path;
}

// The address the map links of the test page start with.
inline const std::string kMapLink = "https://www.varolis.com/geomaps?q=Main+Street";

// Two letter pages. Page 1 holds a listing thread (a bead over the text) and four links in a
// row at the top: go to page 2 fitting its width, a web address of the map service, another
// file, a launch of a file outside the book folder.
inline std::filesystem::path WriteLinkPages(const std::filesystem::path& folder) {
    varolis::testing::PdfFixture pdf;
    pdf.Add(1, "<< /Type /Catalog /Pages 2 0 R /Threads [10 0 R] >>");
    pdf.Add(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    pdf.Add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R "
               "/Resources << /Font << /F1 6 0 R >> >> /Annots [20 0 R 21 0 R 22 0 R 23 0 R] /B [11 0 R] >>");
    pdf.Add(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 7 0 R "
               "/Resources << /Font << /F1 6 0 R >> >> >>");
    pdf.AddStream(5, "",
                  "BT /F1 14 Tf 72 600 Td (Abbott Anna 12 Main Street 555-0101) Tj "
                  "0 -20 Td (Baker Bill 34 Oak Avenue 555-0102) Tj "
                  "0 -20 Td (Carter Cora 56 Pine Road 555-0103) Tj ET\n");
    pdf.Add(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.AddStream(7, "", "BT /F1 14 Tf 72 600 Td (Second page) Tj ET\n");
    pdf.Add(10, "<< /Type /Thread /F 11 0 R /I << /Title (Listings) >> >>");
    pdf.Add(11, "<< /Type /Bead /T 10 0 R /N 11 0 R /V 11 0 R /P 3 0 R /R [60 540 560 630] >>");
    pdf.Add(20, "<< /Type /Annot /Subtype /Link /Rect [72 720 172 750] /Border [0 0 0] "
                "/Dest [4 0 R /FitH 792] >>");
    pdf.Add(21, "<< /Type /Annot /Subtype /Link /Rect [192 720 292 750] /Border [0 0 0] "
                "/A << /S /URI /URI (" + kMapLink + ") >> >>");
    pdf.Add(22, "<< /Type /Annot /Subtype /Link /Rect [312 720 412 750] /Border [0 0 0] "
                "/A << /S /GoToR /F (other.pdf) /D [0 /Fit] >> >>");
    pdf.Add(23, "<< /Type /Annot /Subtype /Link /Rect [432 720 532 750] /Border [0 0 0] "
                "/A << /S /Launch /F (../outside.txt) >> >>");
    pdf.SetTrailer("/Root 1 0 R");
    const std::filesystem::path path = folder / "links.pdf";
    std::ofstream(path, std::ios::binary) << pdf.Build();
    return path;
}

}  // namespace page_testing
