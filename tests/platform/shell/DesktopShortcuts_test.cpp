/*
 * Checks how desktop entry files are written, found again, renamed and removed in one folder. A
 * shortcut is recognised by the command in its Exec line, not by its file name: Update with a
 * known command changes or moves the existing entry, and RemoveFor takes the entries that start a
 * given program. File names come from catalogue data, so the tests also pin down how a name is
 * reduced to a single file in the folder and what happens when that file is already there. Some
 * tests need the desktop-file-validate program to judge the result.
 */
#include "platform/shell/DesktopShortcuts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/testing/Peers.h"
#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using platform::shell::DesktopShortcut;
using platform::shell::DesktopShortcuts;
using varolis::testing::ScratchDir;

// The space in the path means that every command built from it depends on correct quoting in the
// Exec line.
const std::string kProgram = "/opt/Varolis Books/bin/varolis";

// Only the catalogue varies, so two calls with the same catalogue stand for the same shortcut as
// far as Update is concerned.
std::vector<std::string> CommandFor(const std::string& catalogue) {
    return {kProgram, "-d", catalogue};
}

// Lists direct entries only, folders included, in sorted order, so expected lists must be written
// in that order too.
std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The validator must exit with 0; on failure the entry's text is printed. Tests that call this
// first ask for the program with VAROLIS_REQUIRE_PROGRAMS.
void ExpectValid(const fs::path& file) {
    EXPECT_EQ(varolis::testing::RunProgram({"desktop-file-validate", file.string()}), 0)
        << ScratchDir::Read(file);
}

TEST(DesktopShortcuts, CommandsWithAwkwardCharactersSurviveTheExecLine) {
    const std::vector<std::vector<std::string>> commands = {
        {"/usr/bin/varolis", "-d", "/data/books"},
        {kProgram, "-d", "/home/ann/My \"Books\" $HOME `id` 100% \\ends\\"},
        {kProgram, "-d", "http://example.test/a b/;rm -rf ~;|&<>*?#()'"},
        {kProgram, "-d", "two\nlines\tand tab"},
    };
    for (const auto& command : commands) {
        const std::string value = DesktopShortcuts::ExecValue(command);
        // A raw newline would end the Exec line in the file and cut the command short, so it has
        // to be written in escaped form.
        EXPECT_EQ(value.find('\n'), std::string::npos) << value;
        EXPECT_EQ(DesktopShortcuts::ParseExec(value), command) << value;
    }
    // A percent sign starts a field code such as %f in an Exec line, so a literal one is doubled:
    // 100% becomes 100%%.
    EXPECT_EQ(DesktopShortcuts::ExecValue({"/a b", "100%"}), "\"/a b\" \"100%%\"");
    EXPECT_EQ(DesktopShortcuts::ParseExec("\"/unterminated"), std::nullopt);
}

TEST(DesktopShortcuts, NamesFromDataStayOneFileInTheFolder) {
    ScratchDir dir;
    DesktopShortcuts desktop(dir.path());
    // Each slash, backslash and newline turns into one underscore, so "../../etc/profile" gives
    // ".._.._etc_profile". A bare ".." or an empty name becomes "_", and a name that already ends
    // in .desktop does not get the ending twice.
    const struct {
        std::string name;
        std::string file;
    } cases[] = {
        {"Harbour City", "Harbour City.desktop"},
        {"../../etc/profile", ".._.._etc_profile.desktop"},
        {"..", "_.desktop"},
        {"", "_.desktop"},
        {"a\\b\nc", "a_b_c.desktop"},
        {"Ready.desktop", "Ready.desktop"},
    };
    for (const auto& c : cases) {
        const fs::path file = desktop.FileFor(c.name);
        EXPECT_EQ(file.parent_path(), dir.path()) << c.name;
        EXPECT_EQ(file.filename().string(), c.file) << c.name;
    }
    // Linux file systems commonly allow 255 bytes for a name, so 400 letters plus the ending must
    // be cut down to that.
    EXPECT_EQ(desktop.FileFor(std::string(400, 'x')).filename().string().size(), 255u);
}

TEST(DesktopShortcuts, CreatedUpdatedMovedAndRemovedAsValidEntries) {
    VAROLIS_REQUIRE_PROGRAMS("desktop-file-validate");
    ScratchDir dir;
    DesktopShortcuts desktop(dir.path());
    const fs::path created = desktop.Update("Harbour City", CommandFor("/data/harbour"),
                                            "Shortcut to open Harbour City", "/icons/h.png");
    EXPECT_EQ(created, dir.path() / "Harbour City.desktop");
    ExpectValid(created);
    struct stat status {};
    ASSERT_EQ(stat(created.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0755u);

    // A duplicate of the same command, and a shortcut to another catalogue.
    fs::copy_file(created, dir.path() / "copy.desktop");
    const fs::path other = desktop.Update("Lakeside", CommandFor("/data/lake"), "Lake", "");
    ExpectValid(other);

    // The created entry and copy.desktop share this command, so one file under the new name must
    // replace both, leaving two of the three. The empty icon keeps the earlier /icons/h.png, as
    // the read below confirms.
    const fs::path moved = desktop.Update("Harbour City 2027", CommandFor("/data/harbour"),
                                          "Shortcut to open Harbour City 2027", "");
    EXPECT_EQ(moved, dir.path() / "Harbour City 2027.desktop");
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<fs::path>{moved, other}));
    ExpectValid(moved);
    const auto read = DesktopShortcuts::Read(moved);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, "Harbour City 2027");
    EXPECT_EQ(read->description, "Shortcut to open Harbour City 2027");
    EXPECT_EQ(read->icon, "/icons/h.png");
    EXPECT_EQ(read->command, CommandFor("/data/harbour"));

    // RemoveFor matches the program alone, so both entries go although their catalogues differ.
    EXPECT_EQ(desktop.RemoveFor(kProgram), 2);
    EXPECT_TRUE(FilesIn(dir.path()).empty());
}

