/*
 * Carries a finished folder into an old one in three passes: copy what differs into work folders,
 * move the copies to their places, then delete what the new folder lacks. The walk over the new
 * folder fills a list of copy and place pairs, and the second pass works through that list alone.
 * A failed pass returns its message and the later passes do not run, so nothing is deleted for
 * being absent from the new folder before the new files are in place.
 */
#include "export/FileByFileReplacement.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "export/ExportLock.h"
#include "platform/shell/MountBoundary.h"
#include "platform/shell/SiblingTemporary.h"
#include "support/core/FileSync.h"

namespace fs = std::filesystem;
using platform::shell::MountBoundary;
using platform::shell::SiblingTemporary;

namespace {

// Looks at the path itself and not at what a link points to, so a link to a folder does not count
// as a folder. A missing path gives not_found instead of an exception.
fs::file_type TypeAt(const fs::path& path) {
    std::error_code missing;
    return fs::symlink_status(path, missing).type();
}

// True when place is a file with the bytes' size, time and mode of the new file: a copy of
// the old edition that the run did not write again.
bool Unchanged(const fs::path& file, const fs::path& place) {
    struct stat now {};
    struct stat old {};
    if (::lstat(file.c_str(), &now) != 0 || ::lstat(place.c_str(), &old) != 0) return false;
    return S_ISREG(now.st_mode) && S_ISREG(old.st_mode) && now.st_size == old.st_size &&
           now.st_mtim.tv_sec == old.st_mtim.tv_sec &&
           now.st_mtim.tv_nsec == old.st_mtim.tv_nsec && (now.st_mode & 07777) == (old.st_mode & 07777);
}

}  // namespace

FileByFileReplacement::FileByFileReplacement(const fs::path& from, const fs::path& target)
    : from_(from), target_(target) {}

FileByFileReplacement::~FileByFileReplacement() {
    // Work folders go first because one may lie inside a folder that Stage made, and fs::remove
    // takes only empty folders.
    RemoveWorkFolders();
    if (done_) return;
    std::error_code error;
    // Deepest first; a folder that took files before a rename failed is kept with them.
    for (auto folder = madeFolders_.rbegin(); folder != madeFolders_.rend(); ++folder)
        fs::remove(*folder, error);
}

std::string FileByFileReplacement::Run() {
    std::string failure = Stage();
    if (failure.empty()) failure = PutInPlace();
    RemoveWorkFolders();
    if (!failure.empty()) return failure;
    // Without this the destructor would remove made folders that are empty in the new edition too.
    done_ = true;
    RemoveWhatWent();
    return {};
}

std::string FileByFileReplacement::Stage() {
    std::error_code error;
    fs::recursive_directory_iterator entry(from_, error);
    for (; !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        // With from_ /n and target_ /t, the entry /n/a/1.htm gets the place /t/a/1.htm. The walk
        // reaches a folder before its contents, so the parent of a place exists by the time a file
        // is staged for it.
        const fs::path place = target_ / entry->path().lexically_relative(from_);
        const fs::file_type old = TypeAt(place);
        if (entry->symlink_status(error).type() != fs::file_type::directory) {
            if (old == fs::file_type::directory) return "a folder stands where a file goes: " + place.string();
            if (Unchanged(entry->path(), place)) continue;
            const std::string failure = StageFile(*entry, place);
            if (!failure.empty()) return failure;
        } else if (old == fs::file_type::not_found) {
            if (!fs::create_directory(place, entry->path(), error))
                return "cannot write " + place.string();
            madeFolders_.push_back(place);
        } else if (old != fs::file_type::directory) {
            return "a file stands where a folder goes: " + place.string();
        }
    }
    return error ? "cannot write " + target_.string() + ": " + error.message() : std::string();
}

