/*
 * Creates and removes desktop entries through the application object and checks the resulting
 * files on disk. The fixture points XDG_DESKTOP_DIR at a scratch folder, so the user's own desktop
 * is not touched. Each step builds on the files left by the one before, and a sorted listing of
 * the folder shows what was added, replaced or kept.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/registry/IniFile.h"
#include "platform/shell/DesktopShortcuts.h"
#include "tests/testing/Peers.h"
#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"
#include "ui/app/KvApp.h"

namespace {

namespace fs = std::filesystem;
using platform::shell::DesktopShortcuts;
using varolis::testing::ScratchDir;

std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    // Directory iteration has no specified order, so the list is sorted to compare equal to a
    // fixed one.
    std::sort(files.begin(), files.end());
    return files;
}

class DesktopShortcut : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(desktop_);
        setenv("XDG_DESKTOP_DIR", desktop_.c_str(), 1);
    }
    void TearDown() override { unsetenv("XDG_DESKTOP_DIR"); }

    // Must stay declared before desktop_, whose initializer uses it.
    ScratchDir dir_;
    fs::path desktop_ = dir_ / "Desktop";
    std::string program_ = platform::registry::ModulePath().string();
};

TEST_F(DesktopShortcut, TheCataloguesShortcutIsCreatedMovedWithItsNameAndRemoved) {
    VAROLIS_REQUIRE_PROGRAMS("desktop-file-validate");
    KvApp& app = KvApp::Get();
    // The space and the double quotes have to survive the entry's quoting: the command read back
    // below must hold this path as one unchanged argument.
    const std::string catalogue = "/srv/books/Harbour \"City\"/_bksinst.kva";
    const fs::path icon = dir_.Write("icons/harbour.png", "\x89PNG\r\n\x1a\n");
    ASSERT_TRUE(app.CreateDesktopShortcut("../Harbour City", catalogue, icon.string()));
    // The slash of the name becomes an underscore, so "../Harbour City" stays a file inside the
    // desktop folder rather than climbing out of it.
    const fs::path first = desktop_ / ".._Harbour City.desktop";
    ASSERT_EQ(FilesIn(desktop_), std::vector<fs::path>{first});
    // The two are the icons folder and the Desktop folder.
    EXPECT_EQ(FilesIn(dir_.path()).size(), 2u) << "nothing was written beside the desktop";
    EXPECT_EQ(varolis::testing::RunProgram({"desktop-file-validate", first.string()}), 0);
    auto read = DesktopShortcuts::Read(first);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->command, (std::vector<std::string>{program_, "-d", catalogue}));
    EXPECT_EQ(read->description, "Shortcut to open ../Harbour City");
    EXPECT_EQ(read->icon, icon.string());

    // Another program's entry stays through everything.
    const fs::path foreign =
        dir_.Write("Desktop/editor.desktop",
                   DesktopShortcuts::EntryText({{}, "Editor", "", "", {"/usr/bin/ed"}}));

    // The catalogue is the same as before, so the entry under the new name replaces the old one;
    // the icon file does not exist, so the entry falls back to the icon name "varolis".
    ASSERT_TRUE(app.CreateDesktopShortcut("Harbour City 2027", catalogue, "/missing/icon.png"));
    const fs::path moved = desktop_ / "Harbour City 2027.desktop";
    // Capital H sorts before lower-case e, which puts the moved entry first.
    EXPECT_EQ(FilesIn(desktop_), (std::vector<fs::path>{moved, foreign}));
    EXPECT_EQ(varolis::testing::RunProgram({"desktop-file-validate", moved.string()}), 0);
    read = DesktopShortcuts::Read(moved);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->icon, "varolis");

    ASSERT_TRUE(app.CreateDesktopShortcut("Lakeside", "/srv/lake/_bksinst.kva", ""));
    EXPECT_EQ(FilesIn(desktop_).size(), 3u);
    // Takes away the entries of both catalogues, leaving one of the three files.
    EXPECT_TRUE(app.RemoveDesktopShortcuts());
    EXPECT_EQ(FilesIn(desktop_), std::vector<fs::path>{foreign});
}

TEST_F(DesktopShortcut, WithoutADesktopFolderNothingIsWritten) {
    // The folder named here is never created, so both calls must report failure and not make it
    // themselves.
    setenv("XDG_DESKTOP_DIR", (dir_ / "none").c_str(), 1);
    EXPECT_FALSE(KvApp::Get().CreateDesktopShortcut("Harbour", "/srv/books", ""));
    EXPECT_FALSE(KvApp::Get().RemoveDesktopShortcuts());
    EXPECT_FALSE(fs::exists(dir_ / "none"));
}

}  // namespace
