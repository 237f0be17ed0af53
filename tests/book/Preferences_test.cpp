// Preferences: built-in defaults, the INI file beside the program, the user's profile across
// a restart, and writers on several threads.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "book/Preferences_for_windows.h"
#include "platform/registry/IniFile.h"
#include "tests/testing/ChildRun.h"
#include "tests/testing/NotAFile.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using kvwin::Preferences_for_windows;
using varolis::testing::ScratchDir;

class PreferencesTest : public ::testing::Test {
protected:
    // The program "kvwin.exe" in its own folder, with or without an INI file beside it.
    fs::path Program(const std::string& ini = std::string()) {
        fs::create_directories(dir_ / "bin");
        if (!ini.empty()) dir_.Write("bin/kvwin.ctl", ini);
        return dir_ / "bin" / "kvwin.exe";
    }
    fs::path Hive() const { return dir_ / "config" / "HKEY_CURRENT_USER.ini"; }

    ScratchDir dir_;
};

TEST_F(PreferencesTest, DefaultsWithoutIniOrProfile) {
    Preferences_for_windows prefs(Program(), Hive());
    prefs.Load("C:\\data\\");
    EXPECT_EQ(prefs.GetArchivePath(), fs::current_path().string() + "/_bksinst.kva");
    EXPECT_EQ(prefs.GetClientType(), 0);
    EXPECT_EQ(prefs.GetZoomLevel(), 2);
    EXPECT_EQ(prefs.GetMagnifierFontSize(), 18);
    EXPECT_TRUE(prefs.IsFirstRun());
    EXPECT_TRUE(prefs.GetUpgrade());
    EXPECT_EQ(prefs.GetTearPageLocation(), 3);
    EXPECT_EQ(prefs.GetLanguage(), "enu");
    EXPECT_EQ(prefs.GetIniPath(), (dir_ / "bin" / "kvwin.ctl").string());
    EXPECT_EQ(&Kv::Preferences::GetInstance(), &prefs);
    EXPECT_FALSE(fs::exists(Hive()));
}

TEST_F(PreferencesTest, IniSettingsAndInstallationDefaults) {
    const struct {
        const char* path;
        const char* clientType;
        std::string archive;
        std::int32_t client;
    } cases[] = {
        {"http://books.example.invalid/metro", "2",
         "http://books.example.invalid/metro/_bksinst.kva", 2},
        // A relative path is taken from the program's folder, whatever the working folder.
        {"books\\local", "4", (dir_ / "bin" / "books/local").string() + "/_bksinst.kva", 0},
        {"sample/books", "0", (dir_ / "bin" / "sample/books").string() + "/_bksinst.kva", 0},
        {"../sample/./books/", "0", (dir_ / "sample/books").string() + "/_bksinst.kva", 0},
        {"", "-1", fs::current_path().string() + "/_bksinst.kva", 0},
        {"/srv/books", "3", "/srv/books/_bksinst.kva", 3},
    };
    for (const auto& c : cases) {
        Preferences_for_windows prefs(
            Program(std::string("[Settings]\r\nPath=") + c.path + "\r\nCKey=K1\r\nClientType=" +
                    c.clientType + "\r\n[DEFAULTS]\r\nZOOM_LEVEL=3\r\nKVVIEW_FONT_SIZE=22\r\n"),
            Hive());
        prefs.Load("/data/");
        EXPECT_EQ(prefs.GetArchivePath(), c.archive) << c.path;
        EXPECT_EQ(prefs.GetClientType(), c.client) << c.path;
        EXPECT_EQ(prefs.GetComponentKey(), "K1");
        // The installation's defaults beside the program override the built-in ones.
        EXPECT_EQ(prefs.GetZoomLevel(), 3);
        EXPECT_EQ(prefs.GetMagnifierFontSize(), 22);
    }
}

TEST_F(PreferencesTest, UserChangesSurviveARestartAndOverrideTheIni) {
    const std::string ini = "[Settings]\nPath=/srv\nClientType=1\n[DEFAULTS]\nZOOM_LEVEL=3\n";
    {
        Preferences_for_windows prefs(Program(ini), Hive());
        prefs.Load("C:\\Data\\");
        prefs.SetZoomLevel(1);
        prefs.SetBookCode("ABC");
        prefs.SetBookYear(4);
        prefs.SetSection("Yellow Pages");
        prefs.SetTearPageExportPath("/tmp/export");
        prefs.SetTearPageLocation(1);
        prefs.SetZoomScale("150");
        prefs.Save("C:\\Data\\");
        prefs.SaveTearPageSettings("C:\\Data\\");
        prefs.ClearFirstRun();
        EXPECT_TRUE(prefs.IsFirstUseOfArchive("a", "b", "c", "d"));
        EXPECT_FALSE(prefs.IsFirstUseOfArchive("a", "b", "c", "d"));
    }
    Preferences_for_windows prefs(Program(ini), Hive());
    // The same data folder in other letter case shares the group.
    prefs.Load("c:\\data\\");
    EXPECT_EQ(prefs.GetZoomLevel(), 1);
    EXPECT_EQ(prefs.GetBookCode(), "ABC");
    EXPECT_EQ(prefs.GetBookYear(), 4);
    EXPECT_EQ(prefs.GetSection(), "Yellow Pages");
    EXPECT_EQ(prefs.GetTearPageExportPath(), "/tmp/export");
    EXPECT_EQ(prefs.GetTearPageLocation(), 1);
    EXPECT_EQ(prefs.GetZoomScale(), "150");
    EXPECT_FALSE(prefs.IsFirstRun());
    EXPECT_FALSE(prefs.IsFirstUseOfArchive("a", "b", "c", "d"));
    // Another installation keeps its own values.
    prefs.Load("/other/");
    EXPECT_EQ(prefs.GetBookCode(), "");
}

