#pragma once
// A folder built beside the one it replaces and put in its place only when it is complete:
// the writer fills Work(), and Commit() swaps it for the target in one step. Dropped without a
// commit, the work folder goes with what it holds and the target stays as it was. The work
// folder takes the target's mode, or a new folder's under the umask.
//
// A target that cannot be swapped whole (a file system is mounted on it or on a folder or file
// inside it, or its file system cannot exchange two folders) is replaced file by file instead
// (FileByFileReplacement), so a mounted share stays mounted and takes the new files. A target
// that holds a link to a folder is refused before anything is written: the writer would write
// through the link into a folder that no swap replaces. What is removed, the old folder or a
// work folder, is removed on its own file system only and never through a link.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "export/ExportLock.h"

namespace platform::shell {
class SiblingTemporary;
}

class FolderReplacement {
public:
    enum class Start {
        kEmpty,
        // The work folder starts as a copy of the target, for a writer that replaces part of it.
        kCopy,
    };

    // Waits for the turns (ExportLock::InOrder) of the folders the replacement writes into or
    // replaces, the target's parent folder and the target, of those the caller writes into
    // besides (written), and of every folder above them, all taken together in one fixed order. A
    // missing target (and its parent folders) is made for its turn; dropped without a commit, it
    // goes again when it is still empty. A target reached through a link is replaced where it lies,
    // the link kept. Throws PublishFailure with `failure` followed by the target's path (and the
    // reason for a refusal) when the work folder cannot be made or the target cannot be replaced
    // safely.
    FolderReplacement(const std::filesystem::path& target, Start start, std::string failure,
                      const std::vector<std::filesystem::path>& written = {});
    ~FolderReplacement();
    FolderReplacement(const FolderReplacement&) = delete;
    FolderReplacement& operator=(const FolderReplacement&) = delete;

    // The work folder, or the trial's copy of it while a trial is open.
    const std::filesystem::path& Work() const;

    // A trial: a further pass that writes into a copy of the work folder, made beside it, and
    // whose failure must leave the work folder as the passes before it left it. KeepTrial
    // makes the copy the work folder; DropTrial removes it. Throws as the constructor does
    // when the copy cannot be made.
    void BeginTrial();
    void KeepTrial();
    void DropTrial();
    // Puts the work folder in the target's place and removes the old one. Throws PublishFailure
    // when it cannot; the target is then as it was, unless a file-by-file replacement failed
    // while it renamed the new files into place (the message says so).
    void Commit();

private:
    // Copies the tree under from into to: files keep their modes and times, links stay links,
    // and temporaries that killed writers left and lock files are not carried over. False on
    // any failure.
    static bool CopyTree(const std::filesystem::path& from, const std::filesystem::path& to);
    [[noreturn]] void Fail(const std::string& reason = std::string()) const;
    // Removes the work folders, and the target when it was made for the run and is still
    // empty; the turns are let go after it.
    void Abandon();
    // Refuses a target that holds a link to a folder; notes whether a file system is mounted
    // on it or on a folder or file inside it.
    void Inspect();
    // The target's own lock file stays the same file through the swap, so that a run that
    // comes for the target's turn after the swap, while this one still holds it, waits for it:
    // the folder (the work folder or a trial) takes another name of it.
    void KeepLockFile(const std::filesystem::path& folder) const;
    void TakeMode(const std::filesystem::path& folder) const;
    // Exchanges the work folder and the target; false when their file system cannot.
    bool Exchange() const;

    std::filesystem::path target_;
    std::string failure_;
    ExportLock::Turns turns_;
    std::unique_ptr<platform::shell::SiblingTemporary> work_;
    std::unique_ptr<platform::shell::SiblingTemporary> trial_;
    bool mounts_ = false;
    bool committed_ = false;
};
