#pragma once
// Phone numbers typed as plain digits, grouped as the directories of a country print them, so
// that a keyword search can try them in the form the listings spell.

#include <string>

namespace Kv {

// The digits cut into the country's groups and joined by single blanks; applied tells that it
// was done. Anything but digits, or a country code (lower case) and length without a pattern,
// gives an empty text with applied clear.
std::string FormatPhoneNumber(const std::string& digits, const std::string& country, bool& applied);

}  // namespace Kv
