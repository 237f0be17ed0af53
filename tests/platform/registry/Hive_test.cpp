/*
 * Exercises an INI-backed settings store on real files in a scratch folder: a Hive files named
 * values under a backslash-separated key, and IniFile is used here to read files of the same
 * format. Values are mostly written through one Hive and read through a second on the same path,
 * so what is checked has gone through the disk and not just through memory. Several tests also
 * inspect the folder itself, because a write leaves a lock file beside the settings file, while a
 * refused write or a removal that finds nothing must leave no new file.
 */
#include "platform/registry/Hive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry/IniFile.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using platform::registry::Hive;
using platform::registry::IniFile;
using varolis::testing::ScratchDir;

TEST(Hive, ValuesSurviveANewHiveObjectAndKeepOtherKeys) {
    ScratchDir dir;
    {
        Hive hive(dir / "user.ini");
        hive.Set("Varolis\\DEFAULTS", "ZOOM_LEVEL", "3");
        hive.Set("Varolis\\DEFAULTS", "KVVIEW_FONT_SIZE", "20");
        hive.Set("Varolis\\0a1b.c", "BOOK_CODE", "ABC");
        hive.Set("Varolis\\DEFAULTS", "ZOOM_LEVEL", "1");
    }
    // The first hive is gone by now, so these values can only come from user.ini. ZOOM_LEVEL was
    // set to "3" and then to "1", and the later value must hold.
    Hive again(dir / "user.ini");
    EXPECT_EQ(again.Get("Varolis\\DEFAULTS", "ZOOM_LEVEL"), "1");
    EXPECT_EQ(again.Get("Varolis\\DEFAULTS", "KVVIEW_FONT_SIZE"), "20");
    EXPECT_EQ(again.Get("Varolis\\0a1b.c", "BOOK_CODE"), "ABC");
    EXPECT_FALSE(again.Get("Varolis\\DEFAULTS", "MISSING"));
    // ZOOM_LEVEL does exist, but under another key, so a lookup must not fall through from one key
    // to the next.
    EXPECT_FALSE(again.Get("Nothing", "ZOOM_LEVEL"));
    // No temporary file is left beside the hive.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        names.push_back(entry.path().filename());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    // The lock file is expected to stay after the writes.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"user.ini", "user.ini.lock"}));
}

TEST(Hive, RemovingAKeyTakesEverythingUnderItInAnyLetterCase) {
    ScratchDir dir;
    Hive hive(dir / "user.ini");
    hive.Set("Software\\Morvant Software\\Varolis\\varolis\\DEFAULTS", "ZOOM_LEVEL", "3");
    hive.Set("SOFTWARE\\Morvant Software\\Varolis\\varolis\\ARGS", "PATH", "/srv");
    hive.Set("Software\\Morvant Software\\Varolis", "Top", "1");
    // VarolisOther begins with the same letters as the removed key but is a sibling, so a match
    // has to end at a backslash or at the end of the key and not merely share a prefix.
    hive.Set("Software\\Morvant Software\\VarolisOther\\x", "Keep", "1");
    hive.Set("Software\\Other\\Varolis", "Keep", "2");
    hive.RemoveKey("software\\morvant software\\varolis");
    // The first hive is still alive here, so the removal has to be in the file by the time
    // RemoveKey returns.
    Hive again(dir / "user.ini");
    EXPECT_FALSE(again.Get("Software\\Morvant Software\\Varolis\\varolis\\DEFAULTS", "ZOOM_LEVEL"));
    EXPECT_FALSE(again.Get("SOFTWARE\\Morvant Software\\Varolis\\varolis\\ARGS", "PATH"));
    EXPECT_FALSE(again.Get("Software\\Morvant Software\\Varolis", "Top"));
    EXPECT_EQ(again.Get("Software\\Morvant Software\\VarolisOther\\x", "Keep"), "1");
    EXPECT_EQ(again.Get("Software\\Other\\Varolis", "Keep"), "2");
    // A missing key removes nothing.
    again.RemoveKey("Software\\Nobody");
    EXPECT_EQ(again.Get("Software\\Other\\Varolis", "Keep"), "2");
}

// An uninstaller removes what is there: a hive without the key, or without a file, is left
// as it is, and no folder, lock file or file is made for it.
TEST(Hive, RemovingAKeyTheHiveDoesNotHoldMakesNothing) {
    ScratchDir dir;
    Hive absent(dir / "settings" / "user.ini");
    absent.RemoveKey("Software\\Morvant Software");
    EXPECT_FALSE(fs::exists(dir / "settings"));
    const std::string text = "[Software\\Other]\nKeep=1\n";
    dir.Write("user.ini", text);
    Hive other(dir / "user.ini");
    other.RemoveKey("Software\\Morvant Software");
    EXPECT_EQ(ScratchDir::Read(dir / "user.ini"), text);
    EXPECT_FALSE(fs::exists(dir / "user.ini.lock"));
}

TEST(Hive, RefusesTextsOneIniLineCannotHold) {
    ScratchDir dir;
    Hive hive(dir / "user.ini");
    // Each text would break the line format in its own way: a newline in the value starts a second
    // line, "=" in the name shifts the split between name and value, and "]" in the key closes the
    // section header early.
    EXPECT_THROW(hive.Set("A", "KEY", "two\nlines"), std::invalid_argument);
    EXPECT_THROW(hive.Set("A", "K=Y", "v"), std::invalid_argument);
    EXPECT_THROW(hive.Set("A]", "KEY", "v"), std::invalid_argument);
    EXPECT_FALSE(fs::exists(dir / "user.ini"));
}

