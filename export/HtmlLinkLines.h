#pragma once
// The link layer of an HTML edition page: for each link annotation of the page one style line
// (its position) and one body line (a transparent anchor over it), leading to another page of
// the edition, to a display ad's pop-up page, or to an outside address (http, https, mailto or
// tel). Every address and label is escaped for the HTML attribute inside the script string it
// lands in; an address of any other scheme gets no anchor.

#include <cstdint>
#include <string>

#include "support/core/Rect.h"

class HtmlPageCut;
class PdfDevice;
class PdfDocument;
class PdfLink;
class PdfPage;

class HtmlLinkLines {
public:
    struct Context {
        PdfDocument& document;
        // The page whose links these are, and a device attached to it at the zoom.
        PdfPage& page;
        PdfDevice& mapping;
        double zoom = 1;
        bool publish = true;
        // The page file is a spread's: links into the section name spread pages.
        bool spread = false;
        // One folder deeper than the page files (a pop-up page in an images folder).
        bool deeper = false;
        const HtmlPageCut& cut;
        // Receives "Link with no destination encountered" and the left-out addresses.
        PdfDevice& log;
        // Added to the link's index to make its element id (a spread's right half).
        std::int32_t firstId = 0;
        // Added to the positions (a spread's right half lies right of the left page).
        double offsetX = 0;
    };

    explicit HtmlLinkLines(const Context& context) : c_(context) {}

    // Both empty when the link's rectangle meets the area (device pixels) nowhere; the
    // position is taken relative to the area.
    std::string StyleLine(std::int32_t index, const v5r::Rect& area) const;
    std::string SpanLine(std::int32_t index, const v5r::Rect& area) const;
    // The link's rectangle in device pixels, normalised.
    v5r::Rect DeviceRect(PdfLink& link) const;

private:
    std::string OutsideLink(PdfLink& link, std::int32_t index, const v5r::Rect& r) const;
    std::string SectionLink(PdfLink& link, std::int32_t target, std::int32_t index,
                            const v5r::Rect& r) const;

    Context c_;
};
