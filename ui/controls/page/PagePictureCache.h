#pragma once
// The rendered pictures of the page control: one per page or spread, scale and rotation, so
// that scrolling and returning to a neighbour repaint without rendering. At most kMaxPictures
// pictures and kMaxBytes of pixels are kept; the least recently used go first. A page whose
// whole picture would pass kMaxPictureBytes (a very large zoom) is kept as the part around the
// view only. No toolkit here: the pictures are Cairo image surfaces.

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <list>

namespace MFC_Controls {

// A rectangle of page-image pixels.
struct PictureArea {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool Contains(const PictureArea& other) const {
        return other.x >= x && other.y >= y && other.x + other.width <= x + width &&
               other.y + other.height <= y + height;
    }
    bool operator==(const PictureArea&) const = default;
};

struct PictureKey {
    const void* document = nullptr;
    std::int32_t pageIndex = 0;
    bool spread = false;
    double scale = 0;
    std::int32_t rotation = 0;
    // The render flags the picture was drawn with (the production overlays among them).
    std::uint16_t flags = 0;
    // The device's render options it was drawn with.
    std::uint32_t options = 0;
    bool operator==(const PictureKey&) const = default;
};

class PagePictureCache {
public:
    // The shown page, the one before and the one after.
    static constexpr std::size_t kMaxPictures = 3;
    static constexpr std::size_t kMaxBytes = std::size_t{160} << 20;
    static constexpr std::size_t kMaxPictureBytes = std::size_t{64} << 20;
    // The shown page's picture and the one rendered ahead always fit together, so rendering
    // ahead never pushes the shown picture out.
    static_assert(2 * kMaxPictureBytes <= kMaxBytes);

    PagePictureCache() = default;
    ~PagePictureCache();
    PagePictureCache(const PagePictureCache&) = delete;
    PagePictureCache& operator=(const PagePictureCache&) = delete;

    // The part of a page image of width × height pixels that one picture covers, given the
    // part on screen: the whole image when it fits kMaxPictureBytes, else the visible part
    // grown by half its size on each side, cut to the image.
    static PictureArea AreaFor(std::int32_t width, std::int32_t height, const PictureArea& visible);

    // The picture of the key that covers the area, made most recently used; null when none.
    cairo_surface_t* Find(const PictureKey& key, const PictureArea& needed, PictureArea& covered);
    // Takes a reference to the surface, replacing a picture of the same key, and drops the
    // least recently used pictures beyond the bounds (never the one just added).
    void Insert(const PictureKey& key, const PictureArea& covered, cairo_surface_t* surface);
    // Drops the least recently used pictures until one more picture of the area fits the
    // bounds beside the rest, so that a picture being rendered never stands beside a full
    // cache.
    void MakeRoom(const PictureArea& area);
    bool Has(const PictureKey& key) const;
    void Clear();

    std::size_t GetCount() const { return pictures_.size(); }
    std::size_t GetBytes() const;

private:
    struct Picture {
        PictureKey key;
        PictureArea covered;
        cairo_surface_t* surface = nullptr;
    };
    static std::size_t BytesOf(cairo_surface_t* surface);
    static std::size_t BytesOf(const PictureArea& area);
    // Drops the least recently used pictures while more than `count` are kept or they pass
    // `bytes`, keeping at least `keep`.
    void DropBeyond(std::size_t count, std::size_t bytes, std::size_t keep);

    // Most recently used first.
    std::list<Picture> pictures_;
};

}  // namespace MFC_Controls
