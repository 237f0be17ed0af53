/*
 * Builds a four-page PDF, object by object, for the HTML export tests to publish. Object numbers
 * are set by hand and named inside plain strings, so renumbering one means changing every string
 * that refers to it: pages are 3 to 6, their contents 7 to 10, threads 20 to 34, beads 40 to 57,
 * links 60 to 71. Drawings, beads and links share the same page coordinates, and the tests rely on
 * how they overlap.
 */
#include "tests/export/HtmlEditionFixtures.h"

#include <sstream>

#include "tests/testing/PdfFixture.h"

namespace varolis::testing::web {

namespace {

std::string RectText(const double (&r)[4]) {
    std::ostringstream text;
    text << r[0] << " " << r[1] << " " << r[2] << " " << r[3];
    return text.str();
}

// A PDF literal string ends at its unbalanced closing parenthesis, so parentheses and backslashes
// get a backslash: "alert(1)" becomes "alert\(1\)".
std::string Escaped(const char* text) {
    std::string out;
    for (const char* c = text; *c; ++c) {
        if (*c == '(' || *c == ')' || *c == '\\') out += '\\';
        out += *c;
    }
    return out;
}

// The cases are positions in kHtmlLinks, so reordering that table means changing them too. For 3,
// 4, 6 and 8 the table's text only describes the link; elsewhere it is the address itself. Case 6
// has a string where a page reference belongs, so it leads to no page.
std::string Action(std::size_t i) {
    switch (i) {
        case 3: return "/Dest [5 0 R /XYZ 100 700 0]";
        case 4: return "/Dest [6 0 R /XYZ 390 410 0]";
        case 6: return "/Dest [(nowhere) /XYZ 0 0 0]";
        case 8: return "/Dest [4 0 R /Fit]";
        default: return "/A << /S /URI /URI (" + Escaped(kHtmlLinks[i].what) + ") >>";
    }
}

// One bead alone in its thread.
void Bead(PdfFixture& pdf, int thread, int bead, int page, const std::string& title,
          const std::string& rect) {
    // The bead is its own next and previous, which closes the ring. The page is an object number,
    // so 4 means the page labelled 2. The title goes in unescaped and must hold no backslash or
    // unbalanced parenthesis.
    pdf.Add(thread, "<< /Type /Thread /F " + std::to_string(bead) + " 0 R /I << /Title (" + title + ") >> >>");
    pdf.Add(bead, "<< /Type /Bead /T " + std::to_string(thread) + " 0 R /P " + std::to_string(page) +
                      " 0 R /R [" + rect + "] /N " + std::to_string(bead) + " 0 R /V " +
                      std::to_string(bead) + " 0 R >>");
}

}  // namespace

std::string HtmlSectionPdf(bool perPageBackground) {
    PdfFixture pdf;
    std::string threads;
    // Thread 34 is listed only when its object is added below.
    for (int t = 20; t <= (perPageBackground ? 34 : 33); ++t) threads += std::to_string(t) + " 0 R ";
    pdf.Add(1, "<< /Type /Catalog /Pages 2 0 R /Threads [" + threads + "] >>");
    pdf.Add(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 /MediaBox [0 0 612 792] "
               "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
               ">> >> >> >>");
    std::string annots;
    for (std::size_t i = 0; i < std::size(kHtmlLinks); ++i) {
        // Ten links take 60 to 69; an eleventh would collide with link 70.
        const int number = 60 + static_cast<int>(i);
        pdf.Add(number, "<< /Type /Annot /Subtype /Link /Border [0 0 0] /Rect [" +
                            RectText(kHtmlLinks[i].rect) + "] " + Action(i) + " >>");
        annots += std::to_string(number) + " 0 R ";
    }
    pdf.Add(70, "<< /Type /Annot /Subtype /Link /Border [0 0 0] /Rect [" + RectText(kRightHalfLink) +
                    "] /A << /S /URI /URI (" + kRightHalfUri + ") >> >>");
    pdf.Add(3, "<< /Type /Page /Parent 2 0 R /Contents 7 0 R /Annots [" + annots + "] /B [41 0 R 42 0 R 43 0 R 44 0 R] >>");
    pdf.Add(4, "<< /Type /Page /Parent 2 0 R /Contents 8 0 R /B [40 0 R 45 0 R 50 0 R] /Annots [71 0 R] >>");
    pdf.Add(71, "<< /Type /Annot /Subtype /Link /Border [0 0 0] /Rect [" + RectText(kLeftHalfLink) +
                    "] /Dest [6 0 R /XYZ 60 670 0] >>");
    pdf.Add(5, "<< /Type /Page /Parent 2 0 R /Contents 9 0 R /Annots [70 0 R] /B [46 0 R 47 0 R] >>");
    pdf.Add(6, "<< /Type /Page /Parent 2 0 R /Contents 10 0 R /B [49 0 R 53 0 R 54 0 R 55 0 R 56 0 R 48 0 R] >>");
    // Header strip, then the page's own areas.
    const std::string header = "0.1 0.1 0.5 rg 0 742 612 50 re f 1 1 1 rg BT /F1 20 Tf 20 760 Td (Sample Directory) Tj ET\n";
    // "re" takes a corner, width and height, while beads give two corners: 316 208 286 178 ends at
    // 602 386, ten points inside the ad's bead 306 198 612 396.
    pdf.AddStream(7, "", header +
                             "0.9 0.9 0.2 rg 20 410 572 320 re f 0 0 0 rg BT /F1 24 Tf 72 700 Td (Plumbers) Tj ET\n"
                             "0 0 0 rg BT /F1 12 Tf 72 684 Td (Pipes & drains) Tj ET\n"
                             "0.8 0.95 0.8 rg 10 10 286 376 re f 0 0 0 rg BT /F1 14 Tf 30 300 Td (Listings) Tj ET\n"
                             "0.9 0.1 0.1 rg 316 208 286 178 re f 1 1 1 rg BT /F1 28 Tf 340 290 Td (BIG SALE) Tj ET\n"
                             "0.6 0.6 0.6 rg 316 10 286 178 re f\n");
    pdf.AddStream(8, "", header + "0.2 0.5 0.9 rg 100 100 300 300 re f 0 0 0 rg BT /F1 18 Tf 100 600 Td (Bakers) Tj ET\n");
    // The blue address starts inside kRightHalfLink, where a test counts red pixels, so neither it
    // nor its ground may be red.
    pdf.AddStream(9, "", header + "0.95 0.85 0.7 rg 50 50 512 600 re f 0 0 0 rg BT /F1 18 Tf 100 685 Td (Target) Tj ET\n"
                                  "0 0 1 rg BT /F1 14 Tf 100 120 Td (example.com/right) Tj ET\n");
    pdf.AddStream(10, "", header + "0.9 0.1 0.1 rg 300 300 200 200 re f 1 1 0 rg BT /F1 20 Tf 320 390 Td (AD) Tj ET\n"
                                   "0 0 0 rg BT /F1 18 Tf 60 650 Td (Electricians) Tj ET\n"
                                   "1 0.8 0.2 rg 60 60 180 180 re f 0 0 0 rg BT /F1 16 Tf 80 150 Td (Lighting) Tj ET\n");
    Bead(pdf, 20, 40, 4, "** ALL **", "0 742 612 792");
    Bead(pdf, 21, 41, 3, "Plumbers", "0 396 612 792");
    Bead(pdf, 22, 42, 3, "Listings", "0 0 306 396");
    Bead(pdf, 23, 43, 3, "** DISPLAY AD **", RectText(kAdOnPage1));
    Bead(pdf, 24, 44, 3, "** FILLER **", "306 0 612 198");
    Bead(pdf, 25, 45, 4, "Bakers", "0 0 612 742");
    Bead(pdf, 26, 46, 5, "** FULL **", "0 0 612 792");
    Bead(pdf, 27, 47, 5, "Listings", "90 670 300 720");
    // The article runs around the ad in four beads; "Lighting" lies inside its second bead.
    Bead(pdf, 28, 48, 6, "** DISPLAY AD **", RectText(kAdOnPage4));
    pdf.Add(29, "<< /Type /Thread /F 49 0 R /I << /Title (Electricians) >> >>");
    // With the ad at 300 300 500 500, these four fill the page below the header strip, 0 0 612
    // 742, without gaps.
    const char* const around[] = {"0 500 612 742", "0 0 300 500", "500 0 612 500", "300 0 500 300"};
    for (int i = 0; i < 4; ++i) {
        // Number 52 is taken by another thread's bead, so the ring runs 49, 53, 54, 55 and back to
        // 49.
        const int number = i == 0 ? 49 : 52 + i;
        const int next = i == 3 ? 49 : 53 + i;
        const int previous = i == 0 ? 55 : (i == 1 ? 49 : 51 + i);
        pdf.Add(number, std::string("<< /Type /Bead ") + (i == 0 ? "/T 29 0 R " : "") + "/P 6 0 R /R [" +
                            around[i] + "] /N " + std::to_string(next) + " 0 R /V " + std::to_string(previous) +
                            " 0 R >>");
    }
    Bead(pdf, 33, 56, 6, "Lighting", "50 50 250 250");
    Bead(pdf, 30, 50, 4, "** BACKGROUND **", "0 0 20 20");
    // This corner lies in the dark blue header strip, unlike the shared background's unpainted
    // corner on page 2, so tests can tell the two colours apart.
    if (perPageBackground) Bead(pdf, 34, 57, 5, "** BACKGROUND2 **", kPerPageBackground);
    // Two threads that own nothing on these pages.
    Bead(pdf, 31, 51, 6, "** HEADING OFFSET **", "0 0 10 10");
    Bead(pdf, 32, 52, 6, "** COLUMN SPECS **", "0 0 10 10");
    pdf.SetTrailer("/Root 1 0 R");
    return pdf.Build();
}

}  // namespace varolis::testing::web
