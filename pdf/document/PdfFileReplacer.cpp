#include "pdf/document/PdfFileReplacer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "support/core/FileSync.h"
#include "support/core/V5R_Exception.h"

namespace {

std::string FolderOf(const std::string& path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

// A temporary younger than this may belong to a save that has not locked it yet.
constexpr auto kStaleAfter = std::chrono::minutes(10);

// ".NAME.XXXXXX.tmp", the name mkstemps gives the temporary of a save of NAME.
bool IsTemporaryOf(const std::string& name, const std::string& target) {
    const std::string front = "." + target + ".";
    return name.size() == front.size() + 10 && name.starts_with(front) && name.ends_with(".tmp");
}

// Removes the temporaries that earlier saves of the target left when they were killed: a
// live save holds a lock on its temporary, a dead one's lock went with its process.
void RemoveStaleTemporaries(const std::string& target) {
    namespace fs = std::filesystem;
    const std::string targetName = fs::path(target).filename().string();
    const auto now = fs::file_time_type::clock::now();
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(FolderOf(target), error)) {
        std::error_code entryError;
        if (!IsTemporaryOf(entry.path().filename().string(), targetName) ||
            !entry.is_regular_file(entryError) || entry.is_symlink(entryError) ||
            now - entry.last_write_time(entryError) < kStaleAfter || entryError) {
            continue;
        }
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(entry.path().c_str());
        ::close(fd);
    }
}

}  // namespace

PdfFileReplacer::PdfFileReplacer(const std::string& target, const char* failure)
    : target_(target), failure_(failure) {
    std::string pattern =
        (std::filesystem::path(FolderOf(target)) /
         ("." + std::filesystem::path(target).filename().string() + ".XXXXXX.tmp"))
            .string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemps opens with O_CREAT | O_EXCL, so no other file is ever overwritten.
    descriptor_ = ::mkstemps(name.data(), 4);
    if (descriptor_ < 0) throw V5R_EXCEPTION(failure_);
    temporary_ = name.data();
    // Held until the descriptor closes, so another save never takes this file for stale.
    if (::flock(descriptor_, LOCK_EX) != 0) Fail();
    RemoveStaleTemporaries(target);
    // The new file takes the permissions of the one it replaces, or the usual ones of a new file.
    struct stat existing {};
    mode_t mode = 0666;
    if (::stat(target.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    if (::fchmod(descriptor_, mode) != 0) Fail();
    out_.open(temporary_, std::ios::binary | std::ios::out | std::ios::trunc);
    if (!out_.is_open()) Fail();
}

PdfFileReplacer::~PdfFileReplacer() {
    if (descriptor_ >= 0) ::close(descriptor_);
    if (!committed_ && !temporary_.empty()) std::remove(temporary_.c_str());
}

void PdfFileReplacer::Fail() {
    out_.close();
    throw V5R_EXCEPTION(failure_);
}

void PdfFileReplacer::Commit() {
    out_.flush();
    if (!out_) Fail();
    out_.close();
    if (out_.fail()) Fail();
    bool synced = ::fsync(descriptor_) == 0;
    bool closed = ::close(descriptor_) == 0;
    descriptor_ = -1;
    if (!synced || !closed) throw V5R_EXCEPTION(failure_);
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) throw V5R_EXCEPTION(failure_);
    committed_ = true;
    if (!v5r::SyncFolderOf(target_)) throw V5R_EXCEPTION(failure_);
}
