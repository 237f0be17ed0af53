#pragma once
// The pixel memory of page pictures. Each picture's pixels are a mapping of their own, so
// that a picture dropped for good gives them back to the system whatever the allocator keeps
// of freed blocks. The pixels of the last picture dropped are kept as a spare for the next
// picture of about their size: memory touched for the first time costs a page fault for each
// page, which over a page picture costs more than the render, and a page turn drops one
// picture to make room for the next. The spare is per thread (pictures are made and dropped on
// the window's thread).

#include <cairo.h>

#include <cstddef>
#include <cstdint>

namespace MFC_Controls {

class PictureMemory {
public:
    // An RGB24 image surface of width × height pixels whose contents are undefined until
    // painted (the spare's old pixels, or zeros); null when the size is empty or the memory
    // cannot be had. Its pixels go to the spare or back to the system with its last reference.
    static cairo_surface_t* CreatePicture(std::int32_t width, std::int32_t height);
    // The bytes of the spare this thread keeps, 0 for none.
    static std::size_t GetSpareBytes();
    // Gives the spare back to the system.
    static void ReleaseSpare();
};

}  // namespace MFC_Controls
