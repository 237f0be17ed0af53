#pragma once
// A small directory section as a PDF file written object by object, so every page, label,
// link and article bead is known: four pages labelled i, ii, A-7 and A-8; on page 0 a web link
// and a link to page 3; the article "Plumbers" with beads on pages 2, 2, 3 and 1 in chain
// order, the one-bead article "Roofers" on page 3, and the article "Loop" whose last bead leads
// back into the middle of its chain. Page 3 has a crop box of zero width.

#include <string>

namespace varolis::testing {

struct SectionPdf {
    // Bead rectangles (x, y, width, height) used by the tests.
    static constexpr double kPlumbersOnPage2[4] = {50, 400, 250, 300};
    static constexpr double kRoofersOnPage3[4] = {310, 100, 250, 200};
};

std::string ThreadedSectionPdf();

}  // namespace varolis::testing
