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
#include "support/core/FileFault.h"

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

    // The command-line request group "ARGS", handed from the command line to the document.
    void SetArgsPath(const std::string& value) { WriteProfileString(kArgs, "PATH", value); }
    void SetArgsBook(const std::string& value) { WriteProfileString(kArgs, "BOOK", value); }
    void SetArgsSection(const std::string& value) { WriteProfileString(kArgs, "SECTION", value); }
    void SetArgsHeading(const std::string& value) { WriteProfileString(kArgs, "HEADING", value); }
    std::string GetArgsPath() { return GetProfileString(kArgs, "PATH"); }
    std::string GetArgsBook() { return GetProfileString(kArgs, "BOOK"); }
    std::string GetArgsSection() { return GetProfileString(kArgs, "SECTION"); }
    std::string GetArgsHeading() { return GetProfileString(kArgs, "HEADING"); }

    // The profile's registry key ("Morvant Software\..."): the groups then live in the
    // sections "Software\<key>\<application name>\<group>". Empty (the default): the
    // sections are "<application name>\<group>".
    void SetRegistryKey(const std::string& key) { registryKey_ = key; }
    const std::string& GetRegistryKey() const { return registryKey_; }

    // The settings file found to be no settings file (a pipe, a device, one past the ceiling):
    // its fault, for the user to be told; it was read as empty. Nothing when both were usable.
    std::optional<v5r::FileFault> SettingsFault() const;

    const std::string& GetIniPath() const { return iniPath_; }
    const std::string& GetModuleFileName() const { return moduleFileName_; }
    const std::string& GetApplicationName() const { return applicationName_; }

private:
    static constexpr const char* kArgs = "ARGS";

    std::string Section(const std::string& group) const;
    std::optional<std::string> Lookup(const std::string& group, const std::string& key);
    std::int32_t GetProfileInt(const std::string& group, const std::string& key,
                               std::int32_t fallback);
    void WriteProfileInt(const std::string& group, const std::string& key, std::int32_t value);

    std::string iniPath_;
    std::string moduleFileName_;
    std::string applicationName_;
    std::string registryKey_;
    platform::registry::IniFile ini_;
    platform::registry::Hive hive_;
    bool iniRead_ = false;
};

}  // namespace kvwin
