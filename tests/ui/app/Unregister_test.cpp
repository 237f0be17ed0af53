// The program started with "-unregister" after a run on the sample catalogue: its desktop
// shortcuts and its settings go, other programs' entries and settings stay, with a display or
// without; while an upgrade is in progress nothing is touched. In a fresh home it makes no
// file; a settings folder that is a link or another user's is left as it is, and the run ends
// with a message and a failing status, never an abort.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/registry/Hive.h"
#include "platform/shell/DesktopShortcuts.h"
#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"
#include "ui/app/KvApp.h"

namespace {

namespace fs = std::filesystem;
using platform::registry::Hive;
using platform::shell::DesktopShortcuts;
using varolis::testing::ScratchDir;

constexpr const char* kProgramSettings = "[Software\\Morvant Software\\";

class Unregister : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(desktop_);
        setenv("XDG_DESKTOP_DIR", desktop_.c_str(), 1);
        fs::remove(Hive::FileOf("HKEY_CURRENT_USER"));
        fs::remove(Hive::FileOf("HKEY_LOCAL_MACHINE"));
        // A run on the sample writes the program's settings.
        ASSERT_EQ(Run({"-d", VAROLIS_SAMPLE_DIR, "-b", "WHP", "-s", "Residential",
                       "--first-paint-quit"}),
                  0);
        ASSERT_NE(UserSettings().find(kProgramSettings), std::string::npos) << UserSettings();
        // The sample catalogue asks for a shortcut of its own; the desktop starts afresh.
        fs::remove_all(desktop_);
        fs::create_directory(desktop_);
        user_.Set("Software\\Other Vendor\\Editor\\Settings", "Font", "Mono");
        Shortcut("Harbour City", {program_, "-d", "/srv/books/_bksinst.kva"});
        Shortcut("Lakeside", {program_, "-d", "/srv/lake/_bksinst.kva"});
        Shortcut("Editor", {"/usr/bin/ed"});
    }
    void TearDown() override { unsetenv("XDG_DESKTOP_DIR"); }

    int Run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), VAROLIS_PROGRAM);
        const int status = varolis::testing::RunProgram(arguments, dir_ / "program.log");
        EXPECT_EQ(status, 0) << ScratchDir::Read(dir_ / "program.log");
        return status;
    }
    void Shortcut(const std::string& name, const std::vector<std::string>& command) {
        dir_.Write("Desktop/" + name + ".desktop",
                   DesktopShortcuts::EntryText({{}, name, "", "", command}));
    }
    std::vector<std::string> Desktop() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(desktop_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string UserSettings() {
        return ScratchDir::Read(Hive::FileOf("HKEY_CURRENT_USER"));
    }

    ScratchDir dir_;
    fs::path desktop_ = dir_ / "Desktop";
    std::string program_ = fs::canonical(VAROLIS_PROGRAM).string();
    Hive user_{Hive::FileOf("HKEY_CURRENT_USER")};
    Hive machine_{Hive::FileOf("HKEY_LOCAL_MACHINE")};
};

TEST_F(Unregister, TheProgramsShortcutsAndSettingsGoAndOthersStay) {
    machine_.Set(KvApp::kUpgradeRecordKey, "tempURL", "http://127.0.0.1/upgrade.exe");
    Run({"-unregister"});
    EXPECT_EQ(Desktop(), std::vector<std::string>{"Editor.desktop"});
    EXPECT_EQ(UserSettings().find(kProgramSettings), std::string::npos) << UserSettings();
    EXPECT_EQ(user_.Get("Software\\Other Vendor\\Editor\\Settings", "Font"), "Mono");
    EXPECT_EQ(machine_.Get(KvApp::kUpgradeRecordKey, "tempURL"), std::nullopt);
}

// An uninstaller runs the unregistration with no display at all, here from a home folder of
// its own: the work is done as with one and the run succeeds.
TEST_F(Unregister, WithoutADisplayTheWorkIsDoneAllTheSame) {
    machine_.Set(KvApp::kUpgradeRecordKey, "tempURL", "http://127.0.0.1/upgrade.exe");
    const fs::path home = dir_ / "home";
    fs::create_directory(home);
    const int status = varolis::testing::RunProgram(
        {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "HOME=" + home.string(),
         VAROLIS_PROGRAM, "-unregister"},
        dir_ / "program.log");
    EXPECT_EQ(status, 0) << ScratchDir::Read(dir_ / "program.log");
    EXPECT_EQ(Desktop(), std::vector<std::string>{"Editor.desktop"});
    EXPECT_EQ(UserSettings().find(kProgramSettings), std::string::npos) << UserSettings();
    EXPECT_EQ(user_.Get("Software\\Other Vendor\\Editor\\Settings", "Font"), "Mono");
    EXPECT_EQ(machine_.Get(KvApp::kUpgradeRecordKey, "tempURL"), std::nullopt);
}

