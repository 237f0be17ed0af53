/*
 * Parses, orders and streams three-part version numbers; the stream reader and the text
 * constructor both go through Parse.
 */
#include "support/core/Version.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <string>

#include "support/core/NumberText.h"

namespace v5r {

Version::Version(std::string_view text) { Parse(text); }

void Version::Parse(std::string_view text) {
    if (text.empty()) return;
    std::int32_t* parts[] = {&major, &minor, &build};
    std::size_t start = 0;
    for (std::int32_t* part : parts) {
        const std::size_t dot = text.find('.', start);
        *part = ParseLeadingInt(text.substr(start, dot - std::min(dot, start)));
        // Leaves the remaining parts untouched: "3.1" read into 2.10.3 gives 3.1.3.
        if (dot == std::string_view::npos) return;
        start = dot + 1;
    }
}

// Parts compare as numbers, so 2.10.0 is greater than 2.9.9.
bool Version::operator>(const Version& other) const {
    if (major != other.major) return major > other.major;
    if (minor != other.minor) return minor > other.minor;
    return build > other.build;
}

std::ostream& operator<<(std::ostream& out, const Version& version) {
    return out << IntToString(version.major) << '.' << IntToString(version.minor) << '.'
               << IntToString(version.build);
}

std::istream& operator>>(std::istream& in, Version& version) {
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A failed read leaves the line empty, and Parse then keeps the old version.
    version.Parse(line);
    return in;
}

}  // namespace v5r
