#include "pdf/document/JpegLibDecoder.h"

#include <limits>

#include "pdf/document/JpegJumpingErrors.h"

namespace {

// Progressive frames take a handful of scans; a stream of thousands of tiny scans would make
// libjpeg work on the whole frame for each.
constexpr int kMostScans = 500;

// What a decode may cost: decoded bytes, pixels and blocks covered by scans.
struct Limits {
    std::size_t bytes = std::numeric_limits<std::size_t>::max();
    std::int64_t pixels = std::numeric_limits<std::int64_t>::max();
    std::int64_t blockScans = std::numeric_limits<std::int64_t>::max();
};

// libjpeg's progress monitor, which it calls before each row of input it decodes: each scan
// is charged the blocks it covers when it starts, and the decode stops before the scan that
// passes the bound. With stopAtDamage it also stops before decoding on once libjpeg warned of
// damage (a picture is refused for it at the end anyway): a scan repeated hundreds of times,
// which libjpeg warns of as a bogus progression, then costs no more than the scans before it.
// libjpeg hands back the address of `manager`, the first member.
struct ScanWork {
    jpeg_progress_mgr manager{};
    std::int64_t bound = 0;
    std::int64_t charged = 0;
    int scan = 0;
    bool stopAtDamage = false;

    static void Charge(j_common_ptr common) {
        auto* info = reinterpret_cast<j_decompress_ptr>(common);
        auto* work = reinterpret_cast<ScanWork*>(info->progress);
        if (info->input_scan_number > kMostScans) common->err->error_exit(common);
        if (work->stopAtDamage && reinterpret_cast<JpegJumpingErrors*>(common->err)->damaged) {
            common->err->error_exit(common);
        }
        if (info->input_scan_number == work->scan) return;
        work->scan = info->input_scan_number;
        for (int i = 0; i < info->comps_in_scan; ++i) {
            const jpeg_component_info& component = *info->cur_comp_info[i];
            work->charged += std::int64_t{component.width_in_blocks} * component.height_in_blocks;
        }
        if (work->charged > work->bound) common->err->error_exit(common);
    }
};

// Whether the frame the header describes decodes to at most the limits' bytes and pixels.
bool WithinLimit(const jpeg_decompress_struct& info, const Limits& limits) {
    const std::size_t stride =
        static_cast<std::size_t>(info.image_width) * static_cast<std::size_t>(info.num_components);
    return stride != 0 && info.image_height <= limits.bytes / stride &&
           std::int64_t{info.image_width} * info.image_height <= limits.pixels;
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
bool DecodeWholeFrame(const std::uint8_t* data, std::size_t length, const Limits& limits,
                      bool picture, JpegFrame& frame) {
    jpeg_decompress_struct info{};
    JpegJumpingErrors errors{};
    ScanWork work;
    work.manager.progress_monitor = ScanWork::Charge;
    work.bound = limits.blockScans;
    work.stopAtDamage = picture;
    info.err = errors.Install();
    if (setjmp(errors.back)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    info.progress = &work.manager;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(length));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !WithinLimit(info, limits)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.do_fancy_upsampling = picture ? TRUE : FALSE;
    jpeg_start_decompress(&info);
    const bool whole = ReadRows(info, limits.bytes, frame.samples);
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
    Limits limits;
    limits.bytes = limit;
    if (!DecodeWholeFrame(data, length, limits, false, frame)) return {};
    return std::move(frame.samples);
}

std::optional<JpegFrame> DecodeJpegFrame(const std::uint8_t* data, std::size_t length,
                                         const JpegBounds& bounds) {
    JpegFrame frame;
    Limits limits;
    limits.pixels = bounds.maxPixels;
    limits.blockScans = bounds.maxBlockScans;
    if (!DecodeWholeFrame(data, length, limits, true, frame)) return std::nullopt;
    return frame;
}
