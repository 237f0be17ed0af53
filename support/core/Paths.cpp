/*
 * Edits paths and web addresses in place, makes temporary files and finds files whose names differ
 * in case. The editing functions first turn backslashes into slashes, so their results use one
 * separator style. For temporary files, CreateTempFile draws numbers from a process-wide counter,
 * FormatTempName turns them into names, and MakeTempName builds on both.
 */
#include "support/core/Paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <random>
#include <system_error>

#include "support/core/Ascii.h"
#include "support/core/StringUtils.h"

namespace v5r {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\' || c == ':'; }

void ToSlashes(std::string& text) { std::replace(text.begin(), text.end(), '\\', '/'); }

// Position of the last separator, never looking at the first character (a leading '/' or
// drive letter is not a file-name boundary to cut at).
std::size_t LastSeparator(const std::string& path) {
    for (std::size_t i = path.size(); i-- > 1;) {
        if (IsSeparator(path[i])) return i;
    }
    return std::string::npos;
}

// The counter behind MakeTempName(…, 0): seeded once per process so that two processes
// sharing a folder rarely start at the same number; collisions are still settled by O_EXCL.
std::uint16_t NextTempNumber() {
    static std::atomic<std::uint32_t> counter = [] {
        std::random_device seed;
        return static_cast<std::uint32_t>(seed() % 10000);
    }();
    // Keeping 16 bits makes the number wrap from 65535 to 0.
    return static_cast<std::uint16_t>(counter.fetch_add(1));
}

std::string FormatTempName(std::string_view folder, std::string_view prefix, unsigned number) {
    std::string name(folder);
    if (!name.empty()) {
        NormalizeUrl(name);
        if (name.back() != '/') name += '/';
    }
    name += prefix;
    char digits[8];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number);
    // Pads to at least four digits: 7 becomes 0007, while 12345 stays as it is. The signed maximum
    // keeps a negative pad count from turning into a huge size.
    name.append(static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, 4 - (end - digits))), '0');
    name.append(digits, end);
    name += ".tmp";
    return name;
}

// The size test turns the prefix comparison into one of whole names.
bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

}  // namespace

bool IsUrl(std::string_view text) {
    return StartsWithNoCase(text, "http:") || StartsWithNoCase(text, "https:");
}

void NormalizeUrl(std::string& text) {
    if (IsUrl(text)) {
        // Backslashes go first, because the searches for the start and end of the host look only
        // for forward slashes.
        ToSlashes(text);
        std::size_t host = text.find(':') + 1;
        while (host < text.size() && text[host] == '/') ++host;
        std::size_t hostEnd = text.find_first_of("/?#", host);
        if (hostEnd == std::string::npos) hostEnd = text.size();
        // A user name and password before the host keep their case.
        const std::size_t at = text.rfind('@', hostEnd - 1);
        const std::size_t schemeEnd = text.find(':');
        std::transform(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(schemeEnd),
                       text.begin(), AsciiLower);
        // The search for '@' began just before hostEnd, so one in the path or query is not
        // mistaken for the end of a user name. User@HOST/Dir becomes User@host/Dir.
        if (at != std::string::npos && at >= host) host = at + 1;
        std::transform(text.begin() + static_cast<std::ptrdiff_t>(host),
                       text.begin() + static_cast<std::ptrdiff_t>(hostEnd),
                       text.begin() + static_cast<std::ptrdiff_t>(host), AsciiLower);
        return;
    }
    // Only two slashes go with the scheme, so a third one stays as the root of an absolute path.
    if (StartsWithNoCase(text, "file://")) text.erase(0, 7);
    ToSlashes(text);
}

// Returns an open descriptor that the caller must close, or -1 with out empty. folder and prefix
// must not view out, which is cleared before they are read.
int CreateTempFile(std::string_view folder, std::string_view prefix, std::string& out) {
    out.clear();
    for (unsigned tries = 0; tries <= 0xFFFF; ++tries) {
        std::string name = FormatTempName(folder, prefix, NextTempNumber());
        if (name.size() >= kMaxPath) return -1;
        // O_EXCL makes the check and the creation one step, so a name taken by another process
        // gives EEXIST instead of a shared file.
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            out = std::move(name);
            return fd;
        }
        // Only a taken name is worth another number; other errors, such as a missing folder, end
        // the search at once.
        if (errno != EEXIST) return -1;
    }
    return -1;
}

bool MakeTempName(std::string_view folder, std::string_view prefix, unsigned number,
                  std::string& out) {
    // A given number only builds the name: no file is created and none is looked for. With 0 the
    // file is created and left empty, which keeps the name reserved.
    if (number != 0) {
        std::string name = FormatTempName(folder, prefix, number & 0xFFFF);
        if (name.size() >= kMaxPath) return false;
        out = std::move(name);
        return true;
    }
    int fd = CreateTempFile(folder, prefix, out);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

void ReplaceExtension(std::string& path, std::string_view extension) {
    ToSlashes(path);
    for (std::size_t i = path.size(); i-- > 1;) {
        if (path[i] == '.') {
            // The old dot stays when the new extension brings none: a/b.txt gives a/b.pdf for both
            // "pdf" and ".pdf".
            path.erase(extension.starts_with('.') ? i : i + 1);
            path += extension;
            return;
        }
        // A separator met before a dot means the file name has no extension, so a.d/b becomes
        // a.d/b.pdf and the folder's dot is left alone.
        if (IsSeparator(path[i])) {
            if (!extension.starts_with('.')) path += '.';
            path += extension;
            return;
        }
    }
}

void StripFileName(std::string& path) {
    ToSlashes(path);
    std::size_t cut = LastSeparator(path);
    // The separator stays, so a/b.txt becomes a/ and a file name can be appended directly.
    if (cut != std::string::npos) path.erase(cut + 1);
}

void StripDirectory(std::string& path) {
    ToSlashes(path);
    std::size_t cut = LastSeparator(path);
    if (cut != std::string::npos) path.erase(0, cut + 1);
}

// Walks the path part by part, replacing a part that does not exist as written with a folder entry
// that differs only in case. It does not go back to try another folder once one is chosen, and it
// returns the path unchanged when a part has no match.
std::string ResolvePathNoCase(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (path.empty() || fs::exists(path, ec)) return path;
    fs::path given(path);
    fs::path found = given.root_path();
    for (const fs::path& part : given.relative_path()) {
        fs::path exact = found / part;
        // The exact spelling wins over other entries that differ only in case.
        if (fs::exists(exact, ec)) {
            found = std::move(exact);
            continue;
        }
        const std::string wanted = part.string();
        fs::path match;
        // A relative path starts with found empty, so the current folder is listed, but the "." is
        // not added to the result.
        const fs::path folder = found.empty() ? fs::path(".") : found;
        // The error-code forms do not throw on an unreadable folder; the loop ends, and with no
        // match the given path is returned.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (EqualNoCase(it->path().filename().string(), wanted)) {
                match = it->path().filename();
                break;
            }
        }
        if (match.empty()) return path;
        found /= match;
    }
    return found.string();
}

}  // namespace v5r
