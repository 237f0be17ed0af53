/*
 * Checks addresses and paths before handing them to xdg-open as a single argument. OpenOutsideLink
 * takes an address through IsOutsideLink and, for mailto:, through MessageFieldsOnly;
 * OpenLocalFile takes an absolute path, which FileAddress encodes when a query has to follow it.
 * Both end in Launch, which prefers the process-wide launcher that SetLauncher stores.
 */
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
    // An empty std::function tests false, so with no launcher set the command runs through
    // RunProcess with a ten-second limit.
    if (const Launcher& launcher = InstalledLauncher()) return launcher(arguments);
    return RunProcess(arguments, {}, std::chrono::seconds(10)).Succeeded();
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A query field's name with its percent escapes decoded, in lower case.
std::string FieldName(const std::string& field) {
    const std::string written = field.substr(0, field.find('='));
    std::string name;
    for (std::size_t i = 0; i < written.size(); ++i) {
        // An escape needs two hex digits after the '%': in "b%63c" they give 6 * 16 + 3 = 99, 'c',
        // so the name reads "bcc". A cut-off escape such as a final "%6" stays literal.
        const int high =
            written[i] == '%' && i + 2 < written.size() ? HexValue(written[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(written[i + 2]) : -1;
        if (low >= 0) {
            name += static_cast<char>(std::tolower(high * 16 + low));
            i += 2;
        } else {
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(written[i])));
        }
    }
    return name;
}

// A mail address keeps only the query fields that fill in a message (recipients, subject and
// body): others, such as "attach", make some mail programs attach the user's files.
std::string MessageFieldsOnly(const std::string& address) {
    const std::size_t question = address.find('?');
    if (question == std::string::npos) return address;
    std::string kept;
    std::size_t start = question + 1;
    // An address ending in '?' or '&' yields one last empty field, which is dropped; after the
    // last field start is size + 1, which ends the loop.
    while (start <= address.size()) {
        std::size_t end = address.find('&', start);
        if (end == std::string::npos) end = address.size();
        const std::string field = address.substr(start, end - start);
        const std::string name = FieldName(field);
        if (name == "to" || name == "cc" || name == "bcc" || name == "subject" || name == "body") {
            // The field goes out as written, not decoded: "mailto:a?attach=x&cc=b" becomes
            // "mailto:a?cc=b".
            kept += (kept.empty() ? "?" : "&") + field;
        }
        start = end + 1;
    }
    return address.substr(0, question) + kept;
}

}  // namespace

void SetLauncher(Launcher launcher) { InstalledLauncher() = std::move(launcher); }

bool IsOutsideLink(const std::string& address) {
    const bool control = std::any_of(address.begin(), address.end(), [](char c) {
        // Without the cast, a signed char would make UTF-8 bytes from 0x80 up negative and have
        // them refused.
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
    if (control) return false;
    return StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://") ||
           StartsWithNoCase(address, "mailto:") || IsPhoneLink(address);
}

bool IsPhoneLink(const std::string& address) {
    return StartsWithNoCase(address, "tel:") || StartsWithNoCase(address, "callto:") ||
           StartsWithNoCase(address, "sms:");
}

bool OpenOutsideLink(const std::string& address) {
    if (!IsOutsideLink(address)) return false;
    if (StartsWithNoCase(address, "mailto:"))
        return Launch({"xdg-open", MessageFieldsOnly(address)});
    return Launch({"xdg-open", address});
}

std::string FileAddress(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string address = "file://";
    for (char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = std::isalnum(byte) || c == '/' || c == '-' || c == '.' || c == '_' ||
                           c == '~';
        // isalnum follows the locale and may accept bytes from 0x80 up; the second test keeps
        // those encoded.
        if (plain && byte < 0x80) {
            address += c;
            continue;
        }
        address += '%';
        // High four bits first, then the low four: a space, 0x20, becomes "%20".
        address += kHex[byte >> 4];
        address += kHex[byte & 0xF];
    }
    return address;
}

bool OpenLocalFile(const std::string& path, const std::string& query) {
    // The leading '/' also keeps xdg-open from taking the path for an option or an address with a
    // scheme.
    if (path.empty() || path.front() != '/') return false;
    if (query.empty()) return Launch({"xdg-open", path});
    const bool unsafe = std::any_of(query.begin(), query.end(), [](char c) {
        // The query is appended unencoded, so a space is refused here, though IsOutsideLink lets
        // one pass.
        return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F;
    });
    if (unsafe) return false;
    return Launch({"xdg-open", FileAddress(path) + "?" + query});
}

}  // namespace platform::shell
