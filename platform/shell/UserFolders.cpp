/*
 * Works out the user's folders from environment variables, with defaults under the home folder.
 * The documents and desktop lookups also consult user-dirs.dirs in the configuration folder before
 * they fall back. No result is cached, so each call follows the environment and the file as they
 * are then. Only the data folder is created here; the others are returned as paths that may not
 * exist.
 */
#include "platform/shell/UserFolders.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "platform/shell/TempFiles.h"

namespace platform::shell {

namespace fs = std::filesystem;

namespace {

fs::path AbsoluteFromEnvironment(const char* name, const fs::path& fallback) {
    const char* value = std::getenv(name);
    // A relative value counts as unset.
    if (value && fs::path(value).is_absolute()) return value;
    return fallback;
}

fs::path ConfigFolder() {
    return AbsoluteFromEnvironment("XDG_CONFIG_HOME", UserHomeFolder() / ".config");
}

// The folder a line NAME="$HOME/sub" or NAME="/absolute" of user-dirs.dirs gives; none for
// another name or value.
std::optional<fs::path> UserDirsValue(const std::string& line, const std::string& name) {
    const std::string head = name + "=\"";
    // The name must start the line, so an indented or commented-out entry does not match.
    if (line.rfind(head, 0) != 0) return std::nullopt;
    const std::size_t close = line.find('"', head.size());
    if (close == std::string::npos) return std::nullopt;
    const std::string value = line.substr(head.size(), close - head.size());
    const std::string home = "$HOME";
    if (value.rfind(home, 0) == 0) {
        const std::string rest = value.substr(home.size());
        // "$HOME/Docs" leaves "/Docs" and passes, while "$HOMEwork" leaves "work" and is refused.
        if (!rest.empty() && rest.front() != '/') return std::nullopt;
        // The leading slash has to go, since joining an absolute path would replace the home
        // folder instead of extending it.
        return UserHomeFolder() / fs::path(rest).relative_path();
    }
    if (!fs::path(value).is_absolute()) return std::nullopt;
    return fs::path(value);
}

// The user directory of the name: the environment, the user-dirs.dirs file, else the
// fallback.
fs::path UserDirectory(const char* name, const fs::path& fallback) {
    const char* value = std::getenv(name);
    if (value && fs::path(value).is_absolute()) return value;
    std::ifstream dirs(ConfigFolder() / "user-dirs.dirs");
    std::optional<fs::path> found;
    for (std::string line; std::getline(dirs, line);) {
        // The last valid entry wins; a file that cannot be opened yields no lines and so the
        // fallback.
        if (auto entry = UserDirsValue(line, name)) found = std::move(entry);
    }
    return found ? *found : fallback;
}

}  // namespace

fs::path UserHomeFolder() {
    const char* home = std::getenv("HOME");
    return home && *home ? fs::path(home) : fs::temp_directory_path();
}

fs::path DocumentsFolder() {
    return UserDirectory("XDG_DOCUMENTS_DIR", UserHomeFolder() / "Documents");
}

fs::path DesktopFolder() { return UserDirectory("XDG_DESKTOP_DIR", UserHomeFolder() / "Desktop"); }

fs::path ExportFolder() {
    const fs::path desktop = DesktopFolder();
    std::error_code error;
    // With the error argument a missing desktop gives false instead of an exception, and the home
    // folder is used.
    return fs::is_directory(desktop, error) ? desktop : UserHomeFolder();
}

fs::path UserDataFolder(std::string_view name) {
    const fs::path folder =
        AbsoluteFromEnvironment("XDG_DATA_HOME", UserHomeFolder() / ".local" / "share") /
        fs::path(name);
    MakePrivateFolder(folder);
    return folder;
}

}  // namespace platform::shell
