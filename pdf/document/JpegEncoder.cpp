#include "pdf/document/JpegEncoder.h"

#include <csetjmp>
#include <cstddef>

namespace {

// libjpeg reports errors by calling error_exit, which must not return; it jumps back to the
// compression call instead.
struct JumpingErrors {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

void JumpBack(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JumpingErrors*>(info->err)->back, 1);
}

void Silent(j_common_ptr, int) {}

}  // namespace

// Only plain C objects live between setjmp and the jump: no destructor is skipped.
bool EncodeJpeg(const JpegEncodeJob& job, unsigned char** out, unsigned long* size) {
    jpeg_compress_struct info{};
    JumpingErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JumpBack;
    errors.manager.emit_message = Silent;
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
