#pragma once
// Decoding of a whole JPEG held in memory through libjpeg, for the frames the baseline decoder
// does not take (progressive ones among them) and for pictures. libjpeg's errors come back as
// an empty answer instead of ending the process; a frame larger than the limit is refused from
// its header, before libjpeg allocates anything for it, and so is a progressive frame of more
// scans than any encoder writes. A picture's decoding also stops at a bound on its work, and at
// the first damage libjpeg warns of: a progressive frame is worked through once per scan, so a
// small file of many scans (or of one scan repeated) over a large frame would otherwise cost
// minutes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// A decoded frame: samples pixel-interleaved, rows from the top; one component is grey, three
// are red, green and blue, four are CMYK as stored (inverted when an Adobe marker was seen,
// as Adobe's programs write them).
struct JpegFrame {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t components = 0;
    bool adobeInverted = false;
    std::string samples;
};

// The samples as the baseline decoder delivers them (chroma replicated, not smoothed); empty
// when libjpeg failed or the frame would decode to more than `limit` bytes.
std::string DecodeJpegWithLibjpeg(const std::uint8_t* data, std::size_t length, std::size_t limit);

// What decoding a picture may cost: the pixels of its frame, and the work, counted in blocks of
// 8x8 samples that a scan covers, summed over every scan.
struct JpegBounds {
    std::int64_t maxPixels = 0;
    std::int64_t maxBlockScans = 0;
};

// The frame with libjpeg's smooth chroma upsampling, as picture viewers show it; empty when
// libjpeg failed, when the data is cut short or damaged (libjpeg would make up samples for it;
// given up at the first scan after its warning), when the header gives the frame more pixels
// than the bound (refused before decoding), or when its scans would cover more blocks than the
// bound (given up at the first scan past it, before that scan is decoded).
std::optional<JpegFrame> DecodeJpegFrame(const std::uint8_t* data, std::size_t length,
                                         const JpegBounds& bounds);
