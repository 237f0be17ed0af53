#pragma once
// The support log: "v5rlog.txt" in the current folder, one line per message, each the
// seconds since 1970, a blank and the message with the user name and password of every address
// in it left out. It is created readable by its owner only, and written only while it is a
// regular file of the user's with one name; anything else under its name (another user's
// file too), and a failure to write, drop the line.

#include <string_view>

namespace v5r {

void Log(std::string_view message);

}  // namespace v5r