TEST_F(Unregister, TheSwitchIsTakenInAnyLetterCase) {
    Run({"-UnregServer"});
    EXPECT_EQ(Desktop(), std::vector<std::string>{"Editor.desktop"});
    EXPECT_EQ(UserSettings().find(kProgramSettings), std::string::npos) << UserSettings();
}

TEST_F(Unregister, WhileAnUpgradeIsInProgressNothingIsTouched) {
    machine_.Set(KvApp::kUpgradeRecordKey, "Upgrade", "1");
    const std::string settings = UserSettings();
    Run({"-unregister"});
    EXPECT_EQ(Desktop(), (std::vector<std::string>{"Editor.desktop", "Harbour City.desktop",
                                                   "Lakeside.desktop"}));
    EXPECT_EQ(UserSettings(), settings);
    EXPECT_EQ(machine_.Get(KvApp::kUpgradeRecordKey, "Upgrade"), "1");
}

// The program unregistered in a home folder of its own, without a display, from that folder;
// the run's status, its output in output.
int UnregisterIn(const fs::path& home, std::string& output) {
    const fs::path log = home.parent_path() / "unregister.log";
    const int status = varolis::testing::RunProgram(
        {"env", "-C", home.string(), "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u",
         "XDG_CONFIG_HOME", "-u", "XDG_DESKTOP_DIR", "-u", "XDG_DATA_HOME", "-u",
         "XDG_CACHE_HOME", "HOME=" + home.string(), VAROLIS_PROGRAM, "-unregister"},
        log);
    output = ScratchDir::Read(log);
    return status;
}

std::vector<std::string> FilesUnder(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(UnregisterAlone, InAFreshHomeNothingIsMade) {
    ScratchDir dir;
    const fs::path home = dir / "home";
    fs::create_directory(home);
    std::string output;
    EXPECT_EQ(UnregisterIn(home, output), 0) << output;
    EXPECT_EQ(FilesUnder(home), std::vector<std::string>{});
}

// The settings folder a link to a folder elsewhere, or a folder of another user: the upgrade
// record in it is not removed through it, and the run says so and fails.
TEST(UnregisterAlone, ASettingsFolderThatIsALinkOrAnotherUsersIsLeftAndTheRunFails) {
    const struct {
        const char* name;
        bool link;
    } cases[] = {{"a link", true}, {"another user's", false}};
    for (const auto& c : cases) {
        ScratchDir dir;
        const fs::path home = dir / "home";
        const fs::path settings = home / ".config" / "Morvant Software";
        const fs::path real = c.link ? dir / "elsewhere" : settings;
        fs::create_directories(real);
        fs::create_directories(settings.parent_path());
        if (c.link) fs::create_directory_symlink(real, settings);
        const std::string record = std::string("[") + KvApp::kUpgradeRecordKey +
                                   "]\ntempURL=http://127.0.0.1/upgrade.exe\n";
        dir.Write(fs::relative(real / "HKEY_LOCAL_MACHINE.ini", dir.path()).string(), record);
        // Any user but this one (root may give a folder away).
        if (!c.link && ::chown(real.c_str(), geteuid() == 65534 ? 65533 : 65534, -1) != 0) {
            ADD_FAILURE() << "cannot give the folder away";
            continue;
        }
        std::string output;
        const int status = UnregisterIn(home, output);
        EXPECT_EQ(status, 1) << c.name << " (-1: killed by a signal)\n" << output;
        EXPECT_NE(output.find("The program's settings in " + settings.string() +
                              " could not be removed:"),
                  std::string::npos)
            << c.name << "\n"
            << output;
        EXPECT_EQ(ScratchDir::Read(real / "HKEY_LOCAL_MACHINE.ini"), record) << c.name;
        EXPECT_FALSE(fs::exists(real / "HKEY_LOCAL_MACHINE.ini.lock")) << c.name;
        EXPECT_FALSE(fs::exists(home / "core")) << c.name;
    }
}

}  // namespace
