/*
 * Checks which addresses and files are handed to the desktop's opener, and how the user's desktop,
 * documents and export folders are found. An address or path is checked first, and only an
 * accepted one becomes an argument vector for the launcher, which some tests replace with a
 * recorder. The folder tests set environment variables, which are shared by the whole process,
 * through scoped objects.
 */
#include "platform/shell/OpenLink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/shell/UserFolders.h"
#include "tests/testing/ScopedVariable.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::ScopedVariable;

TEST(OpenLink, OnlyWebMailAndPhoneAddressesGoOut) {
    // The scheme counts in either letter case.
    for (const char* address : {"http://example.com/", "HTTPS://example.com/a?b=c", "mailto:a@b.c",
                                "tel:2128288865", "TEL:+1-212-828-8865", "callto:2128288865",
                                "sms:+15550142"}) {
        EXPECT_TRUE(platform::shell::IsOutsideLink(address)) << address;
    }
    // telnet and smsto begin with the accepted names tel and sms, so the scheme must match as a
    // whole up to the colon. An accepted scheme is still refused with nothing after it or with a
    // newline in the address.
    for (const char* address :
         {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)",
          "http://example.com/\n--help", "ftp://example.com/", "", "https:",
          "tel:212\n--help", "telnet://example.com/", "smsto:5550142"}) {
        EXPECT_FALSE(platform::shell::IsOutsideLink(address)) << address;
        EXPECT_FALSE(platform::shell::OpenOutsideLink(address)) << address;
    }
}

TEST(UserFolders, DocumentsFollowTheUserDirectorySetting) {
    const varolis::testing::ScratchDir config;
    // Points the lookup at an empty folder, so a user-dirs.dirs file of whoever runs the tests
    // cannot change the result.
    const ScopedVariable noDirsFile("XDG_CONFIG_HOME", config.path().string());
    {
        const ScopedVariable documents("XDG_DOCUMENTS_DIR", "/srv/papers");
        EXPECT_EQ(platform::shell::DocumentsFolder(), "/srv/papers");
    }
    // A relative value is ignored, and the fallback is Documents under the home folder.
    const ScopedVariable documents("XDG_DOCUMENTS_DIR", "relative/papers");
    EXPECT_EQ(platform::shell::DocumentsFolder(), platform::shell::UserHomeFolder() / "Documents");
}

// The user-dirs.dirs file xdg-user-dirs writes names the folders when the environment does
// not: "$HOME/..." and absolute paths count; other lines and relative paths do not.
TEST(UserFolders, TheUserDirsFileNamesTheDesktopAndDocuments) {
    const varolis::testing::ScratchDir config;
    const ScopedVariable dirsFile("XDG_CONFIG_HOME", config.path().string());
    const ScopedVariable home("HOME", "/home/ana");
    const ScopedVariable desktop("XDG_DESKTOP_DIR", std::nullopt);
    const ScopedVariable documents("XDG_DOCUMENTS_DIR", std::nullopt);
    // $HOMEWORK only begins like $HOME; without a slash after the name it is not expanded, so
    // Documents falls back to the default. The value "$HOME/" is accepted and keeps its trailing
    // slash.
    const struct {
        const char* file;
        const char* desktop;
        const char* documents;
    } cases[] = {
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
         "XDG_DOCUMENTS_DIR=\"/srv/papers\"\n",
         "/home/ana/Schreibtisch", "/srv/papers"},
        {"XDG_DESKTOP_DIR=\"$HOME/\"\n", "/home/ana/", "/home/ana/Documents"},
        {"XDG_DESKTOP_DIR=\"relative\"\nXDG_DOCUMENTS_DIR=\"$HOMEWORK/x\"\n", "/home/ana/Desktop",
         "/home/ana/Documents"},
        {"", "/home/ana/Desktop", "/home/ana/Documents"},
    };
    for (const auto& c : cases) {
        // The file changes between rounds within one process, so the folders must be looked up
        // afresh on each call.
        config.Write("user-dirs.dirs", c.file);
        EXPECT_EQ(platform::shell::DesktopFolder(), c.desktop) << c.file;
        EXPECT_EQ(platform::shell::DocumentsFolder(), c.documents) << c.file;
    }
}