TEST_F(PreferencesTest, RangesAndClientTypeRules) {
    Preferences_for_windows prefs(Program("[Settings]\nClientType=2\n[DEFAULTS]\nZOOM_LEVEL=7\n"),
                                  Hive());
    prefs.Load("/d/");
    EXPECT_EQ(prefs.GetZoomLevel(), 2);
    EXPECT_FALSE(prefs.IsFirstUseOfArchive("a", "b", "c", "d"));
    EXPECT_FALSE(fs::exists(Hive()));
}

// Two preference objects, as two program instances would, saving on their own threads: the
// profile is a whole INI file after every write and keeps both sets of keys.
TEST_F(PreferencesTest, ConcurrentWritersNeverTearTheProfile) {
    const fs::path program = Program("[Settings]\nPath=/srv\n");
    std::vector<std::thread> writers;
    for (int w = 0; w < 2; ++w) {
        writers.emplace_back([&, w] {
            Preferences_for_windows prefs(program, Hive());
            const std::string folder = "/data" + std::to_string(w) + "/";
            for (int i = 0; i < 5; ++i) {
                prefs.SetBookCode("B" + std::to_string(w));
                prefs.SetBookYear(i);
                prefs.Save(folder);
            }
        });
    }
    for (auto& writer : writers) writer.join();
    EXPECT_TRUE(platform::registry::IniFile(Hive()).IsLoaded());
    Preferences_for_windows prefs(program, Hive());
    for (int w = 0; w < 2; ++w) {
        prefs.Load("/data" + std::to_string(w) + "/");
        EXPECT_EQ(prefs.GetBookCode(), "B" + std::to_string(w));
        EXPECT_EQ(prefs.GetBookYear(), 4);
    }
}

// A settings file that is no settings file (past the ceiling, a named pipe held by a writer)
// is read as empty without waiting, and its fault names it for the user to be told.
TEST_F(PreferencesTest, ASettingsFileThatIsNoneIsToldAndReadAsEmpty) {
    fs::create_directories(Hive().parent_path());
    dir_.Write("config/HKEY_CURRENT_USER.ini",
               "[kvwin\\DEFAULTS]\nZOOM_LEVEL=3\n;" +
                   std::string(platform::registry::IniFile::kMaxFileBytes, 'x') + "\n");
    {
        Preferences_for_windows prefs(Program(), Hive());
        prefs.Load("/d/");
        EXPECT_EQ(prefs.GetZoomLevel(), 2);
        const std::optional<v5r::FileFault> fault = prefs.SettingsFault();
        ASSERT_TRUE(fault.has_value());
        EXPECT_EQ(fault->GetPath(), Hive().string());
        EXPECT_EQ(fault->GetKind(), v5r::FileFault::Kind::kDamaged);
    }
    fs::remove(Hive());
    varolis::testing::HeldPipe pipe(Hive(), "[kvwin\\DEFAULTS]\nZOOM_LEVEL=3\n");
    // In a child with a deadline: a read of the pipe would never end.
    EXPECT_EQ(varolis::testing::RunInChild([&]() -> std::string {
                  Preferences_for_windows prefs(Program(), Hive());
                  prefs.Load("/d/");
                  const std::optional<v5r::FileFault> fault = prefs.SettingsFault();
                  return "zoom " + std::to_string(prefs.GetZoomLevel()) + ", " +
                         (fault ? fault->GetPath() + ": " + v5r::FileFault::Reason(fault->GetKind())
                                : "nothing told");
              }),
              "zoom 2, " + Hive().string() + ": " +
                  v5r::FileFault::Reason(v5r::FileFault::Kind::kUnreadable));
    Preferences_for_windows usable(Program("[Settings]\nPath=/srv\n"), dir_ / "other.ini");
    usable.Load("/d/");
    EXPECT_FALSE(usable.SettingsFault().has_value());
}

}  // namespace
