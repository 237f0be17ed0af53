#pragma once
// The in-memory model of one page-description page, as read from its page file and its
// section's header file: the font list, the column blocks with their drawable items, and the
// links, in page units at zoom 100.

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "book/sections/DibImage.h"

namespace KVF {

struct ColumnBlock;
struct PageItem;

// A font of the header file: its id and size as the records name them, and how it is made.
struct FontEntry {
    std::int32_t id = 0;
    std::int32_t size = 0;
    double sizeFactor = 0;
    // The base name of the font file in the section's font folder (at most 15 characters).
    std::string fileName;
    // The font description: height (0: the face's default), output precision, quality and
    // face name (at most 31 characters); every other attribute is zero.
    std::int32_t height = 0;
    std::int32_t outputPrecision = 0;
    std::int32_t quality = 0;
    std::string faceName;
};

struct TextRun {
    std::int32_t fontId = 0;
    std::int32_t fontSize = 0;
    std::int32_t colourClass = 0;
    // 'T', 'L', 'C', 'R', 'X' or 'M'.
    char alignment = 'T';
    std::string text;
};

// x1, y1, x2, y2, pen width, colour class.
struct RuleRecord {
    std::array<std::int32_t, 6> values{};
};

// A one-bit bitmap: rows of rowBytes bytes (padded to an even count), top row first.
struct MonoBitmapRecord {
    std::string fileName;
    // The top-left corner, kept from the record when the layout moves the item to the bottom.
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    double xScale = 0;
    double yScale = 0;
    std::int32_t colourClass = 0;
    std::int32_t rowBytes = 0;
    std::vector<std::uint8_t> bits;
};

// Four corner points x0 y0 to x3 y3, a value not used, the panel colour type.
struct PanelRecord {
    std::array<std::int32_t, 10> values{};
};

struct PictureRecord {
    std::string fileName;
    // The top-left corner, kept from the record when the layout moves the item to the bottom.
    std::int32_t x = 0;
    std::int32_t y = 0;
    // -1 when not given: the bitmap's own size times the scales.
    std::int32_t width = -1;
    std::int32_t height = -1;
    double xScale = 1;
    double yScale = 1;
    std::shared_ptr<DibImage> image;
    bool fit = false;
    std::int32_t tintFlags = 0;
    RgbColour colour;
};

struct PageLink {
    // 6, 7 or 8.
    std::int32_t kind = 0;
    std::string target;
    // Where the linked item was last drawn: left, top, right, bottom; -1 until drawn.
    std::array<std::int32_t, 4> rect{-1, -1, -1, -1};
    PageItem* item = nullptr;
};

enum class ItemKind : std::int32_t {
    kListingText = 1,
    kHeading = 3,
    kHeading1 = 4,
    kHeading2 = 5,
    kRule = 9,
    kMonoBitmap = 10,
    kPanel = 11,
    kPicture = 13,
    kComment = 15,
};

using ItemRecord =
    std::variant<TextRun, RuleRecord, MonoBitmapRecord, PanelRecord, PictureRecord, std::string>;

struct PageItem {
    ItemKind kind = ItemKind::kComment;
    // The reference point; for bitmaps, once laid out, their bottom.
    std::int32_t x = 0;
    std::int32_t y = 0;
    ColumnBlock* block = nullptr;
    PageItem* previous = nullptr;
    ItemRecord record;
    PageLink* link = nullptr;

    TextRun* Text() { return std::get_if<TextRun>(&record); }
    const TextRun* Text() const { return std::get_if<TextRun>(&record); }
};

struct ColumnBlock {
    std::int32_t index = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t left = 0;
    std::int32_t right = 0;
    // The items in file order (the next item of an item is the one after it here).
    std::list<PageItem> items;
    PageItem* lastBefore = nullptr;
};

// The header values: geometry, indents, leader character and placement flags.
struct PageHeader {
    std::int32_t width = 0;
    std::int32_t columns = 0;
    std::array<std::int32_t, 10> positions{};
    std::int32_t columnWidth = 0;
    std::int32_t gutter = 0;
    std::int32_t marginV1 = 0;
    std::int32_t marginV2 = 0;
    std::int32_t marginLeft = 0;
    std::int32_t marginRight = 0;
    std::int32_t indent1 = 6;
    std::int32_t indent2 = 24;
    char leader = '-';
    bool relative = false;
    bool baseline = false;
};

}  // namespace KVF
