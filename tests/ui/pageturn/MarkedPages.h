#pragma once
// Letter pages written for the page-turn tests: on each a black marker square whose place tells
// the page (page k's at x = 40 + 70 k, y = 672, 60 points wide; eight fit on a page), and as
// many small squares in changing greys as asked for, to make the page take long to render.

#include <filesystem>

namespace page_testing {

std::filesystem::path WriteMarkedPages(const std::filesystem::path& file, int pages, int squares);

// The middle of page k's marker, in page space.
inline double MarkerX(int page) { return 70.0 + 70 * page; }
inline constexpr double kMarkerY = 702.0;

}  // namespace page_testing
