#pragma once
// Glyph bitmaps kept for a run of renders of one document, such as an export of its pages: a
// page's fonts belong to the device that draws it, so without this every page would rasterize
// its glyphs again.
//
// A glyph is kept under everything its bitmap is made from: the font's cache key (document,
// font object, rounded matrix, rendering mode and stroke width, and whether a substitute face
// draws it), the typeface matrix to the last bit, the stroke thickness and the code. The
// cache holds at most its byte budget of bitmaps: a glyph that would pass it clears the cache
// first. Find and Add lock the cache, so devices on several threads may share one.
//
// While a Scope lives on a thread, the raster devices of that thread use its cache.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class PdfGlyphCache {
public:
    static constexpr std::size_t kDefaultBudget = 32u * 1024 * 1024;

    struct Key {
        std::string font;
        std::array<double, 4> matrix{};
        double thickness = 0;
        std::uint32_t code = 0;
        auto operator<=>(const Key&) const = default;
    };
    // A glyph's coverage (0 ink, 255 none), rows top first, and its placement from the
    // glyph origin; no bitmap for a glyph that draws nothing.
    struct Glyph {
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::vector<std::uint8_t> bitmap;
    };

    // Installs a cache for the raster devices of the calling thread until it ends; the scope
    // it replaced comes back then.
    class Scope {
    public:
        explicit Scope(std::shared_ptr<PdfGlyphCache> cache);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::shared_ptr<PdfGlyphCache> cache_;
        PdfGlyphCache* previous_;
    };

    explicit PdfGlyphCache(std::size_t budget = kDefaultBudget) : budget_(budget) {}

    // The cache of the calling thread's innermost scope, null without one.
    static PdfGlyphCache* Current();

    // The glyph kept under the key, null when there is none.
    std::shared_ptr<const Glyph> Find(const Key& key) const;
    // Keeps a glyph under the key (a glyph already kept there stays).
    void Add(const Key& key, Glyph glyph);
    std::size_t GetBytes() const;
    std::size_t GetCount() const;
    // How many finds were answered with a kept glyph.
    std::size_t GetHits() const;

private:
    std::size_t budget_;
    mutable std::mutex mutex_;
    std::map<Key, std::shared_ptr<const Glyph>> glyphs_;
    std::size_t bytes_ = 0;
    mutable std::size_t hits_ = 0;
};
