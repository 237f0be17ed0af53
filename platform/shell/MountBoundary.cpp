#include "platform/shell/MountBoundary.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace platform::shell {

namespace fs = std::filesystem;

namespace {

struct MountPlace {
    dev_t device = 0;
    bool folder = false;
    bool mountRoot = false;
};

// What statx says of the file at (at, name), no link followed; false when it cannot tell.
bool LookWithoutLinks(int at, const char* name, int flags, MountPlace& place) {
    struct statx info {};
    if (::statx(at, name, flags | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE, &info) != 0)
        return false;
    place.device = makedev(info.stx_dev_major, info.stx_dev_minor);
    place.folder = S_ISDIR(info.stx_mode);
    place.mountRoot = (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
                      (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    return true;
}

bool RemoveEntryAt(int parent, const char* name, dev_t device);

// The names in the open folder, without "." and "..".
bool FolderNames(int folder, std::vector<std::string>& names) {
    const int listed = ::dup(folder);
    if (listed < 0) return false;
    DIR* list = ::fdopendir(listed);
    if (!list) {
        ::close(listed);
        return false;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(list)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    const bool read = errno == 0;
    ::closedir(list);
    return read;
}

bool RemoveFolderAt(int parent, const char* name, int folder, dev_t device) {
    MountPlace place;
    // Looked at through the open folder, so a mount made over the name meanwhile is seen.
    if (!LookWithoutLinks(folder, "", AT_EMPTY_PATH, place) || place.mountRoot || place.device != device)
        return false;
    std::vector<std::string> names;
    bool whole = FolderNames(folder, names);
    for (const std::string& child : names) whole = RemoveEntryAt(folder, child.c_str(), device) && whole;
    return whole && ::unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

bool RemoveEntryAt(int parent, const char* name, dev_t device) {
    const int folder = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        if (errno == ENOENT) return true;
        // A file or a link (O_NOFOLLOW refuses a link): the name goes, never what a link names.
        if (errno != ENOTDIR && errno != ELOOP) return false;
        return ::unlinkat(parent, name, 0) == 0 || errno == ENOENT;
    }
    const bool removed = RemoveFolderAt(parent, name, folder, device);
    ::close(folder);
    return removed;
}

fs::path ParentFolderOf(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

}  // namespace

bool MountBoundary::IsMountPoint(const fs::path& path) {
    MountPlace place;
    MountPlace parent;
    if (!LookWithoutLinks(AT_FDCWD, path.c_str(), 0, place)) return false;
    if (place.mountRoot) return true;
    if (!place.folder) return false;
    // Kernels without the mount-root attribute still show another file system's device.
    return LookWithoutLinks(AT_FDCWD, (path / "..").c_str(), 0, parent) && parent.device != place.device;
}

bool MountBoundary::RemoveTree(const fs::path& path) {
    const fs::path name = path.filename();
    if (name.empty() || name == "." || name == "..") return false;
    const int parent = ::open(ParentFolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return errno == ENOENT;
    MountPlace place;
    const bool removed =
        LookWithoutLinks(parent, "", AT_EMPTY_PATH, place) && RemoveEntryAt(parent, name.c_str(), place.device);
    ::close(parent);
    return removed;
}

}  // namespace platform::shell