std::string FileByFileReplacement::StageFile(const fs::directory_entry& entry,
                                             const fs::path& place) {
    const std::string failure = "cannot write " + place.string();
    fs::path staged;
    try {
        staged = WorkFolderFor(place) / place.filename();
    } catch (const std::system_error&) {
        return failure;
    }
    std::error_code error;
    if (entry.is_symlink(error)) {
        fs::copy_symlink(entry.path(), staged, error);
    } else {
        fs::copy_file(entry.path(), staged, error);
        // The copy takes the source's time because Unchanged compares times; otherwise the next
        // run would write the file again.
        if (!error) fs::last_write_time(staged, entry.last_write_time(error), error);
        if (!error && !v5r::SyncFile(staged.string())) return failure;
    }
    if (error) return failure;
    staged_.emplace_back(staged, place);
    return {};
}

// Files that share a parent share one work folder, where their final names cannot clash:
// /t/a/1.htm and /t/a/2.htm use one, /t/b/1.htm another.
const fs::path& FileByFileReplacement::WorkFolderFor(const fs::path& place) {
    const fs::path folder = place.parent_path();
    std::unique_ptr<SiblingTemporary>& work = work_[folder];
    if (!work)
        work = std::make_unique<SiblingTemporary>(folder / target_.filename(),
                                                  SiblingTemporary::Kind::kFolder);
    return work->path();
}

std::string FileByFileReplacement::PutInPlace() {
    // One file of each folder names the folder to sync.
    std::map<fs::path, fs::path> folders;
    for (const auto& [staged, place] : staged_) {
        const bool mounted = MountBoundary::IsMountPoint(place);
        if (mounted ? !WriteInPlace(staged, place) : ::rename(staged.c_str(), place.c_str()) != 0)
            return "cannot replace " + place.string() + "; the files before it are new";
        folders.emplace(place.parent_path(), place);
    }
    for (const auto& [folder, place] : folders) v5r::SyncFolderOf(place.string());
    return {};
}

bool FileByFileReplacement::WriteInPlace(const fs::path& staged, const fs::path& place) {
    // A staged link fails to open here because of O_NOFOLLOW, before the next open empties the
    // file at the place.
    const int from = ::open(staged.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (from < 0) return false;
    struct stat written {};
    const int to = ::open(place.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    bool copied = to >= 0 && ::fstat(from, &written) == 0 && S_ISREG(written.st_mode);
    char chunk[65536];
    // Zero from read ends the copy; a read error or a short write clears copied, which skips the
    // later steps except the closing.
    for (ssize_t got = 0; copied && (got = ::read(from, chunk, sizeof chunk)) != 0;) {
        copied = got > 0 && ::write(to, chunk, static_cast<std::size_t>(got)) == got;
    }
    // The new file's time goes with its bytes, so the next run finds the file unchanged.
    const timespec times[2] = {written.st_atim, written.st_mtim};
    copied = copied && ::futimens(to, times) == 0 && ::fsync(to) == 0;
    // The call stands left of copied so that the descriptor is closed after a failure too; an
    // error from close also counts as a failure.
    if (to >= 0) copied = ::close(to) == 0 && copied;
    ::close(from);
    return copied && ::unlink(staged.c_str()) == 0;
}

void FileByFileReplacement::RemoveWhatWent() {
    std::error_code error;
    fs::recursive_directory_iterator entry(target_, error);
    for (; !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        const fs::path& path = entry->path();
        if (TypeAt(from_ / path.lexically_relative(target_)) != fs::file_type::not_found) continue;
        // Comes before the two skips below because the contents of a folder left alone have no
        // counterpart in from_ either and would be removed one by one.
        entry.disable_recursion_pending();
        // Another writer's work goes with that writer, or with the sweep of what a killed one left.
        if (SiblingTemporary::IsTemporaryName(path.filename().string())) continue;
        // The lock file of runs that take turns in the target is theirs.
        if (ExportLock::IsLockFile(path)) continue;
        MountBoundary::RemoveTree(path);
    }
}

void FileByFileReplacement::RemoveWorkFolders() {
    for (const auto& [folder, work] : work_) MountBoundary::RemoveTree(work->path());
    work_.clear();
}
