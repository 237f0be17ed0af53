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
// Gives the new file `work` the permission bits of the file it replaces, or, when there is none
// yet, those a newly created file gets under the process's umask (temporary files start private).
// False when the mode cannot be set.
bool TakeReplacedMode(const std::string& work, const std::string& target);
// Syncs `work`, renames it over `target` and syncs the folder; false (work left in place) when
// the sync or the rename fails.
bool SyncAndRename(const std::string& work, const std::string& target);

}  // namespace v5r
