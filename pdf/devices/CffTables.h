#pragma once
// Fixed tables of the Compact Font Format and of Adobe StandardEncoding.

#include <array>
#include <cstdint>
#include <string_view>

namespace cff_tables {

// SID 0 ".notdef" to SID 390 "Semibold".
extern const std::array<std::string_view, 391> kStandardStrings;
// SIDs of the predefined Expert and ExpertSubset charsets, glyph 0 included.
extern const std::array<std::uint16_t, 166> kExpertCharset;
extern const std::array<std::uint16_t, 87> kExpertSubsetCharset;
// Glyph names of StandardEncoding by code, empty where the code names none.
extern const std::array<std::string_view, 256> kStandardEncoding;

}  // namespace cff_tables
