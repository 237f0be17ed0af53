#include "pdf/document/JpegLibDecoder.h"

#include "pdf/document/JpegJumpingErrors.h"

namespace {

// Progressive frames take a handful of scans; a stream of thousands of tiny scans would make
// libjpeg work on the whole frame for each.
constexpr int kMostScans = 500;

void StopAtTooManyScans(j_common_ptr info) {
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMostScans) {
        info->err->error_exit(info);
    }
}

// Whether the frame the header describes decodes to at most `limit` bytes.
bool WithinLimit(const jpeg_decompress_struct& info, std::size_t limit) {
    const std::size_t stride =
        static_cast<std::size_t>(info.image_width) * static_cast<std::size_t>(info.num_components);
    return stride != 0 && info.image_height <= limit / stride;
}

// Reads the rows into `out`, sized from the header; false when the frame is larger than the
// limit. Only plain C objects and `out`, whose storage is reserved before any row is read, live
// across the calls that may jump.
bool ReadRows(jpeg_decompress_struct& info, std::size_t limit, std::string& out) {
    const std::size_t stride = static_cast<std::size_t>(info.output_width) *
                               static_cast<std::size_t>(info.output_components);
    if (stride == 0 || info.output_height > limit / stride) return false;
    out.assign(stride * info.output_height, '\0');
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(&out[stride * info.output_scanline]);
        if (jpeg_read_scanlines(&info, &row, 1) != 1) return false;
    }
    return true;
}

// Decodes into `frame`; false when libjpeg failed or the frame is larger than the limit. A
// picture is decoded with smooth chroma and refused when libjpeg made up samples for damaged or
// missing data; image data of a PDF keeps what libjpeg gives.
bool DecodeWholeFrame(const std::uint8_t* data, std::size_t length, std::size_t limit, bool picture,
                      JpegFrame& frame) {
    jpeg_decompress_struct info{};
    JpegJumpingErrors errors{};
    jpeg_progress_mgr progress{};
    progress.progress_monitor = StopAtTooManyScans;
    info.err = errors.Install();
    if (setjmp(errors.back)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    info.progress = &progress;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(length));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !WithinLimit(info, limit)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.do_fancy_upsampling = picture ? TRUE : FALSE;
    jpeg_start_decompress(&info);
    const bool whole = ReadRows(info, limit, frame.samples);
    if (whole) jpeg_finish_decompress(&info);
    frame.width = static_cast<std::int32_t>(info.output_width);
    frame.height = static_cast<std::int32_t>(info.output_height);
    frame.components = info.output_components;
    frame.adobeInverted = info.saw_Adobe_marker && info.out_color_space == JCS_CMYK;
    jpeg_destroy_decompress(&info);
    return whole && !(picture && errors.damaged);
}

}  // namespace

std::string DecodeJpegWithLibjpeg(const std::uint8_t* data, std::size_t length, std::size_t limit) {
    // Chroma samples are replicated, as the baseline decoder does.
    JpegFrame frame;
    if (!DecodeWholeFrame(data, length, limit, false, frame)) return {};
    return std::move(frame.samples);
}

std::optional<JpegFrame> DecodeJpegFrame(const std::uint8_t* data, std::size_t length,
                                         std::size_t limit) {
    JpegFrame frame;
    if (!DecodeWholeFrame(data, length, limit, true, frame)) return std::nullopt;
    return frame;
}
