#include "ui/controls/page/PictureMemory.h"

#include <sys/mman.h>

#include <utility>

namespace MFC_Controls {

namespace {

struct Mapping {
    void* address = nullptr;
    std::size_t length = 0;
};

// A spare serves a picture of between half and twice its size; it is remapped to the
// picture's size, which keeps the pages it has and adds or gives back the difference.
constexpr std::size_t kSizeRatio = 2;

thread_local Mapping spare;

void Unmap(Mapping& mapping) {
    if (mapping.address) munmap(mapping.address, mapping.length);
    mapping = {};
}

// The surface's last reference went: its pixels become the spare when they are at least as
// large as the spare held, and the smaller of the two goes back to the system.
void Drop(void* data) {
    auto* mapping = static_cast<Mapping*>(data);
    if (mapping->length >= spare.length) std::swap(*mapping, spare);
    Unmap(*mapping);
    delete mapping;
}

// The spare resized to the length when it is near it, else a fresh mapping (the spare goes
// back to the system); empty when none can be had.
Mapping Take(std::size_t length) {
    Mapping taken = std::exchange(spare, {});
    if (taken.address && taken.length <= kSizeRatio * length &&
        length <= kSizeRatio * taken.length) {
        void* address = mremap(taken.address, taken.length, length, MREMAP_MAYMOVE);
        if (address != MAP_FAILED) return {address, length};
    }
    Unmap(taken);
    void* address =
        mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED) return {};
    return {address, length};
}

const cairo_user_data_key_t kMappingKey{};

}  // namespace

cairo_surface_t* PictureMemory::CreatePicture(std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) return nullptr;
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
    if (stride <= 0) return nullptr;
    const Mapping taken = Take(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height));
    if (!taken.address) return nullptr;
    auto* mapping = new Mapping(taken);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(mapping->address), CAIRO_FORMAT_RGB24, width, height, stride);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface, &kMappingKey, mapping, Drop) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        Drop(mapping);
        return nullptr;
    }
    return surface;
}

std::size_t PictureMemory::GetSpareBytes() { return spare.length; }

void PictureMemory::ReleaseSpare() { Unmap(spare); }

}  // namespace MFC_Controls
