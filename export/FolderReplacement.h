#pragma once
// A folder built beside the one it replaces and swapped in only when it is complete: the writer
// fills Work(), and Commit() puts it in the target's place in one step. Dropped without a
// commit, the work folder goes with what it holds and the target stays as it was. The work
// folder takes the target's mode, or a new folder's under the umask.

#include <filesystem>
#include <memory>
#include <string>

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

    // Makes the target's parent folders when they are missing. Throws V5R_EXCEPTION with
    // `failure` followed by the target's path when the work folder cannot be made.
    FolderReplacement(const std::filesystem::path& target, Start start, std::string failure);
    ~FolderReplacement();
    FolderReplacement(const FolderReplacement&) = delete;
    FolderReplacement& operator=(const FolderReplacement&) = delete;

    const std::filesystem::path& Work() const;
    // Swaps the work folder in and removes the old one. Throws V5R_EXCEPTION (the target
    // as it was) when the swap fails.
    void Commit();

private:
    // Copies the tree under from into to: files keep their modes and times, links stay links,
    // and temporaries that killed writers left are not carried over. False on any failure.
    static bool CopyTree(const std::filesystem::path& from, const std::filesystem::path& to);
    [[noreturn]] void Fail() const;
    void TakeMode() const;

    std::filesystem::path target_;
    std::string failure_;
    std::unique_ptr<platform::shell::SiblingTemporary> work_;
    bool committed_ = false;
};
