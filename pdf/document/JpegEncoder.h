#pragma once
// Compression of rows of 8-bit samples into a JPEG held in memory, through libjpeg. libjpeg's
// errors come back as a false answer instead of ending the process.

#include <cstdint>
#include <vector>

// libjpeg's header needs size_t and FILE declared before it.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

struct JpegEncodeJob {
    // Rows top to bottom, width × components bytes each, no padding.
    const unsigned char* samples = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t components = 0;
    J_COLOR_SPACE space = JCS_UNKNOWN;
    // Dots per inch written into the file; -1 leaves libjpeg's default (no unit, 1:1).
    std::int32_t resolution = -1;
    std::int32_t quality = 75;
};

// The JPEG in a buffer made with malloc, which the caller frees; false when libjpeg failed.
bool EncodeJpeg(const JpegEncodeJob& job, unsigned char** out, unsigned long* size);
// The same bytes in a vector of their own size. The compressor writes into a buffer kept for the
// calling thread, so a run of pictures does not grow fresh memory for each.
bool EncodeJpeg(const JpegEncodeJob& job, std::vector<std::uint8_t>& out);
