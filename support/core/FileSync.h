#pragma once
// Flushing files and folders to the disk, for writers that replace a file by renaming a new one
// over it: the new file is synced before the rename, its folder after it.

#include <string>

namespace v5r {

// Syncs the file at `path`; false when it cannot be opened or synced.
bool SyncFile(const std::string& path);
// Syncs the folder that holds `path` (the current folder for a bare name), so a rename into it
// is on the disk; false when it cannot be opened or synced.
bool SyncFolderOf(const std::string& path);

}  // namespace v5r
