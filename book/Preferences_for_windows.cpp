/*
 * Reads the settings from two places: a registry hive file, which belongs to the user, and the ini
 * file of the program. Lookup asks the hive first and the ini second, while writes go to the hive
 * only, so an ini value serves as a default until the user's own value hides it. Start-up settings
 * bypass this and come from the ini alone. The ini must be read before a lookup can fall back on
 * it, which Load sees to.
 */
#include "book/Preferences_for_windows.h"

#include <filesystem>

#include "support/core/NumberText.h"
#include "support/core/Paths.h"

namespace kvwin {

namespace fs = std::filesystem;

namespace {

// Group for values shared by all data folders; those of one installation go under its digest.
constexpr const char* kDefaults = "DEFAULTS";
// Looked up in the ini directly, so a hive value cannot override these.
constexpr const char* kSettings = "Settings";

// A URL is used as written. A local path takes forward slashes; a relative one is taken from
// the program's folder, as a desktop launcher starts the program from anywhere, and an empty
// one gives the current folder.
std::string CataloguePath(const std::string& value, const fs::path& programFolder) {
    // Decided before the slashes are changed, so a URL keeps its text.
    if (v5r::IsUrl(value)) return value + "/_bksinst.kva";
    std::string local = value;
    // Must come before the path is built, since a backslash separates folders only on Windows.
    // With the program in /opt/kv, "data\books" becomes /opt/kv/data/books/_bksinst.kva.
    for (char& c : local) {
        if (c == '\\') c = '/';
    }
    // Empty is tested first, because an empty path is not absolute and would otherwise give the
    // program's folder.
    const fs::path full = local.empty()                  ? fs::current_path()
                          : fs::path(local).is_absolute() ? fs::path(local)
                                                          : programFolder / local;
    // Works on the text alone, without the disk: "../x" from /opt/kv becomes /opt/x.
    std::string text = full.lexically_normal().string();
    // Normalizing keeps a final slash, so one is added only where it is missing.
    if (!text.ends_with('/')) text += '/';
    return text + "_bksinst.kva";
}

// The fault of a settings file found as `read`; nothing for a usable or missing one.
std::optional<v5r::FileFault> FaultOf(const fs::path& file, platform::shell::FileRead read) {
    // A missing file is the normal state before anything is stored, so it is no fault; one that is
    // too large is reported as damaged.
    switch (read) {
        case platform::shell::FileRead::kUnreadable:
            return v5r::FileFault(file.string(), v5r::FileFault::Kind::kUnreadable);
        case platform::shell::FileRead::kTooLarge:
            return v5r::FileFault(file.string(), v5r::FileFault::Kind::kDamaged);
        case platform::shell::FileRead::kRead:
        case platform::shell::FileRead::kMissing:
            break;
    }
    return std::nullopt;
}

}  // namespace

// Passes the running module and the current user's hive file to the other constructor, which takes
// any pair of paths.
Preferences_for_windows::Preferences_for_windows()
    : Preferences_for_windows(platform::registry::ModulePath(),
                              platform::registry::Hive::FileOf("HKEY_CURRENT_USER")) {}

Preferences_for_windows::Preferences_for_windows(const fs::path& modulePath,
                                                 const fs::path& hiveFile)
    : moduleFileName_(modulePath.string()), hive_(hiveFile) {
    // The name without folder and extension, so "Viewer.exe" gives "Viewer". It is part of each
    // hive section, so a renamed program no longer finds the values stored under its old name.
    applicationName_ = modulePath.stem().string();
    // An empty name would leave the section starting with a backslash.
    if (applicationName_.empty()) applicationName_ = "Varolis";
}

void Preferences_for_windows::ReadIniSettings() {
    // The path is kept as well, since SettingsFault names the file by it.
    iniPath_ = platform::registry::ModuleIniPath(moduleFileName_).string();
    ini_ = platform::registry::IniFile(iniPath_);
    // Tells Load not to read the file again and SettingsFault that there is a result to look at.
    iniRead_ = true;
    archivePath_ = CataloguePath(ini_.Get(kSettings, "Path").value_or(""),
                                 fs::path(moduleFileName_).parent_path());
    componentKey_ = ini_.Get(kSettings, "CKey").value_or("");
    const std::int32_t type = v5r::ParseLeadingInt(ini_.Get(kSettings, "ClientType").value_or("0"));
    // Only 1 to 3 are accepted: "2" stays 2, while "5" and a missing key give 0.
    clientType_ = type >= 1 && type <= 3 ? type : 0;
}

std::optional<v5r::FileFault> Preferences_for_windows::SettingsFault() const {
    // One fault is reported at a time, the hive's before the ini's.
    if (auto fault = FaultOf(hive_.File(), hive_.Refused())) return fault;
    // Before the ini has been read, its state says nothing about the file.
    if (!iniRead_) return std::nullopt;
    return FaultOf(iniPath_, ini_.Found());
}

std::string Preferences_for_windows::Section(const std::string& group) const {
    // For application "Viewer" and group "DEFAULTS" this gives "Viewer\DEFAULTS"; a registry key
    // "Key" makes it "Software\Key\Viewer\DEFAULTS".
    const std::string section = applicationName_ + "\\" + group;
    return registryKey_.empty() ? section : "Software\\" + registryKey_ + "\\" + section;
}

std::optional<std::string> Preferences_for_windows::Lookup(const std::string& group,
                                                           const std::string& key) {
    // The test is whether a value is present, not whether it has text, so an empty string in the
    // hive still hides the ini value.
    if (auto value = hive_.Get(Section(group), key)) return value;
    // The ini uses the bare group name, without the prefix that Section adds.
    return ini_.Get(group, key);
}

std::string Preferences_for_windows::GetProfileString(const std::string& group,
                                                      const std::string& key) {
    // A missing key and an empty value look the same to the caller.
    return Lookup(group, key).value_or("");
}

std::int32_t Preferences_for_windows::GetProfileInt(const std::string& group,
                                                    const std::string& key, std::int32_t fallback) {
    const std::optional<std::string> value = Lookup(group, key);
    // The fallback serves only when neither source has the key; a value that is present is parsed,
    // whatever its text.
    return value ? v5r::ParseLeadingInt(*value) : fallback;
}

void Preferences_for_windows::WriteProfileString(const std::string& group, const std::string& key,
                                                 const std::string& value) {
    // The ini is left as it is, and the new value hides the one there from now on.
    hive_.Set(Section(group), key, value);
}

void Preferences_for_windows::WriteProfileInt(const std::string& group, const std::string& key,
                                              std::int32_t value) {
    WriteProfileString(group, key, v5r::IntToString(value));
}

void Preferences_for_windows::Load(const std::string& dataFolder) {
    // Without this the lookups below would miss the defaults in the ini.
    if (!iniRead_) ReadIniSettings();
    magnifierFontSize_ = GetProfileInt(kDefaults, "KVVIEW_FONT_SIZE", 18);
    // Flags are stored as numbers, and anything but 0 means on.
    magnifierState_ = GetProfileInt(kDefaults, "KVVIEW_STATE", 0) != 0;
    saveWindowOnExit_ = GetProfileInt(kDefaults, "SAVE_WINDOW_ON_EXIT", 0) != 0;
    const std::int32_t zoom = GetProfileInt(kDefaults, "ZOOM_LEVEL", 2);
    // 0, 1 and 3 pass; everything else, negative numbers included, becomes 2.
    zoomLevel_ = zoom == 0 || zoom == 1 || zoom == 3 ? zoom : 2;
    zoomScale_ = GetProfileString(kDefaults, "ZOOM_SCALE");
    firstRun_ = GetProfileInt(kDefaults, "FIRST_RUN", 1) != 0;

    // From here on the values belong to this data folder; those above are shared.
    const std::string group = InstallationGroup(dataFolder);
    backup_ = GetProfileString(group, "BACKUP");
    forward_ = GetProfileString(group, "FORWARD");
    upgrade_ = GetProfileInt(group, "UPGRADE", 1) != 0;
    bookCode_ = GetProfileString(group, "BOOK_CODE");
    bookYear_ = GetProfileInt(group, "BOOK_YEAR", 0);
    section_ = GetProfileString(group, "SECTION");
    sectionListIndex_ = GetProfileInt(group, "SECTION_COMBO_INDEX", 0);
    LoadTearPageSettings(dataFolder);
}

void Preferences_for_windows::Save(const std::string& dataFolder) {
    // Load does not read this back; the client type comes from the ini each time.
    WriteProfileInt("CLIENT", "TYPE", clientType_);
    WriteProfileInt(kDefaults, "KVVIEW_FONT_SIZE", magnifierFontSize_);
    WriteProfileInt(kDefaults, "KVVIEW_STATE", magnifierState_ ? 1 : 0);
    WriteProfileInt(kDefaults, "SAVE_WINDOW_ON_EXIT", saveWindowOnExit_ ? 1 : 0);
    WriteProfileInt(kDefaults, "ZOOM_LEVEL", zoomLevel_);

    // Must be derived just as in Load, or the values would not be found again.
    const std::string group = InstallationGroup(dataFolder);
    WriteProfileString(group, "BACKUP", backup_);
    WriteProfileString(group, "FORWARD", forward_);
    WriteProfileInt(group, "UPGRADE", upgrade_ ? 1 : 0);
    WriteProfileString(group, "BOOK_CODE", bookCode_);
    WriteProfileInt(group, "BOOK_YEAR", bookYear_);
    WriteProfileString(group, "SECTION", section_);
    WriteProfileInt(group, "SECTION_COMBO_INDEX", sectionListIndex_);
}

void Preferences_for_windows::LoadTearPageSettings(const std::string& dataFolder) {
    const std::string group = InstallationGroup(dataFolder);
    tpExportType_ = GetProfileString(group, "TP_EXPORT_TYPE");
    // Both start equal; only tpExportType_ is written back, so a change to the current type lasts
    // until the next load.
    tpCurrentExportType_ = tpExportType_;
    tpExportTo_ = GetProfileInt(group, "TP_EXPORT_TO", 0);
    tpFileFormat_ = GetProfileInt(group, "TP_FILE_FORMAT", 0);
    tpPresentation_ = GetProfileString(group, "TP_PRESENTATION");
    tpBrochure_ = GetProfileString(group, "TP_BROCHURE");
    // An installation without a stored location starts at 3, the field's initial value.
    tpLocation_ = GetProfileInt(group, "TP_LOCATION", 3);
    tpPosition_ = GetProfileString(group, "TP_POSITION");
    tpExportPath_ = GetProfileString(group, "TP_EXPORT_PATH");
    tpAddCover_ = GetProfileInt(group, "TP_ADD_COVER", 0);
}

void Preferences_for_windows::SaveTearPageSettings(const std::string& dataFolder) {
    const std::string group = InstallationGroup(dataFolder);
    // The keys here must match those in LoadTearPageSettings one for one.
    WriteProfileString(group, "TP_EXPORT_TYPE", tpExportType_);
    WriteProfileInt(group, "TP_EXPORT_TO", tpExportTo_);
    WriteProfileInt(group, "TP_FILE_FORMAT", tpFileFormat_);
    WriteProfileString(group, "TP_PRESENTATION", tpPresentation_);
    WriteProfileString(group, "TP_BROCHURE", tpBrochure_);
    WriteProfileInt(group, "TP_LOCATION", tpLocation_);
    WriteProfileString(group, "TP_POSITION", tpPosition_);
    WriteProfileString(group, "TP_EXPORT_PATH", tpExportPath_);
    WriteProfileInt(group, "TP_ADD_COVER", tpAddCover_);
}

void Preferences_for_windows::ClearFirstRun() {
    // Only the stored flag changes; firstRun_ stays as loaded, and the next Load finds the 0.
    WriteProfileInt(kDefaults, "FIRST_RUN", 0);
    // The zoom scale is stored along with the flag, from the value in memory, so it must be set
    // before this call.
    WriteProfileString(kDefaults, "ZOOM_SCALE", zoomScale_);
}

}  // namespace kvwin
