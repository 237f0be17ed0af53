#pragma once
// A finished folder put in the place of an old one file by file, for an old folder that cannot
// be swapped whole: a file system is mounted on it or inside it, or its file system cannot
// exchange two folders. Every new or changed file is first written whole beside the one it
// replaces, in a work folder of the same folder (so on the same file system); only when all of
// them are written do they take the old ones' places, one rename each (a file mounted from a
// share has its bytes written over in place). Then what the new
// folder no longer holds goes, never across a mount point or through a link. A failure before
// the renames leaves the old folder's files as they were.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::shell {
class SiblingTemporary;
}

class FileByFileReplacement {
public:
    // Replaces what lies under target by what lies under from; from stays as it is.
    FileByFileReplacement(const std::filesystem::path& from, const std::filesystem::path& target);
    // Removes whatever a run that did not finish wrote: its work folders and the folders it made.
    ~FileByFileReplacement();
    FileByFileReplacement(const FileByFileReplacement&) = delete;
    FileByFileReplacement& operator=(const FileByFileReplacement&) = delete;

    // Empty when the target holds the new files, else what stopped it.
    std::string Run();

private:
    // Writes every new or changed file beside its place; empty, or what could not be written.
    std::string Stage();
    std::string StageFile(const std::filesystem::directory_entry& entry,
                          const std::filesystem::path& place);
    // The work folder in the folder that holds place, made on first use.
    const std::filesystem::path& WorkFolderFor(const std::filesystem::path& place);
    std::string PutInPlace();
    // A file mounted from a share cannot be renamed over: its bytes are written over the
    // share's file in place (the share keeps its file's mode), and the staged file goes.
    static bool WriteInPlace(const std::filesystem::path& staged, const std::filesystem::path& place);
    // Removes what the target holds and from does not, leaving other writers' temporaries and
    // what lies on another file system.
    void RemoveWhatWent();
    void RemoveWorkFolders();

    std::filesystem::path from_;
    std::filesystem::path target_;
    std::map<std::filesystem::path, std::unique_ptr<platform::shell::SiblingTemporary>> work_;
    // Each written file and the place it takes.
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> staged_;
    std::vector<std::filesystem::path> madeFolders_;
    bool done_ = false;
};
