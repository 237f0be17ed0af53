#pragma once
// The turn of one run among the runs that write into one folder, replace it or work inside it
// (an export root, an edition, the folder that holds an edition, and every folder above them).
// A run that writes into a folder or replaces it takes the folder's turn alone (Use::kWrite);
// a run that works in a folder inside it shares the folder's turn with the other runs inside
// it (Use::kInside). So a run that replaces a folder waits for every run inside it, and they
// for it, while runs in folders beside each other go on together.
//
// The turn is a lock on a file of the user's own lock folder (varolis-publish in the user's
// cache folder, mode 0700) named after the folder's device and inode: two runs of one user over
// one folder always meet on that file, whatever anyone else puts into the folder, and no other
// reader of the folder can hold them up or refuse them. A turn alone also locks the folder's
// own lock file, ".varolis-publish.lock", private to its user (mode 0600) and made when
// missing, where runs that cannot meet on the user's lock folder (from another machine sharing
// the folder) meet; where that name holds anything else (a file of another user, one that
// others may open, a link, no regular file) the run goes on by its own lock file alone. The
// last run to let a lock file go removes it. A run that finds its lock file removed, or the
// folder replaced, while it waited tries again.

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

    enum class Use {
        // The run writes into the folder or replaces it.
        kWrite,
        // The run works in a folder inside the folder.
        kInside,
    };

    // Waits for the turn; makes the folder and its parents when they are missing. Throws
    // PublishFailure with failure followed by the folder's path and the reason when the user's
    // own lock file cannot be taken. A file system that cannot lock files goes without.
    ExportLock(const std::filesystem::path& folder, const std::string& failure,
               Use use = Use::kWrite);
    ~ExportLock();
    ExportLock(const ExportLock&) = delete;
    ExportLock& operator=(const ExportLock&) = delete;

    // The turns of a run that writes into or replaces the folders: each folder's turn alone and
    // a shared turn of every folder above them, each taken once, in the order of their absolute
    // paths with links resolved, so that two runs that need some of the same folders never hold
    // one that the other waits for. Keyed by those paths. Throws as the constructor does; when
    // the user's own lock folder cannot be made, naming the last of the folders.
    using Turns = std::map<std::filesystem::path, std::unique_ptr<ExportLock>>;
    static Turns InOrder(const std::vector<std::filesystem::path>& folders,
                         const std::string& failure);
    // The path InOrder keys a folder by.
    static std::filesystem::path Key(const std::filesystem::path& folder);

    // Whether the folder's own lock file is locked, which a folder put in its place may take
    // over (FolderReplacement), so that the turn goes on through the swap.
    bool InFolder() const { return inFolder_.fd >= 0; }
    // Whether the folder was missing and made for the lock.
    bool MadeFolder() const { return madeFolder_; }

    // True for the lock file's name.
    static bool IsLockFile(const std::filesystem::path& path);

private:
    struct LockFile {
        std::filesystem::path path;
        int fd = -1;
    };

    // Locks the user's own lock file of the folder; false when the folder was replaced or the
    // file removed while the run waited. Throws when the file cannot be made.
    bool TakeOwn(const std::string& failure);
    // Locks the folder's own lock file where it is the user's; false when the file was removed
    // while the run waited.
    bool TakeInFolder();
    // The user's own lock folder, made private when missing. Throws PublishFailure with failure
    // followed by the folder's path and the reason when it cannot be.
    static std::filesystem::path OwnFolder(const std::string& failure,
                                           const std::filesystem::path& folder);
    // Whether the folder's path still names the folder the own lock file is named after.
    bool SameFolder() const;
    // Lets the lock go; the last holder removes the file.
    static void Release(LockFile& file);

    std::filesystem::path folder_;
    Use use_;
    LockFile own_;
    LockFile inFolder_;
    bool madeFolder_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};
