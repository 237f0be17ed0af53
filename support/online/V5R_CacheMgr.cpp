/*
 * Maps an item's path, last-modified text, offset and length to a file name by an MD5 digest, and
 * keeps the folder of such files under a size limit. Lookup and OpenHit form the name and test for
 * the file; Store is called after a file has been put there and removes the oldest ones when the
 * limit is reached. A hit through OpenHit renews the file's time, which is the order Store trims
 * in. Public operations take mutex_ and call each other while holding it, so it has to stay
 * recursive.
 */
#include "support/online/V5R_CacheMgr.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string_view>

#include "platform/shell/TempFiles.h"
#include "support/core/MD5.h"
#include "support/core/V5R_Exception.h"

namespace fs = std::filesystem;

namespace {

// The folder without trailing separators: "cache/" names the target of a link called
// "cache", where "cache" names the link itself.
fs::path WithoutTrailingSeparators(const std::string& folder) {
    // One character is left in any case, so "/" stays itself while "/tmp/c//" becomes "/tmp/c".
    std::string text = folder;
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// Opens the folder itself, never through a symbolic link, and checks that it is a folder of
// this user.
void CheckFolderItself(const fs::path& folder) {
    // The checks below look at this descriptor and not at the path again, so the folder examined
    // is the one that was opened.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        throw V5R_EXCEPTION("V5R_CacheMgr::SetDirectory(). not a folder: " + folder.string());
    }
    struct stat status {};
    const bool examined = ::fstat(fd, &status) == 0;
    ::close(fd);
    if (!examined || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
        throw V5R_EXCEPTION("V5R_CacheMgr::SetDirectory(). folder belongs to another user: " +
                            folder.string());
    }
}

bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

std::string RandomToken() {
    std::random_device device;
    char text[40];
    // Four draws of eight digits make 32 characters, which with the terminator fit the buffer.
    std::snprintf(text, sizeof text, "%08x%08x%08x%08x", device(), device(), device(), device());
    return text;
}

}  // namespace

V5R_CacheMgr::V5R_CacheMgr() : runToken_(RandomToken()) {}

void V5R_CacheMgr::SetDirectory(const std::string& folder) {
    std::lock_guard lock(mutex_);
    const fs::path path = WithoutTrailingSeparators(folder);
    if (fs::exists(path) && !fs::is_directory(path)) {
        throw fs::filesystem_error("path exists and is not a directory", path,
                                   std::make_error_code(std::errc::not_a_directory));
    }
    try {
        platform::shell::MakePrivateFolder(path);
    } catch (const std::exception& error) {
        throw V5R_EXCEPTION(std::string("V5R_CacheMgr::SetDirectory(). ") + error.what());
    }
    // The members change only after this check, so a refused folder leaves the former one in use.
    CheckFolderItself(path);
    folder_ = path;
    // The old sum belonged to the former folder; -1 makes the next Store list the new one.
    knownTotal_ = -1;
    folderText_ = path.string();
    if (folderText_.empty() || folderText_.back() != '/') folderText_ += '/';
}

bool V5R_CacheMgr::DirectoryExists() const {
    std::lock_guard lock(mutex_);
    std::error_code ec;
    return !folder_.empty() && fs::is_directory(folder_, ec);
}

fs::path V5R_CacheMgr::Directory() const {
    std::lock_guard lock(mutex_);
    return folder_;
}

std::string V5R_CacheMgr::KeyText(const std::string& path, const std::string& lastModified,
                                  std::int64_t offset, std::int64_t length) {
    char numbers[64];
    // Offset 0 and length 500 begin the key as 0000000000_0000000500_, so pieces of one file
    // differ in their keys.
    std::snprintf(numbers, sizeof numbers, "%010" PRId64 "_%010" PRId64 "_", offset, length);
    std::string key = numbers + lastModified + "_" + path;
    // A key of 41 bytes gets three blanks; the outer remainder gives one of 44 bytes none instead
    // of four.
    key.append((4 - key.size() % 4) % 4, ' ');
    return key;
}

// The caller holds mutex_, since the folder text and the prefix are read here. The digest covers
// the whole key, while the prefix is put before it only when the last component of the path starts
// with it: with prefix "ab", a path ending in "/abc.x" gives "ab" and 32 digits, and one ending in
// "/xyz" just the digits.
std::string V5R_CacheMgr::NameFor(const std::string& path, const std::string& lastModified,
                                  std::int64_t offset, std::int64_t length) const {
    std::string key = KeyText(path, lastModified, offset, length);
    v5r::MD5 md5;
    md5.Digest(key.data(), key.size());
    std::string name;
    std::size_t cut = path.find_last_of("\\/:");
    std::string_view namePart =
        cut == std::string::npos ? std::string_view(path) : std::string_view(path).substr(cut + 1);
    if (!namePrefix_.empty() && namePart.starts_with(namePrefix_)) name = namePrefix_;
    return folderText_ + name + md5.HexDigest();
}

bool V5R_CacheMgr::Lookup(const std::string& path, const std::string& lastModified,
                          std::int64_t offset, std::int64_t length, std::string& name) const {
    std::lock_guard lock(mutex_);
    name.clear();
    if (folder_.empty() || mode_ == 0) return false;
    // On a miss the name stays filled in, so the caller learns which file the item would have.
    name = NameFor(path, lastModified, offset, length);
    std::error_code ec;
    return fs::is_regular_file(name, ec);
}

