#pragma once
// The print job "PrintJob" of the listing printing: the chosen listings as address labels or as
// the report list (phone line added), laid out by ListingLabels in twips and drawn in the print
// font on the job's Cairo context, scaled from twips to the printer's pixels. The page count is
// known before the job starts.

#include <wx/print.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/listings/ListingLabels.h"

typedef struct _cairo cairo_t;

class ListingPrintout : public wxPrintout {
public:
    struct Font {
        std::string face = "Times New Roman";
        std::int32_t tenths = 100;
        bool bold = false;
        bool italic = false;
    };
    // Name (as printed), address, city, state or province, zip or postal code, phone; texts in
    // UTF-8, drawn as they are.
    using Listing = std::array<std::string, 6>;

    ListingPrintout(std::vector<Listing> listings, const ListingLabels& layout, bool report, Font font);

    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
    bool HasPage(int page) override;
    bool OnPrintPage(int page) override;

private:
    void DrawListing(cairo_t* cr, const Listing& listing, const ListingLabels::Place& place) const;
    void DrawLine(cairo_t* cr, std::int32_t x, std::int32_t top, const std::string& text) const;
    std::int32_t Width(cairo_t* cr, const std::string& text) const;

    std::vector<Listing> listings_;
    ListingLabels layout_;
    bool report_;
    Font font_;
};
