#include "pdf/document/JpegLibDecoder.h"
#include "pdf/document/JpegJumpingErrors.h"

namespace {

// Reads the rows into `out`, sized from the header; false when the frame is larger than the
// limit. Only plain C objects and `out`, whose storage is reserved before any row is read, live
// across the calls that may jump.
bool ReadRows(jpeg_decompress_struct& info, std::size_t limit, std::string& out) {
    const std::size_t stride =
        static_cast<std::size_t>(info.output_width) * static_cast<std::size_t>(info.output_components);
    if (stride == 0 || info.output_height > limit / stride) return false;
    out.assign(stride * info.output_height, '\0');
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(&out[stride * info.output_scanline]);
        if (jpeg_read_scanlines(&info, &row, 1) != 1) return false;
    }
    return true;
}

}  // namespace

std::string DecodeJpegWithLibjpeg(const std::uint8_t* data, std::size_t length, std::size_t limit) {
    std::string out;
    jpeg_decompress_struct info{};
    JpegJumpingErrors errors{};
    info.err = errors.Install();
    if (setjmp(errors.back)) {
        jpeg_destroy_decompress(&info);
        return {};
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(length));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return {};
    }
    // Chroma samples are replicated, as the baseline decoder does.
    info.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&info);
    const bool whole = ReadRows(info, limit, out);
    if (whole) jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    if (!whole) return {};
    return out;
}
