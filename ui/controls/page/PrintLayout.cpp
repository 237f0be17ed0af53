/*
 * Works out, from numbers alone and without keeping state, where a page or a strip of it lands on
 * the printed sheet. Both placements refuse empty sizes, set aside a frame margin and take the
 * smaller of the two fitting ratios, and they write the result only on success. PlacePage then
 * lowers the working resolution, while PlaceStrip first has to choose which part of the page to
 * show.
 */
#include "ui/controls/page/PrintLayout.h"

#include <algorithm>
#include <cmath>

namespace MFC_Controls {

namespace {

// Resolutions above this are halved until they are not; the device context scales up.
constexpr std::int32_t kMaxRenderDpi = 200;
// The page's frame is 1/75 inch wide, the strip's 1/72 inch.
constexpr std::int32_t kPageFrameDivisor = 75;
constexpr std::int32_t kStripFrameDivisor = 72;

std::int32_t Trunc(double value) { return static_cast<std::int32_t>(std::trunc(value)); }

// The smaller ratio, the second taken in single precision before the comparison, as the
// printed sizes have always been computed.
float Fit(double first, double second) {
    const auto second32 = static_cast<float>(second);
    return first < second32 ? static_cast<float>(first) : second32;
}

}  // namespace

bool PrintLayout::PlacePage(double width, double height, std::int32_t sheetWidth,
                            std::int32_t sheetHeight, std::int32_t dotsPerInch, SheetPlacement& out) {
    // The negated comparisons also turn away a NaN size.
    if (!(width > 0) || !(height > 0) || sheetWidth <= 0 || sheetHeight <= 0 || dotsPerInch <= 0)
        return false;
    SheetPlacement p;
    p.margin = dotsPerInch / kPageFrameDivisor;
    const double availableWidth = sheetWidth - 2.0 * p.margin;
    const double availableHeight = sheetHeight - 2.0 * p.margin;
    p.scale = Fit(availableWidth / width, availableHeight / height);
    p.originX = (availableWidth - p.scale * width) / 2;
    p.originY = (availableHeight - p.scale * height) / 2;
    std::int32_t dpi = dotsPerInch;
    // Every length is halved together with the resolution, so the layout keeps its proportions. At
    // 600 dpi two rounds lead to 150 dpi and divisor 4: a margin of 8 becomes 2, and a sheet 4800
    // pixels wide gets a window of 1200.
    while (dpi > kMaxRenderDpi) {
        dpi /= 2;
        p.margin /= 2;
        p.originX /= 2;
        p.originY /= 2;
        p.scale /= 2;
        p.divisor *= 2;
    }
    p.windowWidth = sheetWidth / p.divisor;
    p.windowHeight = sheetHeight / p.divisor;
    p.frame = {Trunc(p.originX + p.margin), Trunc(p.originY + p.margin), Trunc(p.originX + p.scale * width),
               Trunc(p.originY + p.scale * height)};
    p.clip = p.frame.Shrunk(p.margin);
    out = p;
    return true;
}

bool PrintLayout::PlaceStrip(const v5r::Rect& word, double wordScale, double pageHeight,
                             std::int32_t sheetWidth, std::int32_t dotsPerInch, StripPlacement& out) {
    if (!(word.width > 0) || !(wordScale > 0) || sheetWidth <= 0 || dotsPerInch <= 0) return false;
    StripPlacement p;
    constexpr std::int32_t kHeight = StripPlacement::kStripHeight;
    p.margin = dotsPerInch / kStripFrameDivisor;
    // Gives the strip the proportions of kStripHeight to the sheet width. A word 600 pixels wide
    // at wordScale 2 covers 300 page units; on a sheet of 2400 pixels the strip is 101.5 units
    // high, cut to 101.
    const std::int32_t stripHeight = Trunc(static_cast<double>(kHeight) / sheetWidth * word.width / wordScale);
    // A narrow word on a wide sheet can truncate to zero, which would be a divisor in the scale
    // below.
    if (stripHeight <= 0) return false;
    // Centres the strip on the word's middle, but not above the page's top: a middle at 210 with
    // height 101 gives top 160. The next line moves a strip that would run past the bottom up to
    // end there.
    std::int32_t top = std::max(Trunc((word.y + word.height / 2) / wordScale - stripHeight / 2), 0);
    if (top + stripHeight > pageHeight) top = Trunc(pageHeight) - stripHeight;
    p.strip = v5r::Rect(word.x / wordScale, top, word.width / wordScale, stripHeight);
    p.scale = Fit((sheetWidth - 2.0 * p.margin) / p.strip.width, (kHeight - 2.0 * p.margin) / p.strip.height);
    const double across = p.scale * p.strip.width;
    const double down = p.scale * p.strip.height;
    // Continuing the example with margin 4, the height limits the scale to 804 / 101, about 7.96,
    // so across is about 2388. The leftover is halved and truncated to left = 1, and the box runs
    // from 5 to 2393.
    const std::int32_t left = across < sheetWidth ? Trunc((sheetWidth - (2 * p.margin + across)) / 2) : p.margin;
    const std::int32_t top2 = down < kHeight ? Trunc((kHeight - (2 * p.margin + down)) / 2) : p.margin;
    p.box = {left + p.margin, top2 + p.margin, Trunc(left + p.margin + across), Trunc(top2 + p.margin + down)};
    out = p;
    return true;
}

}  // namespace MFC_Controls
