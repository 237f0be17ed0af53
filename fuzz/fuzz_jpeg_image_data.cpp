// DCTDecode image data over arbitrary bytes, under the bounds a document's images are decoded
// with: whatever the data, the answer is the samples of at most the bound's frame, or none when
// the data is refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "pdf/document/JpegImageData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const JpegSamples decoded = JpegImageData::Decode(data, size);
    const bool refused =
        decoded.ending == JpegEnding::kPastBounds || decoded.ending == JpegEnding::kFailed;
    if (refused != decoded.samples.empty()) std::abort();
    if (decoded.samples.size() > static_cast<std::size_t>(JpegImageData::kMaxPixels) * 4) {
        std::abort();
    }
    return 0;
}
