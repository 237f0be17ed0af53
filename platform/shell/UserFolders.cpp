#include "platform/shell/UserFolders.h"

#include <cstdlib>

#include "platform/shell/TempFiles.h"

namespace platform::shell {

namespace fs = std::filesystem;

namespace {

fs::path Home() {
    const char* home = std::getenv("HOME");
    return home && *home ? fs::path(home) : fs::temp_directory_path();
}

fs::path AbsoluteFromEnvironment(const char* name, const fs::path& fallback) {
    const char* value = std::getenv(name);
    if (value && fs::path(value).is_absolute()) return value;
    return fallback;
}

}  // namespace

fs::path DocumentsFolder() {
    return AbsoluteFromEnvironment("XDG_DOCUMENTS_DIR", Home() / "Documents");
}

fs::path DesktopFolder() { return AbsoluteFromEnvironment("XDG_DESKTOP_DIR", Home() / "Desktop"); }

fs::path UserDataFolder(std::string_view name) {
    const fs::path folder =
        AbsoluteFromEnvironment("XDG_DATA_HOME", Home() / ".local" / "share") / fs::path(name);
    MakePrivateFolder(folder);
    return folder;
}

}  // namespace platform::shell
