#include "platform/shell/SiblingTemporary.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <random>
#include <string>
#include <system_error>

#include "platform/shell/MountBoundary.h"

namespace platform::shell {

namespace fs = std::filesystem;

namespace {

// A temporary younger than this may belong to a writer that has not locked it yet.
constexpr auto kUnlockedStaleAfter = std::chrono::minutes(10);
constexpr std::size_t kRandomLength = 6;
const std::string kTemporaryExtension = ".tmp";

[[noreturn]] void ThrowTemporaryFailure(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

fs::path FolderOfTarget(const fs::path& target) {
    return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

std::string RandomNamePart() {
    static const char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string part;
    for (std::size_t i = 0; i < kRandomLength; ++i) part += kLetters[pick(generator)];
    return part;
}

int OpenToLock(const fs::path& path) {
    return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
}

// True when the temporary, no link, was last written before the writers' grace time.
bool IsOld(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (error || fs::is_symlink(status)) return false;
    const auto written = fs::last_write_time(path, error);
    return !error && fs::file_time_type::clock::now() - written >= kUnlockedStaleAfter;
}

// True when no live writer holds the temporary: its lock went with its process.
bool IsUnlocked(const fs::path& path) {
    const int fd = OpenToLock(path);
    if (fd < 0) return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

void RemoveStaleSiblings(const fs::path& target) {
    const std::string targetName = target.filename().string();
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(FolderOfTarget(target), error)) {
        if (!SiblingTemporary::IsTemporaryOf(entry.path().filename().string(), targetName) ||
            !IsOld(entry.path()))
            continue;
        const int fd = OpenToLock(entry.path());
        if (fd < 0) continue;
        // Removed under the lock, so a writer that has just come cannot take it meanwhile.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) MountBoundary::RemoveTree(entry.path());
        ::close(fd);
    }
}

}  // namespace

bool SiblingTemporary::IsTemporaryOf(const std::string& name, const std::string& targetName) {
    const std::string front = "." + targetName + ".";
    return name.size() == front.size() + kRandomLength + kTemporaryExtension.size() &&
           name.starts_with(front) && name.ends_with(kTemporaryExtension);
}

bool SiblingTemporary::IsTemporaryName(const std::string& name) {
    const std::size_t tail = 1 + kRandomLength + kTemporaryExtension.size();
    return name.size() >= 2 + tail && name.front() == '.' && name[name.size() - tail] == '.' &&
           name.ends_with(kTemporaryExtension);
}

bool SiblingTemporary::IsLeftOver(const fs::path& path) {
    return IsTemporaryName(path.filename().string()) && IsOld(path) && IsUnlocked(path);
}

SiblingTemporary::SiblingTemporary(const fs::path& target, Kind kind) {
    const std::string front = (FolderOfTarget(target) / ("." + target.filename().string() + ".")).string();
    if (kind == Kind::kFolder) {
        // mkdir is exclusive as mkstemps is: a name taken meanwhile is never shared.
        for (int attempt = 0; attempt < 100 && lock_ < 0; ++attempt) {
            const std::string name = front + RandomNamePart() + kTemporaryExtension;
            if (::mkdir(name.c_str(), 0700) != 0) {
                if (errno == EEXIST) continue;
                break;
            }
            path_ = name;
            lock_ = OpenToLock(path_);
        }
    } else {
        std::string name = front + "XXXXXX" + kTemporaryExtension;
        lock_ = ::mkostemps(name.data(), static_cast<int>(kTemporaryExtension.size()), O_CLOEXEC);
        if (lock_ >= 0) path_ = name;
    }
    if (lock_ < 0) ThrowTemporaryFailure("cannot make a temporary beside " + target.string());
    // Held until this object goes, so another writer never takes the temporary for stale.
    if (::flock(lock_, LOCK_EX) != 0) {
        const int saved = errno;
        ::close(lock_);
        errno = saved;
        ThrowTemporaryFailure("cannot lock " + path_.string());
    }
    RemoveStaleSiblings(target);
}

SiblingTemporary::~SiblingTemporary() {
    if (lock_ >= 0) ::close(lock_);
}

}  // namespace platform::shell
