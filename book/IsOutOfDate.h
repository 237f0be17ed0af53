#pragma once
// Whether an export target must be made again from its source.

#include <string>

namespace Kv {

// True with the force flag, when the target is missing, or when its modification time is
// earlier than the source's; equal times are up to date. A source or target whose time cannot
// be read (a URL, a file that cannot be opened) makes the target out of date.
bool IsOutOfDate(const std::string& source, const std::string& target, bool force);

}  // namespace Kv
