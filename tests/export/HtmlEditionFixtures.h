#pragma once
// A sample section for the HTML edition: four pages of 612 by 792 points labelled 1 to 4, of
// which 2 and 3 face each other as a spread. Every page is covered by beads: the marker threads
// "** ALL **" (a header strip on every page), "** FULL **", "** DISPLAY AD **", "** FILLER **"
// and "** BACKGROUND **", and the ordinary articles below; the links of every kind lie on
// page 1 (kHtmlLinks), one more on page 3.

#include <string>

namespace varolis::testing::web {

// With perPageBackground a "** BACKGROUND2 **" thread takes the corner of the header strip
// (kPerPageBackground) as every page's own background.
std::string HtmlSectionPdf(bool perPageBackground = false);
inline constexpr const char* kPerPageBackground = "0 772 20 792";

struct HtmlLink {
    // Page-space rectangle on page index 0.
    double rect[4];
    const char* what;
};
inline constexpr HtmlLink kHtmlLinks[] = {
    {{72, 680, 200, 700}, "http://example.com/a?x=1&y=2"},
    {{72, 650, 200, 670}, "MAILTO:sales@example.com?subject=a&b"},
    {{72, 620, 200, 640}, "javascript:alert(1)"},
    {{72, 590, 200, 610}, "go to page 3 at the word Target, /XYZ 100 700"},
    {{72, 560, 200, 580}, "go to page 4 at its display ad"},
    {{72, 530, 200, 550}, "http://example.com/\"><script>alert(9)</script>"},
    {{72, 500, 200, 520}, "a destination that names no page"},
    {{72, 470, 200, 490}, "https://example.org/b"},
    {{72, 440, 200, 460}, "go to page 2, /Fit"},
    {{72, 410, 200, 430}, "tel:+15550102030"},
};
// The link on page index 1 (the spread's left half) to page index 3, which pairs with none.
inline constexpr double kLeftHalfLink[4] = {420, 600, 520, 620};
// The link on page index 2 (the spread's right half).
inline constexpr double kRightHalfLink[4] = {100, 100, 200, 150};
inline constexpr const char* kRightHalfUri = "http://example.com/right";
// The display ad on page index 3 and the one on page index 0.
inline constexpr double kAdOnPage4[4] = {300, 300, 500, 500};
inline constexpr double kAdOnPage1[4] = {306, 198, 612, 396};

}  // namespace varolis::testing::web
