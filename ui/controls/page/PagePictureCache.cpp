/*
 * Keeps rendered Cairo surfaces in a list ordered by use, holding one Cairo reference for each
 * entry. Find and Insert put their picture at the front, and trimming takes pictures off the back,
 * giving their references back. AreaFor chooses how much of an image a picture covers, and
 * MakeRoom trims ahead of a render whose result Insert then stores.
 */
#include "ui/controls/page/PagePictureCache.h"

#include <algorithm>

namespace MFC_Controls {

PagePictureCache::~PagePictureCache() { Clear(); }

PictureArea PagePictureCache::AreaFor(std::int32_t width, std::int32_t height,
                                      const PictureArea& visible) {
    // Four bytes a pixel, multiplied as size_t so that a large zoom does not overflow 32 bits. A
    // 4096 × 4096 image comes to exactly 64 MiB and is still kept whole.
    const std::size_t whole = static_cast<std::size_t>(std::max(width, 0)) *
                              static_cast<std::size_t>(std::max(height, 0)) * 4;
    if (whole <= kMaxPictureBytes) return {0, 0, width, height};
    // A view at x 1000, 800 wide, gives 600 to 2200 if the image reaches that far, so scrolling by
    // up to half a view needs no new picture.
    const std::int32_t left = std::max(0, visible.x - visible.width / 2);
    const std::int32_t top = std::max(0, visible.y - visible.height / 2);
    const std::int32_t right = std::min(width, visible.x + visible.width + visible.width / 2);
    const std::int32_t bottom = std::min(height, visible.y + visible.height + visible.height / 2);
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

cairo_surface_t* PagePictureCache::Find(const PictureKey& key, const PictureArea& needed,
                                        PictureArea& covered) {
    for (auto it = pictures_.begin(); it != pictures_.end(); ++it) {
        // A picture of the right key that does not cover the needed area counts as a miss.
        if (!(it->key == key) || !it->covered.Contains(needed)) continue;
        // splice relinks the node without copying it, so no reference changes hands. The surface
        // returned is borrowed: a later Insert, MakeRoom or Clear may release it.
        pictures_.splice(pictures_.begin(), pictures_, it);
        covered = pictures_.front().covered;
        return pictures_.front().surface;
    }
    return nullptr;
}

// Looks at the key alone and leaves the order of use as it is, so Find may still miss for an area
// outside the picture.
bool PagePictureCache::Has(const PictureKey& key) const {
    return std::any_of(pictures_.begin(), pictures_.end(),
                       [&](const Picture& picture) { return picture.key == key; });
}

void PagePictureCache::Insert(const PictureKey& key, const PictureArea& covered,
                              cairo_surface_t* surface) {
    pictures_.remove_if([&](const Picture& picture) {
        if (!(picture.key == key)) return false;
        cairo_surface_destroy(picture.surface);
        return true;
    });
    // The cache adds its own reference; the caller keeps the one it had and must still release it.
    pictures_.push_front({key, covered, cairo_surface_reference(surface)});
    DropBeyond(kMaxPictures, kMaxBytes, 1);
}

void PagePictureCache::MakeRoom(const PictureArea& area) {
    const std::size_t bytes = BytesOf(area);
    // The test keeps the unsigned subtraction from wrapping. For a 60 MiB picture at most 100 MiB
    // and two pictures stay; keeping 0 lets the cache be emptied.
    DropBeyond(kMaxPictures - 1, bytes >= kMaxBytes ? 0 : kMaxBytes - bytes, 0);
}

void PagePictureCache::DropBeyond(std::size_t count, std::size_t bytes, std::size_t keep) {
    while (pictures_.size() > keep && (pictures_.size() > count || GetBytes() > bytes)) {
        cairo_surface_destroy(pictures_.back().surface);
        pictures_.pop_back();
    }
}

void PagePictureCache::Clear() {
    for (Picture& picture : pictures_) cairo_surface_destroy(picture.surface);
    pictures_.clear();
}

std::size_t PagePictureCache::BytesOf(cairo_surface_t* surface) {
    return static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) *
           static_cast<std::size_t>(cairo_image_surface_get_height(surface));
}

std::size_t PagePictureCache::BytesOf(const PictureArea& area) {
    // Cairo answers -1 for a width it cannot handle, which then counts as no bytes.
    const int stride = area.width > 0 ? cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, area.width) : 0;
    if (stride <= 0 || area.height <= 0) return 0;
    return static_cast<std::size_t>(stride) * static_cast<std::size_t>(area.height);
}

std::size_t PagePictureCache::GetBytes() const {
    std::size_t bytes = 0;
    for (const Picture& picture : pictures_) bytes += BytesOf(picture.surface);
    return bytes;
}

}  // namespace MFC_Controls
