#include "pdf/document/JpegEncoder.h"
#include "pdf/document/JpegJumpingErrors.h"

#include <cstddef>

// Only plain C objects live between setjmp and the jump: no destructor is skipped.
bool EncodeJpeg(const JpegEncodeJob& job, unsigned char** out, unsigned long* size) {
    jpeg_compress_struct info{};
    JpegJumpingErrors errors{};
    info.err = errors.Install();
    if (setjmp(errors.back)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, size);
    info.image_width = static_cast<JDIMENSION>(job.width);
    info.image_height = static_cast<JDIMENSION>(job.height);
    info.input_components = job.components;
    info.in_color_space = job.space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, job.quality, TRUE);
    if (job.resolution != -1) {
        info.density_unit = 1;
        info.X_density = info.Y_density = static_cast<UINT16>(job.resolution);
    }
    jpeg_start_compress(&info, TRUE);
    const std::size_t stride =
        static_cast<std::size_t>(job.width) * static_cast<std::size_t>(job.components);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(job.samples + info.next_scanline * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}
