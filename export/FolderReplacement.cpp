#include "export/FolderReplacement.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "export/ExportLock.h"
#include "export/FileByFileReplacement.h"
#include "platform/shell/MountBoundary.h"
#include "platform/shell/SiblingTemporary.h"
#include "support/core/FileSync.h"
#include "support/core/V5R_Exception.h"

namespace fs = std::filesystem;
using platform::shell::MountBoundary;
using platform::shell::SiblingTemporary;

namespace {

fs::path Resolved(const fs::path& target, std::error_code& error) {
    fs::path path = fs::weakly_canonical(fs::absolute(target, error), error);
    if (!path.has_filename()) path = path.parent_path();
    return path;
}

}  // namespace

FolderReplacement::FolderReplacement(const fs::path& target, Start start, std::string failure,
                                     Turn turn)
    : target_(target), failure_(std::move(failure)) {
    std::error_code error;
    target_ = Resolved(target, error);
    // The root folder has no folder beside it to build in.
    if (error || !target_.has_filename()) Fail();
    fs::create_directories(target_.parent_path(), error);
    // Two runs that write into one folder (two editions beside each other, an edition in an
    // export root) take turns, so the second copies what the first put in place rather than
    // swapping it away.
    if (turn == Turn::kParent) turn_ = std::make_unique<ExportLock>(target_.parent_path(), failure_);
    const bool exists = fs::exists(target_, error);
    if (exists && !fs::is_directory(target_, error)) Fail();
    if (exists) Inspect();
    try {
        work_ = std::make_unique<SiblingTemporary>(target_, SiblingTemporary::Kind::kFolder);
    } catch (const std::system_error&) {
        Fail();
    }
    try {
        TakeMode(work_->path());
        if (start == Start::kCopy && exists && !CopyTree(target_, work_->path())) Fail();
    } catch (...) {
        // A constructor that throws runs no destructor.
        MountBoundary::RemoveTree(work_->path());
        throw;
    }
    if (exists) KeepLockFile(work_->path());
}

FolderReplacement::~FolderReplacement() {
    if (trial_) MountBoundary::RemoveTree(trial_->path());
    if (work_) MountBoundary::RemoveTree(work_->path());
}

void FolderReplacement::Inspect() {
    mounts_ = MountBoundary::IsMountPoint(target_);
    std::error_code error;
    fs::recursive_directory_iterator entry(target_, error);
    for (; !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        std::error_code dangling;
        if (entry->is_symlink(error) && fs::is_directory(entry->path(), dangling))
            Fail(entry->path().string() + " is a link to a folder");
        // A share's file mounted in the edition, as a share's folder, is written in place.
        if (!error && MountBoundary::IsMountPoint(entry->path())) mounts_ = true;
        if (error) break;
    }
    if (error) Fail(error.message());
}

void FolderReplacement::KeepLockFile(const fs::path& folder) const {
    const fs::path lock = target_ / ExportLock::kFileName;
    struct stat status {};
    if (::lstat(lock.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return;
    ::link(lock.c_str(), (folder / ExportLock::kFileName).c_str());
}

void FolderReplacement::BeginTrial() {
    try {
        trial_ = std::make_unique<SiblingTemporary>(target_, SiblingTemporary::Kind::kFolder);
    } catch (const std::system_error&) {
        Fail();
    }
    TakeMode(trial_->path());
    if (!CopyTree(work_->path(), trial_->path())) Fail();
    KeepLockFile(trial_->path());
}

void FolderReplacement::KeepTrial() {
    MountBoundary::RemoveTree(work_->path());
    work_ = std::move(trial_);
}

void FolderReplacement::DropTrial() {
    MountBoundary::RemoveTree(trial_->path());
    trial_.reset();
}

bool FolderReplacement::CopyTree(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::recursive_directory_iterator entry(from, error);
    for (; !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        const fs::path& source = entry->path();
        if (SiblingTemporary::IsLeftOver(source) || ExportLock::IsLockFile(source)) {
            entry.disable_recursion_pending();
            continue;
        }
        const fs::path copy = to / source.lexically_relative(from);
        if (entry->is_symlink(error)) {
            fs::copy_symlink(source, copy, error);
        } else if (entry->is_directory(error)) {
            fs::create_directory(copy, source, error);
        } else if (!error) {
            // The times go with the bytes: a run compares its files' times with the PDF's.
            fs::copy_file(source, copy, error);
            if (!error) fs::last_write_time(copy, entry->last_write_time(error), error);
        }
        if (error) return false;
    }
    return !error;
}

const fs::path& FolderReplacement::Work() const { return (trial_ ? trial_ : work_)->path(); }

void FolderReplacement::Fail(const std::string& reason) const {
    throw V5R_EXCEPTION(failure_ + target_.string() + (reason.empty() ? "" : " (" + reason + ")"));
}

void FolderReplacement::TakeMode(const fs::path& folder) const {
    struct stat existing {};
    mode_t mode = 0777;
    if (::stat(target_.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    if (::chmod(folder.c_str(), mode) != 0) Fail();
}

bool FolderReplacement::Exchange() const {
    if (::renameat2(AT_FDCWD, work_->path().c_str(), AT_FDCWD, target_.c_str(),
                    RENAME_EXCHANGE) == 0)
        return true;
    if (errno == EXDEV || errno == EBUSY || errno == EINVAL || errno == ENOSYS ||
        errno == EOPNOTSUPP)
        return false;
    Fail();
}

void FolderReplacement::Commit() {
    const fs::path& work = work_->path();
    std::error_code error;
    if (!fs::exists(target_, error)) {
        if (::rename(work.c_str(), target_.c_str()) != 0) Fail();
        v5r::SyncFolderOf(target_.string());
        return;
    }
    if (!mounts_ && Exchange()) {
        // The work folder's name now holds the old folder, which goes.
        v5r::SyncFolderOf(target_.string());
        MountBoundary::RemoveTree(work);
        return;
    }
    const std::string failure = FileByFileReplacement(work, target_).Run();
    if (!failure.empty()) Fail(failure);
    MountBoundary::RemoveTree(work);
}
