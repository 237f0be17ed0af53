#include "pdf/document/JpegLibDecoder.h"

#include <algorithm>

#include "pdf/document/JpegJumpingErrors.h"

namespace {

// Progressive frames take a handful of scans; a stream of thousands of tiny scans would make
// libjpeg work on the whole frame for each.
constexpr int kMostScans = 500;

constexpr char kEndOfImage[] = {'\xFF', '\xD9'};

// How far a decode came. It lives outside the frame libjpeg's errors jump back to, so it still
// holds after a jump.
struct Reach {
    JpegEnding ending = JpegEnding::kFailed;
    // The blocks charged for the scans reached so far.
    std::int64_t charged = 0;
    // Multi-scan frames: the scans decoded without damage, and the bytes of the data up to the
    // end of the last of them.
    int wholeScans = 0;
    std::size_t wholeScansEnd = 0;
    // The rows delivered before damage was met, and the bytes of each.
    std::size_t rows = 0;
    std::size_t rowBytes = 0;
};

// Charges the scan libjpeg has just reached with the blocks it covers; false when it is one
// scan too many or would pass the bound.
bool ChargeScan(const jpeg_decompress_struct& info, const JpegBounds& bounds, Reach& reach) {
    if (info.input_scan_number > kMostScans) return false;
    for (int i = 0; i < info.comps_in_scan; ++i) {
        const jpeg_component_info& component = *info.cur_comp_info[i];
        reach.charged += std::int64_t{component.width_in_blocks} * component.height_in_blocks;
    }
    return reach.charged <= bounds.maxBlockScans;
}

// Where the scan just completed ends: after its entropy-coded data, before the marker that the
// entropy decoder may already have read.
std::size_t EndOfScan(const jpeg_decompress_struct& info, const std::uint8_t* data) {
    const auto consumed = static_cast<std::size_t>(info.src->next_input_byte - data);
    return info.unread_marker != 0 ? consumed - 2 : consumed;
}

// Whether the frame the header describes has at most the bound's pixels.
bool WithinPixels(const jpeg_decompress_struct& info, const JpegBounds& bounds) {
    return info.num_components > 0 &&
           std::int64_t{info.image_width} * info.image_height <= bounds.maxPixels;
}

// Reads the rows into `out`, sized from the header, until damage is met: the row that met it
// and those after it are dropped. Only plain C objects and `out`, whose storage is sized before
// any row is read, live across the calls that may jump.
void ReadRows(jpeg_decompress_struct& info, const JpegJumpingErrors& errors, std::string& out,
              Reach& reach) {
    reach.rowBytes = static_cast<std::size_t>(info.output_width) *
                     static_cast<std::size_t>(info.output_components);
    out.assign(reach.rowBytes * info.output_height, '\0');
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(&out[reach.rowBytes * info.output_scanline]);
        if (jpeg_read_scanlines(&info, &row, 1) != 1 || errors.damaged) break;
        reach.rows = info.output_scanline;
    }
    out.resize(reach.rowBytes * reach.rows);
}

// Consumes the scans of a multi-scan frame (in libjpeg's buffered-image mode) until its end or
// the first damage; false at the first scan past the bound, before it is decoded.
bool ConsumeScans(jpeg_decompress_struct& info, const JpegJumpingErrors& errors,
                  const std::uint8_t* data, const JpegBounds& bounds, Reach& reach) {
    if (!ChargeScan(info, bounds, reach)) return false;
    for (;;) {
        const int status = jpeg_consume_input(&info);
        if (status == JPEG_SUSPENDED || status == JPEG_REACHED_EOI || errors.damaged) return true;
        if (status == JPEG_SCAN_COMPLETED) {
            reach.wholeScans = info.input_scan_number;
            reach.wholeScansEnd = EndOfScan(info, data);
        } else if (status == JPEG_REACHED_SOS && !ChargeScan(info, bounds, reach)) {
            return false;
        }
    }
}

