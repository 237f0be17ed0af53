#pragma once
// The folders a save makes for its file: the missing folders of a path are made, and unless
// the save keeps them, those it made go again while they are still empty, so a save that fails
// (a full disk) leaves no empty folder behind.

#include <filesystem>
#include <vector>

namespace Kv {

class NewFolders {
public:
    // Makes the folder and its missing parents; a folder that cannot be made is left to the
    // save, whose file then fails.
    explicit NewFolders(const std::filesystem::path& folder);
    ~NewFolders();
    NewFolders(const NewFolders&) = delete;
    NewFolders& operator=(const NewFolders&) = delete;

    // The save succeeded: the folders stay.
    void Keep() { made_.clear(); }

private:
    // Made by this object, the innermost last.
    std::vector<std::filesystem::path> made_;
};

}  // namespace Kv
