#pragma once
// The cleaning applied to article titles and note sections before they are shown or indexed.

#include <string>
#include <string_view>

// Every run of blanks becomes one blank, blanks directly before and after a '-' are removed,
// and trailing blanks are removed.
std::string CompactSpaces(std::string_view text);
