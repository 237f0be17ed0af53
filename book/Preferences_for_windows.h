#pragma once
// The preferences of this platform. The start-up settings come from the read-only INI file
// beside the program (group "Settings": "Path", "CKey", "ClientType"). The profile is the
// user's registry hive (platform/registry), one section per group under the application's
// name; a key the user never wrote is looked up in the INI file beside the program, so an
// installation can set its own defaults there, and then takes the built-in default.

#include <filesystem>
#include <optional>
#include <string>

#include "book/Preferences.h"
#include "platform/registry/Hive.h"
#include "platform/registry/IniFile.h"

namespace kvwin {

class Preferences_for_windows : public Kv::Preferences {
public:
    // The running program's INI file and the user's hive "HKEY_CURRENT_USER".
    Preferences_for_windows();
    // A program path of the caller's choice (its INI file lies beside it) and a hive file.
    Preferences_for_windows(const std::filesystem::path& modulePath,
                            const std::filesystem::path& hiveFile);

    void LoadTearPageSettings(const std::string& dataFolder) override;
    void SaveTearPageSettings(const std::string& dataFolder) override;
    void ReadIniSettings() override;
    void Load(const std::string& dataFolder) override;
    void Save(const std::string& dataFolder) override;
    void ClearFirstRun() override;
    std::string GetProfileString(const std::string& group, const std::string& key) override;
    void WriteProfileString(const std::string& group, const std::string& key,
                            const std::string& value) override;

    const std::string& GetIniPath() const { return iniPath_; }
    const std::string& GetModuleFileName() const { return moduleFileName_; }
    const std::string& GetApplicationName() const { return applicationName_; }

private:
    std::optional<std::string> Lookup(const std::string& group, const std::string& key);
    std::int32_t GetProfileInt(const std::string& group, const std::string& key,
                               std::int32_t fallback);
    void WriteProfileInt(const std::string& group, const std::string& key, std::int32_t value);

    std::string iniPath_;
    std::string moduleFileName_;
    std::string applicationName_;
    platform::registry::IniFile ini_;
    platform::registry::Hive hive_;
    bool iniRead_ = false;
};

}  // namespace kvwin