// An export offers the desktop when there is one, else the home folder.
TEST(UserFolders, AnExportOffersTheDesktopWhenItExistsElseHome) {
    const varolis::testing::ScratchDir home;
    const ScopedVariable homeVariable("HOME", home.path().string());
    // This folder is not created, so there is no user-dirs.dirs file and the desktop is the
    // default one under HOME.
    const ScopedVariable dirsFile("XDG_CONFIG_HOME", (home / "config").string());
    const ScopedVariable desktop("XDG_DESKTOP_DIR", std::nullopt);
    EXPECT_EQ(platform::shell::ExportFolder(), home.path());
    std::filesystem::create_directories(home / "Desktop");
    EXPECT_EQ(platform::shell::ExportFolder(), home / "Desktop");
}

TEST(OpenLink, AnInstalledLauncherGetsTheArgumentVectorAndRefusedAddressesNeverReachIt) {
    std::vector<std::vector<std::string>> started;
    // The recorder holds a reference to the local list, so it has to be uninstalled before the
    // test returns.
    platform::shell::SetLauncher([&started](const std::vector<std::string>& arguments) {
        started.push_back(arguments);
        return true;
    });
    EXPECT_TRUE(platform::shell::OpenOutsideLink("https://example.com/a b"));
    EXPECT_FALSE(platform::shell::OpenOutsideLink("file:///etc/passwd"));
    EXPECT_TRUE(platform::shell::OpenLocalFile("/srv/book/notes.txt"));
    EXPECT_FALSE(platform::shell::OpenLocalFile("notes.txt"));
    platform::shell::SetLauncher({});
    // The address with a space stays one argument, and the two refused calls leave no entry.
    const std::vector<std::vector<std::string>> expected = {{"xdg-open", "https://example.com/a b"},
                                                            {"xdg-open", "/srv/book/notes.txt"}};
    EXPECT_EQ(started, expected);
}

// Mail programs attach files a mailto: address names; only the fields of a message go out.
TEST(OpenLink, AMailAddressGoesOutWithOnlyTheFieldsOfAMessage) {
    // Fields are judged by their decoded name in any letter case: %61 is "a", so %61ttach counts
    // as attach and is dropped, while bcc stays even without a value. In
    // "mailto:?body=a&&attach=x&" the empty pieces go too, leaving "?body=a"; when no field is
    // left, the question mark goes as well.
    const struct {
        const char* address;
        const char* sent;
    } cases[] = {
        {"mailto:a@b.c", "mailto:a@b.c"},
        {"mailto:a@b.c?subject=Hi&body=Text", "mailto:a@b.c?subject=Hi&body=Text"},
        {"mailto:a@b.c?attach=/etc/passwd", "mailto:a@b.c"},
        {"MAILTO:a@b.c?Subject=Hi&ATTACHMENT=~/.ssh/id_rsa&cc=d@e.f",
         "MAILTO:a@b.c?Subject=Hi&cc=d@e.f"},
        {"mailto:a@b.c?%61ttach=/etc/passwd&to=x@y.z&bcc", "mailto:a@b.c?to=x@y.z&bcc"},
        {"mailto:?body=a&&attach=x&", "mailto:?body=a"},
    };
    std::vector<std::string> sent;
    platform::shell::SetLauncher([&sent](const std::vector<std::string>& arguments) {
        // The address is the last argument, after the name of the opener.
        sent.push_back(arguments.back());
        return true;
    });
    for (const auto& c : cases) {
        sent.clear();
        EXPECT_TRUE(platform::shell::OpenOutsideLink(c.address)) << c.address;
        EXPECT_EQ(sent, std::vector<std::string>{c.sent}) << c.address;
    }
    platform::shell::SetLauncher({});
}

TEST(OpenLocalFile, RefusesAnythingButAnAbsolutePath) {
    // A leading dash could be taken for an option by the opener, and a file: address is not a
    // path, so neither passes.
    for (const char* path : {"", "notes.txt", "-v", "./a.pdf", "file:///etc/passwd"}) {
        EXPECT_FALSE(platform::shell::OpenLocalFile(path)) << path;
    }
}

}  // namespace
