// The application's desktop shortcuts: desktop entries in the user's desktop folder that open
// a catalogue with this program.
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <system_error>

#include "platform/registry/Hive.h"
#include "platform/registry/IniFile.h"
#include "platform/shell/DesktopShortcuts.h"
#include "platform/shell/UserFolders.h"
#include "support/streams/Log.h"
#include "ui/app/KvApp.h"

namespace fs = std::filesystem;

namespace {

// The icon the program installs under its own name.
constexpr const char* kProgramIcon = "varolis";

// The shortcuts of the user's desktop folder; nothing when there is none.
std::optional<platform::shell::DesktopShortcuts> Desktop() {
    const fs::path folder = platform::shell::DesktopFolder();
    std::error_code error;
    if (!fs::is_directory(folder, error)) return std::nullopt;
    return platform::shell::DesktopShortcuts(folder);
}

}  // namespace

bool KvApp::UpdateDesktopShortcut(const std::string& name, const std::string& programPath,
                                  const std::vector<std::string>& arguments,
                                  const std::string& description, const std::string& iconPath) {
    std::optional<platform::shell::DesktopShortcuts> desktop = Desktop();
    if (!desktop) {
        v5r::Log("KvApp: no desktop folder " + platform::shell::DesktopFolder().string());
        return false;
    }
    std::vector<std::string> command = {programPath};
    command.insert(command.end(), arguments.begin(), arguments.end());
    try {
        desktop->Update(name, command, description, iconPath);
        return true;
    } catch (const std::system_error& error) {
        v5r::Log(std::string("KvApp: the desktop shortcut was not written: ") + error.what());
        return false;
    }
}

bool KvApp::CreateDesktopShortcut(const std::string& name, const std::string& catalogue,
                                  const std::string& iconFile) {
    std::error_code error;
    const bool ownIcon = !iconFile.empty() && fs::is_regular_file(iconFile, error);
    return UpdateDesktopShortcut(name, platform::registry::ModulePath().string(), {"-d", catalogue},
                                 "Shortcut to open " + name, ownIcon ? iconFile : kProgramIcon);
}

bool KvApp::RemoveDesktopShortcuts() {
    std::optional<platform::shell::DesktopShortcuts> desktop = Desktop();
    if (!desktop) return false;
    desktop->RemoveFor(platform::registry::ModulePath().string());
    return true;
}

int KvApp::UnregisterServer() {
    platform::registry::Hive machine(platform::registry::Hive::FileOf("HKEY_LOCAL_MACHINE"));
    if (machine.Get(kUpgradeRecordKey, "Upgrade") == "1") return 0;
    RemoveDesktopShortcuts();
    kvwin::Preferences_for_windows preferences;
    preferences.ReadIniSettings();
    platform::registry::Hive user(platform::registry::Hive::FileOf("HKEY_CURRENT_USER"));
    try {
        user.RemoveKey("Software\\" + RegistryKeyOf(preferences));
        machine.RemoveKey(kUpgradeRecordKey);
    } catch (const std::exception& error) {
        // A file that cannot be written, or a settings folder that is a link or another
        // user's. The toolkit has not started: the uninstaller reads standard error.
        std::cerr << "The program's settings in " << platform::registry::Hive::Folder().string()
                  << " could not be removed:\n"
                  << error.what() << '\n';
        v5r::Log(std::string("KvApp: the settings were not removed: ") + error.what());
        return 1;
    }
    return 0;
}