// The frame as the consumed scans leave it. After damage the last whole scan is the one shown,
// so libjpeg reads no further into the damaged scan; what it decoded of it before the damage
// shows too.
void ReadConsumedScans(jpeg_decompress_struct& info, JpegJumpingErrors& errors, std::string& out,
                       Reach& reach) {
    const bool whole = jpeg_input_complete(&info) && !errors.damaged;
    errors.damaged = false;
    jpeg_start_output(&info, whole ? info.input_scan_number : std::max(reach.wholeScans, 1));
    ReadRows(info, errors, out, reach);
    if (reach.rows == 0) return;
    reach.ending =
        whole && reach.rows == info.output_height ? JpegEnding::kWhole : JpegEnding::kDamaged;
}

// Decodes into `frame` as far as the bounds and the damage let it: a picture as viewers show it,
// image data as the baseline decoder delivers it. `reach` tells how it ended, after a jump too.
void Decode(const std::uint8_t* data, std::size_t length, const JpegBounds& bounds, bool picture,
            JpegFrame& frame, Reach& reach) {
    jpeg_decompress_struct info{};
    JpegJumpingErrors errors{};
    info.err = errors.Install();
    if (setjmp(errors.back)) {
        jpeg_destroy_decompress(&info);
        return;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(length));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return;
    }
    if (!WithinPixels(info, bounds)) {
        reach.ending = JpegEnding::kPastBounds;
        jpeg_destroy_decompress(&info);
        return;
    }
    // Image data keeps the samples of the coefficients read, without the estimates libjpeg
    // makes for those a progression has not sent (after damage).
    info.do_fancy_upsampling = picture ? TRUE : FALSE;
    info.do_block_smoothing = picture ? TRUE : FALSE;
    info.buffered_image = jpeg_has_multiple_scans(&info);
    jpeg_start_decompress(&info);
    frame.width = static_cast<std::int32_t>(info.output_width);
    frame.height = static_cast<std::int32_t>(info.output_height);
    frame.components = info.output_components;
    frame.adobeInverted = info.saw_Adobe_marker && info.out_color_space == JCS_CMYK;
    if (!info.buffered_image) {
        ReadRows(info, errors, frame.samples, reach);
        if (reach.rows == info.output_height) {
            reach.ending = JpegEnding::kWhole;
        } else if (reach.rows > 0) {
            reach.ending = JpegEnding::kDamaged;
        }
    } else if (!ConsumeScans(info, errors, data, bounds, reach)) {
        reach.ending = JpegEnding::kPastBounds;
    } else if (!(picture && errors.damaged)) {
        ReadConsumedScans(info, errors, frame.samples, reach);
    }
    jpeg_destroy_decompress(&info);
}

// The scans before the damage that libjpeg could not read past, decoded from the data up to
// their end.
JpegSamples DecodeScansBefore(const std::uint8_t* data, const Reach& reach,
                              const JpegBounds& bounds) {
    std::string before(reinterpret_cast<const char*>(data), reach.wholeScansEnd);
    before.append(kEndOfImage, sizeof kEndOfImage);
    JpegFrame frame;
    Reach again;
    Decode(reinterpret_cast<const std::uint8_t*>(before.data()), before.size(), bounds, false,
           frame, again);
    if (again.ending == JpegEnding::kWhole) again.ending = JpegEnding::kDamaged;
    return {again.ending, std::move(frame.samples)};
}

}  // namespace

JpegBounds JpegBounds::ForPixels(std::int64_t maxPixels) {
    return {maxPixels, kMaxDecodePasses * 3 * std::max<std::int64_t>(1, maxPixels / 64)};
}

JpegSamples DecodeJpegWithLibjpeg(const std::uint8_t* data, std::size_t length,
                                  const JpegBounds& bounds) {
    JpegFrame frame;
    Reach reach;
    Decode(data, length, bounds, false, frame, reach);
    if (reach.ending != JpegEnding::kFailed) return {reach.ending, std::move(frame.samples)};
    if (reach.wholeScans > 0) return DecodeScansBefore(data, reach, bounds);
    if (reach.rows == 0) return {};
    frame.samples.resize(reach.rowBytes * reach.rows);
    return {JpegEnding::kDamaged, std::move(frame.samples)};
}

std::optional<JpegFrame> DecodeJpegFrame(const std::uint8_t* data, std::size_t length,
                                         const JpegBounds& bounds) {
    JpegFrame frame;
    Reach reach;
    Decode(data, length, bounds, true, frame, reach);
    if (reach.ending != JpegEnding::kWhole) return std::nullopt;
    return frame;
}
