#include "export/FolderReplacement.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "export/ExportLock.h"
#include "export/FileByFileReplacement.h"
#include "export/PublishFailure.h"
#include "platform/shell/MountBoundary.h"
#include "platform/shell/SiblingTemporary.h"
#include "support/core/FileSync.h"

namespace fs = std::filesystem;
using platform::shell::MountBoundary;
using platform::shell::SiblingTemporary;

FolderReplacement::FolderReplacement(const fs::path& target, Start start, std::string failure,
                                     const std::vector<fs::path>& written)
    : target_(ExportLock::Key(target)), failure_(std::move(failure)) {
    // The root folder has no folder beside it to build in.
    if (!target_.has_filename()) Fail();
    std::error_code error;
    if (fs::exists(target_, error) && !fs::is_directory(target_, error)) Fail();
    // Runs that write into one folder or replace it take turns: an edition in an export root
    // waits for the section text written there, and the section text for the edition, so
    // neither swaps the other's files away. Two editions beside each other take the turn of
    // the folder that holds both. Every run inside the target shares the target's turn, so an
    // edition that replaces a folder above an export root or another edition waits for the
    // runs there, and they for it.
    std::vector<fs::path> folders = written;
    folders.push_back(target_.parent_path());
    folders.push_back(target_);
    turns_ = ExportLock::InOrder(folders, failure_);
    try {
        if (!fs::is_directory(target_, error)) Fail();
        Inspect();
        try {
            work_ = std::make_unique<SiblingTemporary>(target_, SiblingTemporary::Kind::kFolder);
        } catch (const std::system_error&) {
            Fail();
        }
        TakeMode(work_->path());
        if (start == Start::kCopy && !CopyTree(target_, work_->path())) Fail();
        KeepLockFile(work_->path());
    } catch (...) {
        // A constructor that throws runs no destructor.
        Abandon();
        throw;
    }
}

FolderReplacement::~FolderReplacement() { Abandon(); }

void FolderReplacement::Abandon() {
    if (trial_) MountBoundary::RemoveTree(trial_->path());
    trial_.reset();
    if (work_) MountBoundary::RemoveTree(work_->path());
    work_.reset();
    const auto turn = turns_.find(target_);
    if (committed_ || turn == turns_.end() || !turn->second->MadeFolder()) return;
    // Its lock file goes with its turn; the folder's own turn is held meanwhile.
    turns_.erase(turn);
    ::rmdir(target_.c_str());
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
    if (!turns_.at(target_)->InFolder()) return;
    const fs::path lock = target_ / ExportLock::kFileName;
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
    throw PublishFailure(failure_ + target_.string() + (reason.empty() ? "" : " (" + reason + ")"));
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
        committed_ = true;
        v5r::SyncFolderOf(target_.string());
        return;
    }
    if (!mounts_ && Exchange()) {
        committed_ = true;
        // The work folder's name now holds the old folder, which goes.
        v5r::SyncFolderOf(target_.string());
        MountBoundary::RemoveTree(work);
        return;
    }
    const std::string failure = FileByFileReplacement(work, target_).Run();
    if (!failure.empty()) Fail(failure);
    committed_ = true;
    MountBoundary::RemoveTree(work);
}
