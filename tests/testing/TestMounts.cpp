/*
 * Mounts file systems through mount(2) and finds them again by reading the kernel's own list, so
 * no record of what was mounted is kept. The scope is the one thing stored, and the mount points
 * under it are what the destructor detaches. Failed mounts come back as text with the errno
 * message; an empty string means success.
 */
#include "tests/testing/TestMounts.h"

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace varolis::testing {

namespace fs = std::filesystem;

namespace {

// A mount point as /proc/self/mountinfo writes it: blanks, tabs, new lines and backslashes
// as three octal digits after a backslash.
std::string Unescaped(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Three digits must follow: \040 is octal 40, which is 32, a blank.
        if (field[i] == '\\' && i + 3 < field.size()) {
            out += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

std::string Error(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

// The kernel lists resolved paths, so links in the scope are resolved too, or the prefix test
// would miss its mounts.
TestMounts::TestMounts(fs::path scope) : scope_(fs::weakly_canonical(scope)) {}

TestMounts::~TestMounts() {
    // Deepest first, and again while any is left: mounts may stand on mounts.
    for (std::vector<fs::path> points = MountPoints(); !points.empty();) {
        std::sort(points.begin(), points.end(), [](const fs::path& a, const fs::path& b) {
            return a.native().size() > b.native().size();
        });
        bool detached = false;
        // umount2 stands before the || so that it runs for every point, even after one has
        // succeeded.
        for (const fs::path& point : points) detached = ::umount2(point.c_str(), MNT_DETACH) == 0 || detached;
        // A pass that detaches nothing ends the loop, which would otherwise never stop on a
        // stubborn mount.
        if (!detached) break;
        points = MountPoints();
    }
}

std::string TestMounts::Unavailable() {
    if (::geteuid() != 0) return "mounting a file system for the test needs root";
    return {};
}

std::string TestMounts::Tmpfs(const fs::path& folder, std::size_t bytes) const {
    fs::create_directories(folder);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=755";
    if (::mount("varolis-test", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
        return Error("mount -t tmpfs " + folder.string());
    return {};
}

std::string TestMounts::Bind(const fs::path& from, const fs::path& folder) const {
    fs::create_directories(folder);
    if (::mount(from.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return Error("mount --bind " + from.string() + " " + folder.string());
    return {};
}

std::vector<fs::path> TestMounts::MountPoints() const {
    std::vector<fs::path> points;
    std::ifstream info("/proc/self/mountinfo");
    for (std::string line; std::getline(info, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        fields >> id >> parent >> device >> root >> point;
        const fs::path path = Unescaped(point);
        // The added slash keeps /tmp/ab out of the scope /tmp/a, and leaves out the scope folder
        // itself.
        const std::string scope = scope_.string() + "/";
        if (path.string().rfind(scope, 0) == 0) points.push_back(path);
    }
    std::sort(points.begin(), points.end());
    return points;
}

}  // namespace varolis::testing
