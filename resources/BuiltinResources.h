#pragma once
// The resource files compiled into the program, named by their path under resources/
// ("strings.txt", "bitmaps/159.png", "dialogs/IDD_392.xrc", "menus/IDR_128.xrc").

#include <cstddef>
#include <span>

namespace Kv {

struct BuiltinResource {
    const char* name;
    const unsigned char* data;
    std::size_t size;
};

std::span<const BuiltinResource> BuiltinResources();

}  // namespace Kv
