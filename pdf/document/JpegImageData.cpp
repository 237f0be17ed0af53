#include "pdf/document/JpegImageData.h"

#include <string>

#include "pdf/document/JpegDecoder.h"

JpegSamples JpegImageData::Decode(const std::uint8_t* data, std::size_t length,
                                  const JpegBounds& bounds) {
    JpegDecoder decoder;
    decoder.Start(data, length);
    // A frame the baseline decoder does not take (a progressive one) goes to libjpeg.
    if (decoder.IsDone()) return DecodeJpegWithLibjpeg(data, length, bounds);
    const std::int64_t pixels = std::int64_t{decoder.GetWidth()} * decoder.GetHeight();
    if (pixels > bounds.maxPixels) return {JpegEnding::kPastBounds, {}};
    std::string samples(static_cast<std::size_t>(pixels) * decoder.GetComponents(), '\0');
    const std::size_t read =
        decoder.Read(reinterpret_cast<std::uint8_t*>(samples.data()), samples.size());
    // Data it cannot read from its first row on (damaged, or laid out in a way it does not
    // take) may still be read by libjpeg.
    if (read == 0) return DecodeJpegWithLibjpeg(data, length, bounds);
    const JpegEnding ending = read == samples.size() ? JpegEnding::kWhole : JpegEnding::kDamaged;
    samples.resize(read);
    return {ending, std::move(samples)};
}
