#pragma once
// The turn of one run among the runs that write into one folder (an export root, or the folder
// that holds an edition): a lock on a file of the program's own in that folder, so that no
// other reader of the folder can hold the runs up by locking the folder itself. The file is
// private to its user (mode 0600), made when missing and removed by the run that lets the
// lock go; a run that finds the file removed while it waited tries again on the new one.

#include <filesystem>
#include <string>

class ExportLock {
public:
    // The lock file's name in the folder it locks.
    static constexpr const char* kFileName = ".varolis-publish.lock";

    // Waits for the turn; the folder must exist. Throws V5R_EXCEPTION with failure followed by
    // the lock file's path and the reason when the file cannot be made or opened (a link under
    // its name, another user's file). A file system that cannot lock files goes without.
    ExportLock(const std::filesystem::path& folder, const std::string& failure);
    ~ExportLock();
    ExportLock(const ExportLock&) = delete;
    ExportLock& operator=(const ExportLock&) = delete;

    // True for the lock file's name.
    static bool IsLockFile(const std::filesystem::path& path);

private:
    std::filesystem::path file_;
    int fd_ = -1;
};
