#pragma once
// The samples of DCTDecode image data, decoded under the bounds every JPEG image of a document
// is held to: the baseline decoder takes the frames it reads, libjpeg the others (progressive
// ones among them). A frame of more pixels than the bound is refused from its header, a
// progressive frame whose scans would work through it too often is given up at the first scan
// past the bound, and decoding stops at the first damage, keeping what was decoded before it.
// So no image, however its file was made, holds the thread that draws it for longer than one
// at the bounds (bench_cover_picture times the costliest).

#include <cstddef>
#include <cstdint>

#include "pdf/document/JpegLibDecoder.h"

class JpegImageData {
public:
    // A whole page scanned at 300 dpi fits, up to a legal page (8.5 by 14 inches), in grey, RGB
    // or CMYK; the costliest frame at the bound (CMYK) decodes in about a second on a loaded
    // machine.
    static constexpr std::int64_t kMaxPixels = std::int64_t{2550} * 4200;

    static JpegBounds Bounds() { return JpegBounds::ForPixels(kMaxPixels); }

    // The samples of the data (chroma replicated, rows from the top, components interleaved)
    // and how decoding ended. A frame damaged inside keeps the rows (baseline) or scans
    // (progressive) before the damage.
    static JpegSamples Decode(const std::uint8_t* data, std::size_t length,
                              const JpegBounds& bounds = Bounds());
};