bool V5R_CacheMgr::Contains(const std::string& path, const std::string& lastModified,
                            std::int64_t offset, std::int64_t length) const {
    std::string name;
    return Lookup(path, lastModified, offset, length, name);
}

int V5R_CacheMgr::OpenHit(const std::string& path, const std::string& lastModified,
                          std::int64_t offset, std::int64_t length, std::string& name) {
    std::lock_guard lock(mutex_);
    name.clear();
    if (folder_.empty() || mode_ == 0) return -1;
    name = NameFor(path, lastModified, offset, length);
    const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat status {};
    // A folder can be opened for reading too, so the type is checked on the descriptor.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return -1;
    }
    // The new time puts the file last in the order in which Store removes files.
    Touch(name);
    return fd;
}

bool V5R_CacheMgr::IsCacheName(const std::string& fileName) const {
    std::lock_guard lock(mutex_);
    auto isDigest = [](std::string_view text) {
        return text.size() == 32 && std::all_of(text.begin(), text.end(), IsLowerHex);
    };
    const std::string_view name = fileName;
    if (isDigest(name)) return true;
    return !namePrefix_.empty() && name.starts_with(namePrefix_) &&
           isDigest(name.substr(namePrefix_.size()));
}

bool V5R_CacheMgr::Store(const std::string& name) {
    std::lock_guard lock(mutex_);
    // While the running sum is known and below the limit, no listing is needed. With a limit of
    // 1000 and a sum of 600, storing 300 bytes returns at once with 900; storing 200 more gives
    // 1100 and goes on to list the folder.
    if (knownTotal_ >= 0) {
        std::error_code ec;
        const auto size = fs::file_size(name, ec);
        knownTotal_ += ec ? 0 : static_cast<std::int64_t>(size);
        if (knownTotal_ < static_cast<std::int64_t>(sizeLimit_)) return true;
    }
    std::vector<Entry> entries;
    std::uintmax_t total = List(entries);
    knownTotal_ = static_cast<std::int64_t>(total);
    if (total < sizeLimit_) return true;
    // Oldest first, so that the loop below removes the files unused for longest.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.lastWrite < b.lastWrite; });
    std::uintmax_t target = sizeLimit_;
    // A cache of many small pieces is cut to half, so that it is not trimmed at every store.
    if (mode_ == 3 && total > 0 && entries.size() / total < 10240) target = sizeLimit_ / 2;
    std::string stored = fs::path(name).filename().string();
    for (const Entry& entry : entries) {
        if (total < target) break;
        std::string file = entry.path.filename().string();
        // These files stay but still count in the total, so the loop may run out of entries before
        // the target is reached and the result is then false.
        if (file.starts_with('_') || file == stored || !IsCacheName(file)) continue;
        total -= std::min(total, entry.size);
        std::error_code ec;
        fs::remove(entry.path, ec);
    }
    knownTotal_ = static_cast<std::int64_t>(total);
    return total < target;
}

int V5R_CacheMgr::Clear() {
    std::lock_guard lock(mutex_);
    if (folder_.empty()) return 0;
    knownTotal_ = -1;
    std::error_code ec;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        // Errors of a single entry are kept apart from ec, which ends the loop: one file that
        // cannot be removed does not save the rest.
        std::error_code entryError;
        if (!it->is_directory(entryError)) fs::remove(it->path(), entryError);
    }
    return 1;
}

void V5R_CacheMgr::SetSizeLimit(std::uint32_t limit) {
    std::lock_guard lock(mutex_);
    sizeLimit_ = limit;
    // The next Store then measures the folder afresh against the new limit.
    knownTotal_ = -1;
}

std::uint32_t V5R_CacheMgr::SizeLimit() const {
    std::lock_guard lock(mutex_);
    return sizeLimit_;
}

void V5R_CacheMgr::SetNamePrefix(const std::string& prefix) {
    std::lock_guard lock(mutex_);
    namePrefix_ = prefix;
}

void V5R_CacheMgr::SetMode(int mode) {
    std::lock_guard lock(mutex_);
    mode_ = mode;
}

int V5R_CacheMgr::Mode() const {
    std::lock_guard lock(mutex_);
    return mode_;
}

int V5R_CacheMgr_for_Windows::Touch(const std::string& name) {
    // Opening for writing fails on a read-only file, whose times therefore stay as they are.
    int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return 0;
    // A null time array sets both times to the current moment.
    int result = futimens(fd, nullptr);
    ::close(fd);
    return result == 0 ? 1 : 0;
}

std::uintmax_t V5R_CacheMgr_for_Windows::List(std::vector<Entry>& entries) {
    // Store calls this with the lock already held, and Directory takes it once more.
    std::lock_guard lock(mutex_);
    fs::path folder = Directory();
    if (folder.empty()) return 0;
    std::uintmax_t total = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        struct stat status {};
        // Only plain files the user may write: folders, links and read-only files stay.
        if (lstat(it->path().c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
            !(status.st_mode & S_IWUSR)) {
            continue;
        }
        auto size = static_cast<std::uintmax_t>(status.st_size);
        // Whole nanoseconds keep files written within the same second in their order.
        std::int64_t lastWrite =
            static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
        entries.push_back({it->path(), size, lastWrite});
        total += size;
    }
    return total;
}
