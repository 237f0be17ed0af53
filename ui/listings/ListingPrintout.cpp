/*
 * Prints listings onto the job's Cairo context, a page at a time. OnPrintPage scales the context
 * from twips to printer pixels, sets the font and hands each listing of the page to DrawListing,
 * which places its lines with Width and DrawLine. Those helpers read the font and scale set on the
 * context, so they give right results only after that setup.
 */
#include "ui/listings/ListingPrintout.h"

#include <wx/dc.h>

#include <cairo.h>

#include <cmath>

namespace {

constexpr double kTwipsAnInch = 1440;

}  // namespace

ListingPrintout::ListingPrintout(std::vector<Listing> listings, const ListingLabels& layout, bool report, Font font)
    : wxPrintout(wxString::FromAscii("PrintJob")), listings_(std::move(listings)), layout_(layout), report_(report), font_(std::move(font)) {}

void ListingPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) {
    *minPage = 1;
    *maxPage = layout_.PageCount(static_cast<std::int32_t>(listings_.size()));
    *pageFrom = 1;
    *pageTo = *maxPage;
}

bool ListingPrintout::HasPage(int page) {
    return page >= 1 && page <= layout_.PageCount(static_cast<std::int32_t>(listings_.size()));
}

bool ListingPrintout::OnPrintPage(int page) {
    wxDC* dc = GetDC();
    // The toolkit's printer context and a graphics context on Cairo both hand out their Cairo
    // context as the handle; its units are printer pixels from the sheet's corner.
    auto* cr = dc && HasPage(page) ? static_cast<cairo_t*>(dc->GetHandle()) : nullptr;
    if (!cr) return false;
    int dpiX = 0;
    int dpiY = 0;
    GetPPIPrinter(&dpiX, &dpiY);
    if (dpiX <= 0 || dpiY <= 0) return false;
    cairo_save(cr);
    // From here on one unit is one twip on both axes: at 600 dpi the factor is 600 / 1440, so 1440
    // units cover 600 pixels. The font size below is taken in twips too.
    cairo_scale(cr, dpiX / kTwipsAnInch, dpiY / kTwipsAnInch);
    cairo_select_font_face(cr, font_.face.c_str(), font_.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           font_.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, layout_.FontHeight());
    cairo_set_source_rgb(cr, 0, 0, 0);
    // Pages count from 1, listings from 0: with 10 labels a page, page 3 starts at index 20.
    const std::size_t first = static_cast<std::size_t>(page - 1) * static_cast<std::size_t>(layout_.LabelsAPage());
    for (std::size_t i = first; i < listings_.size() && i < first + static_cast<std::size_t>(layout_.LabelsAPage()); ++i)
        DrawListing(cr, listings_[i], layout_.PlaceOf(static_cast<std::int32_t>(i)));
    cairo_restore(cr);
    // A Cairo context keeps its first error, so this one test covers all the drawing above.
    return cairo_status(cr) == CAIRO_STATUS_SUCCESS;
}

void ListingPrintout::DrawListing(cairo_t* cr, const Listing& listing, const ListingLabels::Place& place) const {
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    // The line step is the height of "Mg" in the print font: its ascent and descent.
    const auto step = static_cast<std::int32_t>(std::lround(font.ascent + font.descent));
    // Each measured text counts one trailing blank.
    const ListingLabels::Measure measure = [&](const std::string& text) { return Width(cr, text) + Width(cr, " "); };
    std::int32_t y = place.top;
    for (const std::string* text : {&listing[0], &listing[1]}) {
        for (const ListingLabels::Line& line : layout_.Wrap(*text, place.x, measure)) {
            // The step comes before the draw, so the first line stands one step below place.top.
            y += step;
            DrawLine(cr, line.x, y, line.text);
        }
    }
    y += step;
    const std::string& city = listing[2];
    DrawLine(cr, place.x, y, city);
    const std::int32_t blank = Width(cr, " ");
    const std::int32_t stateX = place.x + Width(cr, city) + blank;
    DrawLine(cr, stateX, y, listing[3]);
    // The text brings a blank of its own, so the zip code starts two blanks after the state.
    DrawLine(cr, place.x + Width(cr, city + " " + listing[3]) + blank, y, " " + listing[4]);
    if (report_) DrawLine(cr, place.x, y + step, listing[5]);
}

void ListingPrintout::DrawLine(cairo_t* cr, std::int32_t x, std::int32_t top, const std::string& text) const {
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    // Cairo places text by its baseline, so the ascent takes the top edge down to it.
    cairo_move_to(cr, x, top + font.ascent);
    cairo_show_text(cr, text.c_str());
}

std::int32_t ListingPrintout::Width(cairo_t* cr, const std::string& text) const {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    return static_cast<std::int32_t>(std::lround(extents.x_advance));
}
