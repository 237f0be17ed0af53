#pragma once
// Decoding of a whole JPEG held in memory through libjpeg, for the frames the baseline decoder
// does not take (progressive ones among them) and for pictures. libjpeg's errors come back as
// an answer instead of ending the process.
//
// Every decode is bounded. A frame of more pixels than the bound is refused from its header,
// before libjpeg allocates anything for it. A progressive frame is worked through once per
// scan, so a small file of many scans (or of one scan repeated) over a large frame would
// otherwise cost minutes: a frame whose scans would cover more blocks than the bound is given
// up at the first scan past it, before that scan is decoded, and so is a frame of more scans
// than any encoder writes. Decoding stops at the first damage libjpeg meets (it would make up
// samples for the rest): a picture is then refused, image data keeps what was decoded before
// the damage.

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

// What decoding may cost: the pixels of the frame, and the work, counted in blocks of 8x8
// samples that a scan covers, summed over every scan.
struct JpegBounds {
    // The work a frame may take: this many passes over the three components of the largest
    // frame the pixel bound allows. cjpeg's progression (ten scans, most over one component)
    // of a frame at the bound comes to 4.7 passes with full-size chroma, 2.3 with the usual
    // halved chroma; bench_cover_picture times the costliest frames given up.
    static constexpr std::int64_t kMaxDecodePasses = 6;

    std::int64_t maxPixels = 0;
    std::int64_t maxBlockScans = 0;

    // The bounds of frames of at most maxPixels pixels.
    static JpegBounds ForPixels(std::int64_t maxPixels);
};

// How decoding image data ended.
enum class JpegEnding {
    kWhole,       // every scan decoded
    kDamaged,     // stopped at damage; the samples are what the data before it gave
    kPastBounds,  // refused for its pixels or its work; no samples
    kFailed,      // nothing could be decoded; no samples
};

struct JpegSamples {
    JpegEnding ending = JpegEnding::kFailed;
    std::string samples;
};

// Image data: the samples as the baseline decoder delivers them (chroma replicated, not
// smoothed), of the coefficients the data holds. Damage inside a scan keeps the scans before
// it and what that scan decoded before the damage; damage libjpeg cannot read past (a garbled
// marker) keeps the scans before it. A frame of one scan keeps the rows before the damage and
// delivers no others.
JpegSamples DecodeJpegWithLibjpeg(const std::uint8_t* data, std::size_t length,
                                  const JpegBounds& bounds);

// A picture: the frame with libjpeg's smooth chroma upsampling, as picture viewers show it;
// empty when libjpeg failed, when the data is cut short or damaged, or past the bounds.
std::optional<JpegFrame> DecodeJpegFrame(const std::uint8_t* data, std::size_t length,
                                         const JpegBounds& bounds);
