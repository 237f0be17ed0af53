#include "platform/shell/OpenLink.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <utility>

#include "platform/shell/ProcessRunner.h"

namespace platform::shell {

namespace {

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    const std::size_t length = std::char_traits<char>::length(prefix);
    return text.size() >= length && strncasecmp(text.c_str(), prefix, length) == 0;
}

Launcher& InstalledLauncher() {
    static Launcher launcher;
    return launcher;
}

bool Launch(const std::vector<std::string>& arguments) {
    if (const Launcher& launcher = InstalledLauncher()) return launcher(arguments);
    return RunProcess(arguments, {}, std::chrono::seconds(10)).Succeeded();
}

}  // namespace

void SetLauncher(Launcher launcher) { InstalledLauncher() = std::move(launcher); }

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
    return Launch({"xdg-open", address});
}

std::string FileAddress(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string address = "file://";
    for (char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = std::isalnum(byte) || c == '/' || c == '-' || c == '.' || c == '_' ||
                           c == '~';
        if (plain && byte < 0x80) {
            address += c;
            continue;
        }
        address += '%';
        address += kHex[byte >> 4];
        address += kHex[byte & 0xF];
    }
    return address;
}

bool OpenLocalFile(const std::string& path, const std::string& query) {
    if (path.empty() || path.front() != '/') return false;
    if (query.empty()) return Launch({"xdg-open", path});
    const bool unsafe = std::any_of(query.begin(), query.end(), [](char c) {
        return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F;
    });
    if (unsafe) return false;
    return Launch({"xdg-open", FileAddress(path) + "?" + query});
}

}  // namespace platform::shell
