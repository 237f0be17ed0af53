#pragma once
// Decoding of a whole JPEG held in memory through libjpeg, for the frames the baseline decoder
// does not take (progressive ones among them). libjpeg's errors come back as an empty answer
// instead of ending the process.

#include <cstddef>
#include <cstdint>
#include <string>

// The samples, pixel-interleaved rows from the top, as the baseline decoder delivers them;
// empty when libjpeg failed or the frame would decode to more than `limit` bytes.
std::string DecodeJpegWithLibjpeg(const std::uint8_t* data, std::size_t length, std::size_t limit);
