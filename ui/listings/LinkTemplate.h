#pragma once
// Web addresses made from a template of the string table (map links, online searches) and
// text the user typed or the book holds. The template is never used as a format string: each
// "%s" or "*TOKEN*" place is replaced by its value percent-encoded, so no value can add a
// parameter, end the query or change the host.

#include <string>
#include <utility>
#include <vector>

namespace LinkTemplate {

// Every byte except unreserved characters (letters, digits, '-', '.', '_', '~') as %XX; a
// blank as '+' when blankAsPlus.
std::string Encode(const std::string& value, bool blankAsPlus = false);
// The "%s" places in order take the values (a missing value leaves the place empty, extra
// values are dropped); "%%" stays '%'. Any other '%' sequence is kept as written. A blank in a
// value becomes '+' when blankAsPlus.
std::string FillPlaces(const std::string& pattern, const std::vector<std::string>& values,
                       bool blankAsPlus = false);
// Every occurrence of each token ("*CITY*") is replaced by its value, tokens in the order
// given; a value's text is never searched for tokens again.
std::string FillTokens(const std::string& pattern,
                       const std::vector<std::pair<std::string, std::string>>& values);

}  // namespace LinkTemplate
