#pragma once
// Where a folder's own file system ends: the folders that another file system (or a bind
// mount of the same one) is mounted on, and a removal that stops at them. A web site's share
// mounted inside an export folder is the reason: removing the folder must not empty the share.

#include <filesystem>

namespace platform::shell {

class MountBoundary {
public:
    // True when a file system is mounted on the folder at path, or a file is bind-mounted on
    // the file at path; a link is never followed, so a link is no mount point.
    static bool IsMountPoint(const std::filesystem::path& path);
    // Removes the file, link or folder at path with everything under it that lies on the file
    // system of path's parent folder: links are removed, never followed, and a folder with a
    // file system mounted on it stays with all it holds. True when nothing is left (also when
    // there was nothing).
    static bool RemoveTree(const std::filesystem::path& path);
};

}  // namespace platform::shell