TEST(Hive, FolderFollowsXdgConfigHome) {
    ScratchDir dir;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // A later setenv may invalidate the pointer from getenv, so the text is copied first. After
    // that, old only tells an unset variable from one that was set.
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    Hive hive(Hive::FileOf("HKEY_CURRENT_USER"));
    hive.Set("S", "K", "v");
    EXPECT_TRUE(fs::exists(dir / "Morvant Software" / "HKEY_CURRENT_USER.ini"));
    if (old) {
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}

// Writers on several threads, each through its own hive object on one file, and a reader that
// parses the file all along: every read sees a whole file and no writer loses a key.
TEST(Hive, ConcurrentWritersNeverTearTheFileNorLoseKeys) {
    ScratchDir dir;
    const fs::path file = dir / "user.ini";
    constexpr int kWriters = 4;
    constexpr int kKeys = 25;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        // w is captured by value because the loop goes on changing it; file can be a reference
        // because the threads are joined before it goes out of scope.
        writers.emplace_back([&file, w] {
            Hive hive(file);
            for (int k = 0; k < kKeys; ++k) {
                hive.Set("W" + std::to_string(w), "K" + std::to_string(k),
                         std::string(200, 'a' + w));
            }
        });
    }
    // A plain int is enough: only the reader touches it until the join.
    int torn = 0;
    std::thread reader([&] {
        for (int i = 0; i < 200; ++i) {
            // Before the first Set there is no file, which is no error. Once it exists, each open
            // must find a complete file, so a writer may neither truncate it in place nor remove
            // it before putting the new one there.
            if (!fs::exists(file)) continue;
            if (!IniFile(file).IsLoaded()) ++torn;
        }
    });
    for (auto& writer : writers) writer.join();
    reader.join();
    EXPECT_EQ(torn, 0);
    Hive hive(file);
    for (int w = 0; w < kWriters; ++w) {
        for (int k = 0; k < kKeys; ++k) {
            EXPECT_EQ(hive.Get("W" + std::to_string(w), "K" + std::to_string(k)),
                      std::string(200, 'a' + w));
        }
    }
}

TEST(IniFile, ReadsWindowsLinesAndNamesTheFileBesideTheProgram) {
    ScratchDir dir;
    const fs::path file =
        dir.Write("kvwin.ctl", "[Settings]\r\nPath=http://h/books\r\nClientType = 2\r\n");
    IniFile ini(file);
    ASSERT_TRUE(ini.IsLoaded());
    // The carriage return must not end up in the value, and the spaces around "=" in the
    // ClientType line are dropped as well.
    EXPECT_EQ(ini.Get("Settings", "Path"), "http://h/books");
    EXPECT_EQ(ini.Get("Settings", "ClientType"), "2");
    EXPECT_FALSE(ini.Get("Settings", "CKey"));
    EXPECT_FALSE(IniFile(dir / "absent.ctl").IsLoaded());

    // Only an extension of the last path part is replaced: kvwin.exe becomes kvwin.ctl, while the
    // dot in the folder k.v is left alone and varolis simply gains .ctl.
    EXPECT_EQ(platform::registry::ModuleIniPath("/opt/kv/kvwin.exe"),
              fs::path("/opt/kv/kvwin.ctl"));
    EXPECT_EQ(platform::registry::ModuleIniPath("/opt/k.v/varolis"),
              fs::path("/opt/k.v/varolis.ctl"));
    // This is the name of the running test executable, so renaming the test target breaks this
    // check.
    EXPECT_EQ(platform::registry::ModulePath().filename(), "platform_registry_tests");
}

}  // namespace

namespace {

// A hive whose keys are followed by more than any settings file holds.
std::string OversizedHive() {
    // The key stands before the padding, so a reader that parsed just the first kMaxFileBytes
    // bytes would still find ZOOM_LEVEL and fail the tests below.
    return "[Varolis\\DEFAULTS]\nZOOM_LEVEL=3\n;" +
           std::string(platform::registry::IniFile::kMaxFileBytes, 'x') + "\n";
}

// A settings file larger than any real one reads as empty and is told as such; the next write
// replaces it with a settings file that holds the change.
TEST(Hive, ASettingsFilePastTheCeilingIsReadAsNoneAndReplaced) {
    ScratchDir dir;
    dir.Write("user.ini", OversizedHive());
    Hive hive(dir / "user.ini");
    EXPECT_FALSE(hive.Get("Varolis\\DEFAULTS", "ZOOM_LEVEL"));
    EXPECT_EQ(hive.Refused(), platform::shell::FileRead::kTooLarge);
    hive.Set("Varolis\\DEFAULTS", "KVVIEW_FONT_SIZE", "20");
    EXPECT_EQ(hive.Get("Varolis\\DEFAULTS", "KVVIEW_FONT_SIZE"), "20");
    // The small size shows that the padding was not carried over into the new file.
    EXPECT_LT(fs::file_size(dir / "user.ini"), 100u);
    // The reason stays on this object after the successful write, so it tells what was met on disk
    // earlier and not the present state of the file.
    EXPECT_EQ(hive.Refused(), platform::shell::FileRead::kTooLarge);

    dir.Write("beside.ctl", OversizedHive());
    const IniFile ini(dir / "beside.ctl");
    EXPECT_FALSE(ini.Get("Varolis\\DEFAULTS", "ZOOM_LEVEL"));
    EXPECT_EQ(ini.Found(), platform::shell::FileRead::kTooLarge);
}

}  // namespace
