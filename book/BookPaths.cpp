/*
 * Turns a path found in book data into one below a given base, and gives URLs the form in which
 * they are requested. The check has two stages: ResolveInside works on the text alone, and
 * ResolveInsideFolder runs it first, then compares real paths on disk when the base is a local
 * folder. The URL functions normalize a copy, so the caller's string stays as written.
 */
#include "book/BookPaths.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/inet/Inet.h"
#include "support/core/Paths.h"
#include "support/core/StringUtils.h"

namespace Kv {

namespace {

// A component as written that a server would decode into a separator, "." or "..", or into
// another escape (which some servers decode again).
bool DecodesToPathSyntax(const std::string& part) {
    if (part.find('%') == std::string::npos) return false;
    const std::string decoded = v5r::PercentDecoded(part);
    // "%2e%2e" decodes to ".." and is refused; "%252F" decodes to "%2F", whose remaining '%' gets
    // it refused too. "a%20b" decodes to "a b" and passes.
    return decoded == "." || decoded == ".." ||
           decoded.find_first_of("/\\:%") != std::string::npos;
}

// The real path of a local path: links and dot segments of its existing part resolved.
bool RealPath(std::string path, std::filesystem::path& out) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    std::error_code error;
    // The weakly canonical form allows a tail that does not exist yet, so a missing file is not an
    // error here.
    out = std::filesystem::weakly_canonical(v5r::ResolvePathNoCase(path), error);
    return !error;
}

}  // namespace

bool ResolveInside(const std::string& base, const std::string& relative, std::string& out) {
    std::string path = relative;
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    // Backslashes are already '/', so this also catches "\\host\x". A ':' is refused anywhere in
    // the path, not just after a drive letter.
    if (path.empty() || path.front() == '/' || path.find(':') != std::string::npos) return false;
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        start = end + 1;
        if (DecodesToPathSyntax(part)) return false;
        if (part.empty() || part == ".") continue;
        // "a/../b" leaves "b", while "a/../../b" finds no part left to drop and is refused.
        if (part == "..") {
            if (parts.empty()) return false;
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    // A path such as "a/.." names the base itself, not something in it.
    if (parts.empty()) return false;
    out = base;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += '/';
        out += parts[i];
    }
    return true;
}

std::size_t LastSeparatorOf(const std::string& path) {
    std::size_t position = path.rfind('\\');
    if (position == std::string::npos) position = path.rfind('/');
    if (position == std::string::npos) position = path.rfind(':');
    return position;
}

std::string UrlOrigin(const std::string& url) {
    if (!v5r::IsUrl(url)) return {};
    std::string text = url;
    v5r::NormalizeUrl(text);
    return platform::inet::OriginOf(text);
}

std::string RequestedUrl(const std::string& url) {
    if (!v5r::IsUrl(url)) return url;
    std::string text = url;
    v5r::NormalizeUrl(text);
    return platform::inet::AsRequested(text);
}

bool ResolveInsideFolder(const std::string& base, const std::string& relative, std::string& out) {
    if (!ResolveInside(base, relative, out)) return false;
    std::error_code error;
    // An empty base is the current folder.
    const std::string local = base.empty() ? std::string(".") : base;
    // Without the folder on disk there is no link to follow.
    if (v5r::IsUrl(base) || !std::filesystem::is_directory(v5r::ResolvePathNoCase(local), error)) {
        return true;
    }
    std::filesystem::path folder;
    std::filesystem::path real;
    if (!RealPath(local, folder) || !RealPath(base.empty() ? "./" + out : out, real)) return false;
    // Whole components are compared, so "/books/ab" does not count as inside "/books/a" as a plain
    // text prefix would.
    return std::mismatch(folder.begin(), folder.end(), real.begin(), real.end()).first ==
           folder.end();
}

}  // namespace Kv
