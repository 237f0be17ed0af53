#pragma once
// A version number of three integers, written and read as dotted text ("2.10.3") and ordered
// part by part. Catalogues, books and sticky-note lists carry one.

#include <cstdint>
#include <iosfwd>
#include <string_view>

namespace v5r {

class Version {
public:
    Version() = default;
    explicit Version(std::string_view text);

    // Splits at every '.', empty pieces kept; pieces one to three become major, minor and
    // build (leading digits, 0 when there are none); missing pieces keep their value, pieces
    // after the third are ignored; an empty text changes nothing.
    void Parse(std::string_view text);

    bool operator==(const Version& other) const = default;
    bool operator>(const Version& other) const;

    std::int32_t major = 0;
    std::int32_t minor = 0;
    std::int32_t build = 0;
};

std::ostream& operator<<(std::ostream& out, const Version& version);
// Reads one line (a trailing CR dropped) and parses it.
std::istream& operator>>(std::istream& in, Version& version);

}  // namespace v5r
