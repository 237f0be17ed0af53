// The program started with "-unregister" after a run on the sample catalogue: its desktop
// shortcuts and its settings go, other programs' entries and settings stay, with a display or
// without; while an upgrade is in progress nothing is touched.
#include <gtest/gtest.h>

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

}  // namespace
