#include "export/FileSetReplacement.h"

#include <stdio.h>
#include <sys/stat.h>

#include <system_error>
#include <vector>

#include "export/PublishFailure.h"
#include "platform/shell/MountBoundary.h"
#include "platform/shell/SiblingTemporary.h"
#include "support/core/FileSync.h"

namespace fs = std::filesystem;
using platform::shell::MountBoundary;
using platform::shell::SiblingTemporary;

namespace {

// True when place holds the file's bytes as the seed copied them: same size, time and mode.
bool SameAsSeeded(const fs::path& file, const fs::path& place) {
    struct stat now {};
    struct stat old {};
    if (::lstat(file.c_str(), &now) != 0 || ::lstat(place.c_str(), &old) != 0) return false;
    return S_ISREG(old.st_mode) && now.st_size == old.st_size &&
           now.st_mtim.tv_sec == old.st_mtim.tv_sec && now.st_mtim.tv_nsec == old.st_mtim.tv_nsec &&
           (now.st_mode & 07777) == (old.st_mode & 07777);
}

}  // namespace

FileSetReplacement::FileSetReplacement(const fs::path& folder, const std::string& name,
                                       const std::function<bool(const std::string&)>& writes,
                                       std::string failure)
    : folder_(folder), failure_(std::move(failure)) {
    std::error_code error;
    fs::create_directories(folder_, error);
    try {
        work_ = std::make_unique<SiblingTemporary>(folder_ / name, SiblingTemporary::Kind::kFolder);
    } catch (const std::system_error&) {
        Fail();
    }
    if (Seed(writes)) return;
    // A constructor that throws runs no destructor.
    MountBoundary::RemoveTree(work_->path());
    Fail();
}

FileSetReplacement::~FileSetReplacement() { MountBoundary::RemoveTree(work_->path()); }

const fs::path& FileSetReplacement::Work() const { return work_->path(); }

void FileSetReplacement::Fail(const std::string& reason) const {
    throw PublishFailure(failure_ + folder_.string() + (reason.empty() ? "" : " (" + reason + ")"));
}

bool FileSetReplacement::Seed(const std::function<bool(const std::string&)>& writes) const {
    std::error_code error;
    for (fs::directory_iterator entry(folder_, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // A link under a name of the set is replaced by the new file, never written through.
        if (!writes(name) || !entry->is_regular_file(error) || entry->is_symlink(error)) continue;
        const fs::path copy = work_->path() / name;
        // The times and modes go with the bytes: the writers compare the files' times with
        // their sources', and a file the run leaves as it was is not moved.
        fs::copy_file(entry->path(), copy, error);
        if (!error) fs::permissions(copy, entry->status().permissions(), error);
        if (!error) fs::last_write_time(copy, entry->last_write_time(error), error);
        if (error) return false;
    }
    return !error;
}

void FileSetReplacement::Commit() {
    std::vector<fs::path> made;
    std::error_code error;
    for (fs::directory_iterator entry(work_->path(), error), end; !error && entry != end;
         entry.increment(error)) {
        const fs::path place = folder_ / entry->path().filename();
        if (entry->is_regular_file(error) && !SameAsSeeded(entry->path(), place))
            made.push_back(entry->path());
    }
    if (error) Fail(error.message());
    for (const fs::path& file : made) {
        const fs::path place = folder_ / file.filename();
        if (::rename(file.c_str(), place.c_str()) != 0)
            Fail("cannot replace " + place.string() + "; the files before it are new");
    }
    if (!made.empty()) v5r::SyncFolderOf((folder_ / made.front().filename()).string());
}
