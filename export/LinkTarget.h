#pragma once
// What the web-edition devices ask of a go-to link: the page it leads to, the point on that
// page, whether a display ad lies there, and the word there.

#include <cstdint>
#include <string>

#include "support/core/Rect.h"

class PdfDocument;
class PdfLink;
class PdfPage;
class PdfView;

class LinkTarget {
public:
    // The target page index of a go-to link: a number, or the page of a reference. False for
    // any other destination and for an index outside the document.
    static bool PageIndex(PdfLink& link, PdfDocument& document, std::int32_t& index);
    // The point the link looks at on the target page: the destination rectangle's centre, or
    // 10 units right of and 10 below its corner when it has no width. For the fit kinds the
    // corner is the page's top-left corner, found through a null device at the zoom.
    static v5r::Point Point(PdfLink& link, PdfPage& target, double zoom);
    // The first bead at the point belongs to an ordinary article (not a marker thread).
    static bool IsInArticleAt(PdfView& view, v5r::Point point);
    // A bead at the point belongs to "** DISPLAY AD **".
    static bool IsDisplayAdAt(PdfView& view, v5r::Point point);
    // The page has a note by "LEFT" or "RIGHT": its ad spans two facing pages.
    static bool IsSideMarked(PdfView& view);
    // The device rectangle, at the zoom, of the word at the page point; empty without one.
    static v5r::Rect WordRect(PdfPage& target, v5r::Point point, double zoom);
    // The word at the page point with each of its four values a share, in hundredths, of the
    // page's width as shown (turned by the page's rotation): the highlight the published
    // editions pass to the site's content page. Empty without a word.
    static v5r::Rect WordShareOfWidth(PdfPage& target, v5r::Point point);
    // The area a side-marked display ad shows of the spread it lies on (device rectangles of
    // the same mapping): an ad on the right page reaches from its mirror image about the
    // spread's right edge to its own right edge; one on the left page from its own left edge
    // to its mirror image about the spread's right edge.
    static v5r::Rect MirroredAd(const v5r::Rect& spread, const v5r::Rect& ad, bool rightPage);
    // The name of the page file a link opens on the target page: its spread's page ("-DT")
    // when a spread is asked for and the target has one, else its own page.
    static std::string PageFileLabel(PdfDocument& document, std::int32_t target, bool spread);
};