TEST(DesktopShortcuts, ReadOnlyLinkedAndForeignFilesAreLeftAlone) {
    ScratchDir dir;
    DesktopShortcuts desktop(dir.path());
    const fs::path locked = desktop.Update("Locked", CommandFor("/data/x"), "", "");
    // Deleting a file needs write permission on its folder and not on the file, so the system
    // would not stop the removal; the class has to look at the file's own permissions.
    fs::permissions(locked, fs::perms::owner_read);
    // The target starts the same program, so an entry reached through the link would match if
    // links were followed.
    const fs::path target =
        dir.Write("elsewhere/real.desktop",
                  DesktopShortcuts::EntryText({{}, "Real", "", "", CommandFor("/data/x")}));
    fs::create_directory(dir.path() / "desk");
    fs::create_symlink(target, dir.path() / "desk" / "link.desktop");
    dir.Write("desk/notes.desktop", "[Desktop Entry]\nType=Link\nName=Web\nURL=http://x/\n");
    DesktopShortcuts inner(dir.path() / "desk");
    EXPECT_TRUE(inner.Scan().empty());
    EXPECT_EQ(inner.RemoveFor(kProgram), 0);
    EXPECT_TRUE(fs::exists(target));
    // The zero also covers elsewhere/real.desktop, which has a matching command but lies one
    // folder deeper.
    EXPECT_EQ(desktop.RemoveFor(kProgram), 0);
    EXPECT_TRUE(fs::exists(locked));
    fs::permissions(locked, fs::perms::owner_all);
}

TEST(DesktopShortcuts, ANameWithParentStepsIsWrittenInsideTheFolder) {
    VAROLIS_REQUIRE_PROGRAMS("desktop-file-validate");
    ScratchDir dir;
    fs::create_directory(dir.path() / "Desktop");
    DesktopShortcuts desktop(dir.path() / "Desktop");
    const fs::path file = desktop.Update("../escaped", CommandFor("/data/x"), "x", "");
    EXPECT_EQ(file.parent_path(), dir.path() / "Desktop");
    // A file that escaped would show up as a second entry beside Desktop.
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<fs::path>{dir.path() / "Desktop"}));
    ExpectValid(file);
}

// A catalogue may name a shortcut after any launcher on the desktop: the new shortcut takes a
// free name and the launcher, writable or not, keeps its bytes.
TEST(DesktopShortcuts, ANewShortcutNeverReplacesAFileOfItsName) {
    ScratchDir dir;
    DesktopShortcuts desktop(dir.path());
    const std::string launcher = "[Desktop Entry]\nType=Application\nName=Terminal\nExec=xterm\n";
    const fs::path locked = dir.Write("Terminal.desktop", launcher);
    fs::permissions(locked, fs::perms::owner_read);
    // This file cannot be parsed as an entry but still occupies its name, so the numbering must go
    // by existing files and move on to (3).
    const fs::path taken = dir.Write("Terminal (2).desktop", "not an entry");
    const fs::path created = desktop.Update("Terminal", CommandFor("/data/x"), "", "");
    EXPECT_EQ(created, dir.path() / "Terminal (3).desktop");
    EXPECT_EQ(ScratchDir::Read(locked), launcher);
    EXPECT_EQ(ScratchDir::Read(taken), "not an entry");
    ASSERT_TRUE(DesktopShortcuts::Read(created));
    EXPECT_EQ(DesktopShortcuts::Read(created)->command, CommandFor("/data/x"));
    // Moving the shortcut to a new name that is taken keeps it where it is.
    EXPECT_EQ(desktop.Update("Terminal", CommandFor("/data/x"), "again", ""), created);
    EXPECT_EQ(ScratchDir::Read(locked), launcher);
    fs::permissions(locked, fs::perms::owner_all);
}

// Catalogues written on Windows name themselves in Windows-1252; the entry holds UTF-8.
TEST(DesktopShortcuts, AWindows1252NameMakesAValidEntry) {
    VAROLIS_REQUIRE_PROGRAMS("desktop-file-validate");
    ScratchDir dir;
    DesktopShortcuts desktop(dir.path());
    // The bytes stand for an accented e, two curly quotes and the euro sign; 0x81 has no character
    // in Windows-1252 and becomes U+FFFD. The literal is split after \x93 because the B of Books
    // is a hex digit and would be read as part of the escape.
    const std::string name =
        "Caf\xe9 \x93"
        "Books\x94 \x80\x81";
    const fs::path file =
        desktop.Update(name, CommandFor("/data/x"), "Shortcut to open " + name, "");
    ExpectValid(file);
    const auto read = DesktopShortcuts::Read(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, "Caf\u00e9 \u201cBooks\u201d \u20ac\ufffd");
    EXPECT_EQ(read->description, "Shortcut to open Caf\u00e9 \u201cBooks\u201d \u20ac\ufffd");
    // A name already in UTF-8 stays as it is.
    const fs::path utf8 = desktop.Update("Z\u00fcrich", CommandFor("/data/y"), "", "");
    ExpectValid(utf8);
    EXPECT_EQ(DesktopShortcuts::Read(utf8)->name, "Z\u00fcrich");
}

}  // namespace
