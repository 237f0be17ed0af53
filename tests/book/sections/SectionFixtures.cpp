/*
 * Builds a small four-page PDF in memory, with links, page labels and three article threads whose
 * beads form rings of different shapes. The two helpers write the text of bead and page objects,
 * and the public function adds these to a PdfFixture by number. Objects refer to each other by
 * those fixed numbers, so renumbering one means changing every reference to it.
 */
#include "tests/book/sections/SectionFixtures.h"

#include <string>

#include "tests/testing/PdfFixture.h"

namespace varolis::testing {

namespace {

// A thread of 0 leaves out /T, so only the first bead of each chain names its thread.
std::string Bead(int thread, int page, const std::string& rect, int next, int previous) {
    std::string bead = "<< /Type /Bead /P " + std::to_string(page) + " 0 R /R [" + rect + "] /N " +
                       std::to_string(next) + " 0 R /V " + std::to_string(previous) + " 0 R";
    if (thread) bead += " /T " + std::to_string(thread) + " 0 R";
    return bead + " >>";
}

std::string Page(const std::string& extra) {
    return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 7 0 R " + extra + " >>";
}

}  // namespace

std::string ThreadedSectionPdf() {
    PdfFixture pdf;
    // The labels come out as i, ii, A-7 and A-8.
    pdf.Add(1,
            "<< /Type /Catalog /Pages 2 0 R /Threads [20 0 R 21 0 R 22 0 R] /PageLabels << "
            "/Nums [0 << /S /r >> 2 << /S /D /St 7 /P (A-) >>] >> >>");
    pdf.Add(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 >>");
    pdf.Add(3, Page("/Annots [10 0 R 11 0 R] /B [35 0 R]"));
    pdf.Add(4, Page("/B [33 0 R 36 0 R]"));
    pdf.Add(5, Page("/B [30 0 R 31 0 R 37 0 R]"));
    // This crop box has no width, as both x values are 100.
    pdf.Add(6, Page("/B [32 0 R 34 0 R] /CropBox [100 100 100 500]"));
    pdf.AddStream(7, "", "");
    pdf.Add(10,
            "<< /Type /Annot /Subtype /Link /Rect [72 700 200 720] /A << /S /URI /URI "
            "(https://example.com/plumbers) >> >>");
    pdf.Add(11,
            "<< /Type /Annot /Subtype /Link /Rect [72 600 200 620] /Dest [6 0 R /XYZ 0 792 0] >>");
    pdf.Add(20, "<< /Type /Thread /F 30 0 R /I << /Title (Plumbers) >> >>");
    pdf.Add(21, "<< /Type /Thread /F 34 0 R /I << /Title (Roofers) >> >>");
    pdf.Add(22, "<< /Type /Thread /F 35 0 R /I << /Title (Loop) >> >>");
    // The Plumbers chain runs 30, 31, 32, 33 and back to 30, ending on an earlier page than it
    // began.
    pdf.Add(30, Bead(20, 5, "50 400 300 700", 31, 33));
    pdf.Add(31, Bead(0, 5, "310 400 560 700", 32, 30));
    pdf.Add(32, Bead(0, 6, "50 400 300 700", 33, 31));
    pdf.Add(33, Bead(0, 4, "50 100 300 300", 30, 32));
    pdf.Add(34, Bead(21, 6, "310 100 560 300", 34, 34));
    // Following /N from 35 gives 36, 37, 36 and so on, never 35 again, so waiting for the first
    // bead would not end the walk.
    pdf.Add(35, Bead(22, 3, "50 50 100 100", 36, 37));
    pdf.Add(36, Bead(0, 4, "400 50 450 100", 37, 35));
    pdf.Add(37, Bead(0, 5, "50 50 100 100", 36, 36));
    pdf.SetTrailer("/Root 1 0 R");
    return pdf.Build();
}

}  // namespace varolis::testing
