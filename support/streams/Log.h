#pragma once
// The support log: "v5rlog.txt" in the current folder, one line per message, each the
// seconds since 1970, a blank and the message. Failures to write it are ignored.

#include <string_view>

namespace v5r {

void Log(std::string_view message);

}  // namespace v5r
