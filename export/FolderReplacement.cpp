#include "export/FolderReplacement.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <system_error>

#include "platform/shell/SiblingTemporary.h"
#include "support/core/FileSync.h"
#include "support/core/V5R_Exception.h"

namespace fs = std::filesystem;
using platform::shell::SiblingTemporary;

FolderReplacement::FolderReplacement(const fs::path& target, Start start, std::string failure)
    : target_(target), failure_(std::move(failure)) {
    std::error_code error;
    if (target_.has_parent_path()) fs::create_directories(target_.parent_path(), error);
    const bool exists = fs::exists(target_, error);
    if (exists && !fs::is_directory(target_, error)) Fail();
    try {
        work_ = std::make_unique<SiblingTemporary>(target_, SiblingTemporary::Kind::kFolder);
    } catch (const std::system_error&) {
        Fail();
    }
    TakeMode();
    if (start == Start::kCopy && exists && !CopyTree(target_, work_->path())) Fail();
}

FolderReplacement::~FolderReplacement() {
    std::error_code error;
    if (work_ && !committed_) fs::remove_all(work_->path(), error);
}

bool FolderReplacement::CopyTree(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::recursive_directory_iterator entry(from, error);
    for (; !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        const fs::path& source = entry->path();
        if (SiblingTemporary::IsLeftOver(source)) {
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

const fs::path& FolderReplacement::Work() const { return work_->path(); }

void FolderReplacement::Fail() const { throw V5R_EXCEPTION(failure_ + target_.string()); }

void FolderReplacement::TakeMode() const {
    struct stat existing {};
    mode_t mode = 0777;
    if (::stat(target_.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    if (::chmod(work_->path().c_str(), mode) != 0) Fail();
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
    // After the exchange the work folder's name holds the old folder, which goes.
    if (::renameat2(AT_FDCWD, work.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) != 0)
        Fail();
    v5r::SyncFolderOf(target_.string());
    fs::remove_all(work, error);
    committed_ = true;
}
