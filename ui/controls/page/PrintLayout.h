#pragma once
// Where the two print jobs of the PDF page control put the page on the sheet, in printer
// pixels: the shown page fitted to the sheet inside a black frame ("Directory Page"), and the
// strip of the page around the caret word across the sheet's width ("Kiosk Strip"). No
// toolkit here: the printouts apply the result to the job's device context.

#include <cstdint>

#include "support/core/Rect.h"

namespace MFC_Controls {

// A rectangle of printer pixels, right and bottom edges excluded.
struct PrintBox {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    PrintBox Shrunk(std::int32_t by) const { return {left + by, top + by, right - by, bottom - by}; }
    PrintBox Grown(std::int32_t by) const { return Shrunk(-by); }
    bool operator==(const PrintBox&) const = default;
};

struct SheetPlacement {
    // Width of the frame drawn around the page.
    std::int32_t margin = 0;
    // Printer pixels per page unit, and where the page's top-left corner lands.
    float scale = 0;
    double originX = 0;
    double originY = 0;
    // The sheet is drawn at 1/divisor of the printer's resolution (at most 200 dpi) and scaled
    // up by the device context: its window extent is the sheet divided by divisor.
    std::int32_t divisor = 1;
    std::int32_t windowWidth = 0;
    std::int32_t windowHeight = 0;
    // The frame's outline and the page's clip (the frame less its width), in window units.
    PrintBox frame;
    PrintBox clip;
};

struct StripPlacement {
    // Height of the strip on the sheet, in printer pixels.
    static constexpr std::int32_t kStripHeight = 812;

    std::int32_t margin = 0;
    // The part of the page printed, in page-image units at zoom 1 (x rightward, y downward
    // from the page's top-left corner).
    v5r::Rect strip;
    // Printer pixels per page unit; the page is rendered with its origin at (-scale · strip.x,
    // -scale · strip.y).
    float scale = 0;
    // The strip on the sheet; a black frame margin wide goes around it.
    PrintBox box;
};

class PrintLayout {
public:
    // The page box of width × height page units on a sheet of sheetWidth × sheetHeight
    // printer pixels at dotsPerInch. False for a page or sheet of no size.
    static bool PlacePage(double width, double height, std::int32_t sheetWidth,
                          std::int32_t sheetHeight, std::int32_t dotsPerInch, SheetPlacement& out);
    // The strip around a caret word: word is its rectangle in page-image pixels at the scale
    // the control shows it (wordScale), pageHeight the page box's height in page units,
    // sheetWidth the printable width in printer pixels. False when the word or sheet has no
    // size.
    static bool PlaceStrip(const v5r::Rect& word, double wordScale, double pageHeight,
                           std::int32_t sheetWidth, std::int32_t dotsPerInch, StripPlacement& out);
};

}  // namespace MFC_Controls
