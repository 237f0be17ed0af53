#pragma once
// The records of a keyed listing map file as the map-file index reads them: a listing (a name
// or business line on a page), a heading (a place on a page), and a text record of a community
// or code index. Every record carries its key twice: as stored and in the upper-cased form that
// searches compare queries with.

#include <cstdint>
#include <string>

#include "support/core/Rect.h"

namespace Kv {

struct MapListingRecord {
    std::string normalisedKey;
    std::string keyText;
    std::int32_t record = 0;
    std::string detail;
    std::int32_t sequence = 0;
    // 0-based, as a page location counts pages.
    std::int32_t pageIndex = 0;
    bool hasRectangle = false;
    v5r::Rect rectangle;
    // Shown instead of the key text when not empty.
    std::string display;

    const std::string& Shown() const { return display.empty() ? keyText : display; }
};

struct MapHeadingRecord {
    std::string normalisedKey;
    // The text to show: the key, or the record's own text when it has one.
    std::string keyText;
    std::int32_t record = 0;
    std::int32_t pageIndex = 0;
    bool hasRectangle = false;
    v5r::Rect rectangle;
};

struct MapTextRecord {
    std::string normalisedKey;
    std::string keyText;
    std::int32_t record = 0;
    std::string texts[4];
};

}  // namespace Kv
