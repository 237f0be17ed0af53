#pragma once
// The turn of one run among the runs that write into one folder or replace it (an export root,
// an edition, the folder that holds an edition): a lock on a file of the running user's own, so
// that no other reader of the folder can hold the runs up by locking the folder itself.
//
// The file is ".varolis-publish.lock" in the folder, private to its user (mode 0600), made when
// missing and removed by the run that lets the lock go. Where that name holds anything else (a
// file of another user, one that others may open, a link, no regular file) or no file can be
// made there, the lock is on a file of the user's own lock folder instead
// ($XDG_RUNTIME_DIR/varolis-publish, else the user's cache folder) named after the folder's
// device and inode: whoever can create a file in a shared folder can neither hold a run up nor
// refuse it, and the file stays theirs. A run that finds its lock file removed, or the folder
// replaced, while it waited tries again.

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ExportLock {
public:
    // The lock file's name in the folder it locks.
    static constexpr const char* kFileName = ".varolis-publish.lock";

    // Waits for the turn; makes the folder and its parents when they are missing. Throws
    // V5R_EXCEPTION with failure followed by the path and the reason when neither the folder's
    // lock file nor one of the user's own can be taken. A file system that cannot lock files
    // goes without.
    ExportLock(const std::filesystem::path& folder, const std::string& failure);
    ~ExportLock();
    ExportLock(const ExportLock&) = delete;
    ExportLock& operator=(const ExportLock&) = delete;

    // The turns of several folders, each taken once, in the order of their absolute paths with
    // links resolved: two runs that need some of the same folders never hold one that the other
    // waits for. Keyed by those paths.
    using Turns = std::map<std::filesystem::path, std::unique_ptr<ExportLock>>;
    static Turns InOrder(const std::vector<std::filesystem::path>& folders,
                         const std::string& failure);
    // The path InOrder keys a folder by.
    static std::filesystem::path Key(const std::filesystem::path& folder);

    // Whether the lock is on the folder's own lock file, which a folder put in its place may
    // take over (FolderReplacement), so that the turn goes on through the swap.
    bool InFolder() const { return inFolder_; }
    // Whether the folder was missing and made for the lock.
    bool MadeFolder() const { return madeFolder_; }

    // True for the lock file's name.
    static bool IsLockFile(const std::filesystem::path& path);

private:
    // The folder's own lock file opened, or -1 when its name holds something else.
    int OpenInFolder();
    // The lock file of the user's own for the folder, opened; throws when it cannot be.
    int OpenOwn(const std::string& failure);
    // Whether the folder's path still names the folder the own lock file is named after.
    bool SameFolder() const;

    std::filesystem::path folder_;
    std::filesystem::path file_;
    int fd_ = -1;
    bool inFolder_ = false;
    bool madeFolder_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};
