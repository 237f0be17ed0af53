#include "platform/shell/OpenLink.h"

#include <strings.h>

#include <algorithm>
#include <chrono>

#include "platform/shell/ProcessRunner.h"

namespace platform::shell {

namespace {

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    const std::size_t length = std::char_traits<char>::length(prefix);
    return text.size() >= length && strncasecmp(text.c_str(), prefix, length) == 0;
}

}  // namespace

bool IsOutsideLink(const std::string& address) {
    const bool control = std::any_of(address.begin(), address.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
    if (control) return false;
    return StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://") ||
           StartsWithNoCase(address, "mailto:");
}

bool OpenOutsideLink(const std::string& address) {
    if (!IsOutsideLink(address)) return false;
    return RunProcess({"xdg-open", address}, {}, std::chrono::seconds(10)).Succeeded();
}

bool OpenLocalFile(const std::string& path) {
    if (path.empty() || path.front() != '/') return false;
    return RunProcess({"xdg-open", path}, {}, std::chrono::seconds(10)).Succeeded();
}

}  // namespace platform::shell
