// Sticky notes: the notes file of each version read, written back in the newest layout, saves
// that cannot be written, damaged files kept aside.
#include "book/StickyNoteList.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/core/FileFault.h"
#include "support/core/V5R_Exception.h"
#include "tests/testing/FileSizeLimit.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using Kv::StickyNote;
using Kv::StickyNoteList;
using varolis::testing::ScratchDir;

// The location gets a page and a point but no rectangle, and its section is set separately. The
// point is not kept in the notes file, which stores rectangles.
std::shared_ptr<StickyNote> NoteAt(std::int32_t section, std::int32_t page,
                                   const std::string& text) {
    auto note = std::make_shared<StickyNote>();
    Kv::PageLocation location(page, 10, 20);
    location.SetSectionIndex(section);
    note->SetLocation(location);
    note->SetText(text);
    return note;
}

TEST(StickyNoteList, FileNameUsesTheFoldersLastSeparator) {
    struct Case {
        const char* folder;
        const char* code;
        std::int32_t year;
        const char* file;
    };
    // The file is named after code and year, and joined with whichever separator comes last in the
    // folder. A folder that already ends in one gets a second, and "C:notes" has only its colon to
    // offer.
    const Case cases[] = {
        {"C:\\notes", "AB", 5, "C:\\notes\\AB5.kvq"},
        {"D:\\n\\", "XY", 10, "D:\\n\\\\XY10.kvq"},
        {"/home/u/notes", "AB", 7, "/home/u/notes/AB7.kvq"},
        {"C:notes", "AB", 5, "C:notes:AB5.kvq"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StickyNoteList(c.folder, c.code, c.year).GetFileName(), c.file) << c.folder;
    }
}

// These are the fields that differ between the versions; the values common to the three files are
// written out in the checks.
struct VersionCase {
    const char* name;
    const char* file;
    std::int32_t kind;
    std::array<std::uint8_t, 3> colour;
    const char* cataloguePath;
    std::int32_t section;
    const char* articleTitle;
    const char* sectionName;
    std::int32_t sectionType;
};

TEST(StickyNoteList, ReadsEveryFileVersion) {
    // Version 1.0.0 goes from the text straight to time, collapsed flag, page and rectangle. 1.1.0
    // puts catalogue path, code, year and section before the page, and article title, section name
    // and type after the rectangle. 1.2.0 adds kind and three colour values before the time.
    // Missing fields get defaults such as yellow. The first file also shows that a dot after the
    // version is accepted.
    const VersionCase cases[] = {
        {"1.0.0",
         "1.0.0.\n5\n** StickyNote **\n3\nTitle\n2\nline one\nline two\n1000\n1\n"
         "4\n1.5\n2.5\n30\n40\n",
         0,
         {255, 255, 0},
         "",
         0,
         "",
         "",
         0},
        {"1.1.0",
         "1.1.0\n5\n** StickyNote **\n3\nTitle\n2\nline one\nline two\n1000\n1\n"
         "/cat\nAB\n5\n2\n4\n1.5\n2.5\n30\n40\nx1\nx2\n9\n",
         0,
         {255, 255, 0},
         "/cat",
         2,
         "x1",
         "x2",
         9},
        {"1.2.0 written on Windows",
         "1.2.0\r\n5\r\n** StickyNote **\r\n3\r\nTitle\r\n2\r\nline one\r\nline two\r\n1\r\n"
         "10\r\n20\r\n30\r\n1000\r\n1\r\n/cat\r\nAB\r\n5\r\n2\r\n4\r\n1.5\r\n2.5\r\n30\r\n40\r\n"
         "x1\r\nx2\r\n9\r\n",
         1,
         {10, 20, 30},
         "/cat",
         2,
         "x1",
         "x2",
         9},
    };
    for (const VersionCase& c : cases) {
        ScratchDir dir;
        dir.Write("AB5.kvq", c.file);
        StickyNoteList list(dir.path().string(), "AB", 5);
        ASSERT_EQ(list.GetNotes().size(), 1u) << c.name;
        const StickyNote& note = *list.GetNotes()[0];
        EXPECT_EQ(note.GetId(), 3) << c.name;
        EXPECT_EQ(note.GetTitle(), "Title") << c.name;
        EXPECT_EQ(note.GetText(), "line one\nline two") << c.name;
        EXPECT_EQ(note.GetKind(), c.kind) << c.name;
        EXPECT_EQ(note.GetColor(), c.colour) << c.name;
        EXPECT_EQ(note.GetTime(), 1000) << c.name;
        EXPECT_TRUE(note.IsCollapsed()) << c.name;
        EXPECT_FALSE(note.IsModified()) << c.name;
        EXPECT_EQ(note.GetLocation().GetCataloguePath(), c.cataloguePath) << c.name;
        EXPECT_EQ(note.GetLocation().GetSectionIndex(), c.section) << c.name;
        EXPECT_EQ(note.GetLocation().GetPageIndex(), 4) << c.name;
        ASSERT_EQ(note.GetLocation().GetRectangles().size(), 1u) << c.name;
        EXPECT_EQ(note.GetLocation().GetRectangles()[0], v5r::Rect(1.5, 2.5, 30, 40)) << c.name;
        EXPECT_EQ(note.GetArticleTitle(), c.articleTitle) << c.name;
        EXPECT_EQ(note.GetSectionName(), c.sectionName) << c.name;
        EXPECT_EQ(note.GetSectionType(), c.sectionType) << c.name;
        // The next id comes from the file's second line, not from the highest note id, which is 3
        // here.
        EXPECT_EQ(list.GetNextId(), 5) << c.name;
        EXPECT_TRUE(list.GetLoadReport().empty()) << c.name;
        EXPECT_FALSE(list.IsModified()) << c.name;
    }
}

TEST(StickyNoteList, AnOldFileIsWrittenBackInTheNewestLayout) {
    ScratchDir dir;
    dir.Write("AB5.kvq",
              "1.0.0\n5\n** StickyNote **\n3\n\n1\nnote\n1000\n0\n4\n1.5\n2.5\n30\n40\n");
    StickyNoteList list(dir.path().string(), "AB", 5);
    // Changing a note is what makes the list write at all, since an unmodified list leaves its
    // file alone.
    list.GetNotes()[0]->SetTitle("Named");
    ASSERT_TRUE(list.Save());
    // The book model writes its text files with the line ends of their Windows origin.
    std::string written = ScratchDir::Read(dir / "AB5.kvq");
    std::erase(written, '\r');
    // The fields the old layout lacks are written with their defaults: kind 0 and colour 255, 255,
    // 0 before the time, then an empty path and code with year 0 and section 0 before page 4, and
    // two empty names and type 0 at the end. The next id stays 5.
    EXPECT_EQ(written,
              "1.2.0\n5\n** StickyNote **\n3\nNamed\n1\nnote\n0\n255\n255\n0\n1000\n0\n"
              "\n\n0\n0\n4\n1.5\n2.5\n30\n40\n\n\n0\n");
}

TEST(StickyNoteList, NotesReadBackAsTheyWereWritten) {
    ScratchDir dir;
    dir.Write("AB5.kvq", "1.2.0\n7\n");
    // The file stores a text as a line count and its lines, so empty texts and trailing breaks are
    // the cases where a line could get lost or be added.
    const char* texts[] = {"one\ntwo", "", "ends with a break\n", "\n\n"};
    {
        StickyNoteList list(dir.path().string(), "AB", 5);
        // Adding hands out the ids, starting with the 7 in the file: the four notes get 7 to 10,
        // which leaves 11 as the next.
        for (const char* text : texts) list.Add(NoteAt(1, 2, text));
        list.GetNotes()[1]->SetKind(StickyNote::kHighlight);
        // The colour is one number with red in its lowest byte, so 0x00302010 reads back as 0x10,
        // 0x20, 0x30.
        list.GetNotes()[1]->SetColor(0x00302010);
        list.GetNotes()[2]->SetArticleTitle("Plumbers");
        list.GetNotes()[2]->SetSectionName("Yellow Pages");
        list.GetNotes()[2]->SetSectionType(4);
        ASSERT_TRUE(list.Save());
        EXPECT_FALSE(list.IsModified());
    }
    StickyNoteList list(dir.path().string(), "AB", 5);
    ASSERT_EQ(list.GetNotes().size(), std::size(texts));
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        const StickyNote& note = *list.GetNotes()[i];
        EXPECT_EQ(note.GetText(), texts[i]) << i;
        EXPECT_EQ(note.GetId(), static_cast<std::int32_t>(7 + i));
        // A note without rectangles comes back with one empty rectangle.
        ASSERT_EQ(note.GetLocation().GetRectangles().size(), 1u);
        EXPECT_EQ(note.GetLocation().GetRectangles()[0], v5r::Rect());
    }
    EXPECT_EQ(list.GetNotes()[1]->GetKind(), StickyNote::kHighlight);
    EXPECT_EQ(list.GetNotes()[1]->GetColor(), (std::array<std::uint8_t, 3>{0x10, 0x20, 0x30}));
    EXPECT_EQ(list.GetNotes()[2]->GetArticleTitle(), "Plumbers");
    EXPECT_EQ(list.GetNotes()[2]->GetSectionName(), "Yellow Pages");
    EXPECT_EQ(list.GetNotes()[2]->GetSectionType(), 4);
    EXPECT_EQ(list.GetNextId(), 11);
    // Both section and page must match: all four notes are in section 1 on page 2, so page 3 and
    // section 0 have none.
    EXPECT_EQ(list.GetNotesAt(1, 2).size(), std::size(texts));
    EXPECT_TRUE(list.GetNotesAt(1, 3).empty());
    EXPECT_TRUE(list.GetNotesForSection(0).empty());
}

TEST(StickyNoteList, RemovingAnUnknownNoteChangesNothing) {
    ScratchDir dir;
    const std::string file =
        "1.2.0\n1\n** StickyNote **\n0\n\n1\nx\n0\n255\n255\n0\n5\n0\n"
        "\n\n0\n0\n0\n0\n0\n0\n0\n\n\n0\n";
    dir.Write("AB5.kvq", file);
    StickyNoteList list(dir.path().string(), "AB", 5);
    auto stranger = std::make_shared<StickyNote>();
    stranger->SetId(42);
    list.Remove(stranger);
    EXPECT_FALSE(list.IsModified());
    // With the file gone, any write would bring it back. The save reports success and writes
    // nothing, because nothing was changed.
    fs::remove(dir / "AB5.kvq");
    EXPECT_TRUE(list.Save());
    EXPECT_FALSE(fs::exists(dir / "AB5.kvq"));
}

TEST(StickyNoteList, ASaveThatCannotBeWrittenKeepsTheNotesAndTheOldFile) {
    ScratchDir dir;
    StickyNoteList list(dir.path().string(), "AB", 5);
    list.Add(NoteAt(0, 0, "first"));
    ASSERT_TRUE(list.Save());
    const std::string old = ScratchDir::Read(dir / "AB5.kvq");
    // This note alone is 64 KiB, far above the limit of 4096 bytes set below, so the new file
    // cannot be completed.
    list.Add(NoteAt(0, 1, std::string(64 * 1024, 'n')));
    bool saved = true;
    {
        // The limit holds only while this object lives. It ends before the checks, which read
        // files and may print output themselves.
        varolis::testing::FileSizeLimit limit(4096);
        saved = list.Save();
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(list.IsModified());
    // The single note stays marked as changed as well as the list, so that a later save still
    // knows it has work to do.
    EXPECT_TRUE(list.GetNotes()[1]->IsModified());
    EXPECT_EQ(ScratchDir::Read(dir / "AB5.kvq"), old);
    // One entry in the folder means that the failed save left no partly written file beside the
    // old one.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    // Once there is room again, the same notes are written.
    ASSERT_TRUE(list.Save());
    EXPECT_EQ(StickyNoteList(dir.path().string(), "AB", 5).GetNotes().size(), 2u);
}

TEST(StickyNoteList, ANewFolderIsMadeOnTheFirstSave) {
    ScratchDir dir;
    StickyNoteList list((dir / "a" / "b").string(), "AB", 5);
    // A missing folder reads as a list without notes. Only the save creates it, here with both of
    // its levels.
    EXPECT_TRUE(list.GetNotes().empty());
    list.Add(NoteAt(0, 0, "x"));
    ASSERT_TRUE(list.Save());
    EXPECT_TRUE(fs::exists(dir / "a" / "b" / "AB5.kvq"));
}

TEST(StickyNoteList, ADamagedFileIsKeptAsideAndReported) {
    struct Case {
        const char* name;
        const char* file;
        // Notes read completely before the damage are kept; the one where reading failed is not.
        std::size_t notesKept;
    };
    // In the last case the second note has "noon" where its time belongs, so the first note stays
    // and the second is dropped.
    const Case cases[] = {
        {"no version", "garbage\n1\n", 0},
        {"no next id", "1.2.0\nseven\n", 0},
        {"a word for a number",
         "1.0.0\n5\n** StickyNote **\n1\nT\n1\nx\n1000\n0\n4\n1\n2\n3\n4\n"
         "** StickyNote **\n2\nT\n1\ny\nnoon\n0\n4\n1\n2\n3\n4\n",
         1},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.Write("AB5.kvq", c.file);
        StickyNoteList list(dir.path().string(), "AB", 5);
        EXPECT_EQ(list.GetNotes().size(), c.notesKept) << c.name;
        EXPECT_NE(list.GetLoadReport().find("AB5.kvq.damaged"), std::string::npos)
            << c.name << ": " << list.GetLoadReport();
        // The copy holds the whole file byte for byte, including the parts that could not be read.
        EXPECT_EQ(ScratchDir::Read(dir / "AB5.kvq.damaged"), c.file) << c.name;
        list.Add(NoteAt(0, 0, "new"));
        ASSERT_TRUE(list.Save()) << c.name;
        // The save has now replaced the notes file with the readable notes and the new one, so the
        // copy is the only place where the rest survives. It must not be touched.
        EXPECT_EQ(ScratchDir::Read(dir / "AB5.kvq.damaged"), c.file) << c.name;
        EXPECT_EQ(StickyNoteList(dir.path().string(), "AB", 5).GetNotes().size(), c.notesKept + 1)
            << c.name;
    }
}

// Blank lines at the top, between notes and at the end separate nothing: every note is read
// and kept by the next save, and the file is not taken for a damaged one.
TEST(StickyNoteList, BlankLinesAroundNotesAreSkipped) {
    const std::string note1 = "** StickyNote **\n1\nT\n1\nx\n1000\n0\n4\n1\n2\n3\n4\n";
    const std::string note2 = "** StickyNote **\n2\nU\n1\ny\n1000\n0\n4\n1\n2\n3\n4\n";
    // The cases cover one blank line between notes, several after the header, a line with only a
    // space, blanks before the version, and Windows line ends mixed with plain ones.
    const std::string files[] = {
        "1.0.0\n5\n" + note1 + "\n" + note2,
        "1.0.0\n5\n\n\n" + note1 + " \n" + note2 + "\n\n",
        "\n1.0.0\n5\n" + note1 + note2,
        "\r\n1.0.0\r\n5\r\n\r\n" + note1 + "\r\n" + note2,
    };
    for (const std::string& file : files) {
        ScratchDir dir;
        dir.Write("AB5.kvq", file);
        StickyNoteList list(dir.path().string(), "AB", 5);
        ASSERT_EQ(list.GetNotes().size(), 2u) << file;
        EXPECT_EQ(list.GetNotes()[1]->GetTitle(), "U") << file;
        EXPECT_TRUE(list.GetLoadReport().empty()) << list.GetLoadReport();
        EXPECT_FALSE(fs::exists(dir / "AB5.kvq.damaged")) << file;
        // Adding a note forces a rewrite, which would lose the second note if reading had stopped
        // at the blank line.
        list.Add(NoteAt(0, 0, "new"));
        ASSERT_TRUE(list.Save());
        EXPECT_EQ(StickyNoteList(dir.path().string(), "AB", 5).GetNotes().size(), 3u) << file;
    }
}

// A save keeps the notes file's permissions; a new file gets those of the umask.
TEST(StickyNoteList, ASaveKeepsTheFilesModeOrTakesTheUmasks) {
    ScratchDir dir;
    // The umask belongs to the whole process, so it is put back right after the save and before
    // the first ASSERT, which could leave the test early.
    const mode_t saved = umask(027);
    StickyNoteList fresh(dir.path().string(), "AB", 5);
    fresh.Add(NoteAt(0, 0, "x"));
    const bool written = fresh.Save();
    umask(saved);
    ASSERT_TRUE(written);
    // A new file starts from read and write for all, 0666, and the umask 027 takes away group
    // write and everything for others, leaving 0640.
    EXPECT_EQ(fs::status(dir / "AB5.kvq").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::permissions(dir / "AB5.kvq", fs::perms::owner_read | fs::perms::owner_write |
                                         fs::perms::group_read | fs::perms::others_read);
    StickyNoteList list(dir.path().string(), "AB", 5);
    list.Add(NoteAt(0, 1, "y"));
    ASSERT_TRUE(list.Save());
    EXPECT_EQ(fs::status(dir / "AB5.kvq").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
}

// A number field is read as far as it is a number; blanks or words after it on its line are
// skipped, and the file is not taken for a damaged one.
TEST(StickyNoteList, NumberFieldsSkipTheRestOfTheirLine) {
    ScratchDir dir;
    // Each number here is followed by a blank, a tab or a word at least once: "128 red" gives the
    // green value 128 and "1000 s" the time 1000. Text fields such as the title still take their
    // whole line.
    const std::string file =
        "1.2.0\n2 \n** StickyNote **\n1 \nTitle\n1\ntext\n1\t\n0 \n128 red\n255\n1000 s\n1\n"
        "cat\nAB\n5 \n3 \n4 \n10.5 \n20\n30\n40\nx\ny\n7 \n";
    dir.Write("AB5.kvq", file);
    StickyNoteList list(dir.path().string(), "AB", 5);
    ASSERT_EQ(list.GetNotes().size(), 1u);
    EXPECT_TRUE(list.GetLoadReport().empty()) << list.GetLoadReport();
    EXPECT_FALSE(fs::exists(dir / "AB5.kvq.damaged"));
    const StickyNote& note = *list.GetNotes()[0];
    EXPECT_EQ(note.GetId(), 1);
    EXPECT_EQ(note.GetKind(), StickyNote::kHighlight);
    EXPECT_EQ(note.GetColor(), (std::array<std::uint8_t, 3>{0, 128, 255}));
    EXPECT_EQ(note.GetLocation().GetSectionIndex(), 3);
    EXPECT_EQ(note.GetLocation().GetRectangles()[0], v5r::Rect(10.5, 20, 30, 40));
    EXPECT_EQ(list.GetNextId(), 2);
    list.Add(NoteAt(0, 0, "new"));
    ASSERT_TRUE(list.Save());
    EXPECT_EQ(StickyNoteList(dir.path().string(), "AB", 5).GetNotes().size(), 2u);
}

// Notes that could not be read stay in their file until a copy of it is kept.
TEST(StickyNoteList, ADamagedFileThatCannotBeKeptAsideIsNeverSavedOver) {
    ScratchDir dir;
    // At more than 8192 bytes the file is too large to be copied under the limit of 4096 below, so
    // keeping it aside must fail.
    const std::string file = "1.2.0\nseven\n" + std::string(8192, 'n') + "\n";
    dir.Write("AB5.kvq", file);
    // Constructing the list does not read the file yet. The first read has to happen under the
    // limit, or the copy would already have been made.
    StickyNoteList list(dir.path().string(), "AB", 5);
    {
        varolis::testing::FileSizeLimit limit(4096);
        list.Load();
    }
    EXPECT_NE(list.GetLoadReport().find("could not be kept aside"), std::string::npos)
        << list.GetLoadReport();
    EXPECT_FALSE(fs::exists(dir / "AB5.kvq.damaged"));
    list.Add(NoteAt(0, 0, "new"));
    // The limit is gone by now, yet the save is still refused: writing would destroy the only copy
    // of the unread notes.
    EXPECT_FALSE(list.Save());
    EXPECT_TRUE(list.IsModified());
    EXPECT_EQ(ScratchDir::Read(dir / "AB5.kvq"), file);
}

// The highest id a file can hold leaves no id for a new note: refused, never wrapped around.
TEST(StickyNoteList, TheLastIdIsNeverPassed) {
    // 2147483647 is the largest 32-bit id. The first file gives it as the next id; the second
    // gives 5 but holds a note with that largest id, so the next id is raised and stops there
    // because one more would overflow.
    const char* files[] = {
        "1.2.0\n2147483647\n",
        "1.0.0\n5\n** StickyNote **\n2147483647\nT\n1\nx\n1000\n0\n4\n1\n2\n3\n4\n",
    };
    for (const char* file : files) {
        ScratchDir dir;
        dir.Write("AB5.kvq", file);
        StickyNoteList list(dir.path().string(), "AB", 5);
        EXPECT_EQ(list.GetNextId(), 2147483647) << file;
        EXPECT_THROW(list.Add(NoteAt(0, 0, "new")), V5R_EXCEPTION) << file;
        // The refused note has not used up or changed the id.
        EXPECT_EQ(list.GetNextId(), 2147483647) << file;
    }
}

// Loading the same damaged file again keeps no further copy; other damage gets its own.
TEST(StickyNoteList, OneCopyAsidePerDamagedContent) {
    ScratchDir dir;
    dir.Write("AB5.kvq", "garbage\n1\n");
    for (int load = 0; load < 3; ++load) {
        StickyNoteList list(dir.path().string(), "AB", 5);
        list.Load();
        // Each round uses a new list and finds the same bytes already kept, so the report names
        // the first copy again instead of a second one.
        EXPECT_NE(list.GetLoadReport().find("kept as " + (dir / "AB5.kvq.damaged").string()),
                  std::string::npos)
            << list.GetLoadReport();
    }
    // The name ending in .damaged is now taken by other content, so this file's copy gets a number
    // after it.
    dir.Write("AB5.kvq", "other garbage\n1\n");
    for (int load = 0; load < 2; ++load) StickyNoteList(dir.path().string(), "AB", 5).Load();
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) files += entry.is_regular_file();
    // The three are the notes file and one copy for each of the two damaged contents, after five
    // explicit loads.
    EXPECT_EQ(files, 3u);
    EXPECT_EQ(ScratchDir::Read(dir / "AB5.kvq.damaged1"), "other garbage\n1\n");
}

// A notes file that is a link (notes kept on another disk) stays a link: the save replaces
// the file it leads to.
TEST(StickyNoteList, ASaveWritesThroughALinkedNotesFile) {
    ScratchDir dir;
    fs::create_directories(dir / "elsewhere");
    dir.Write("elsewhere/real.kvq", "1.2.0\n0\n");
    fs::create_directories(dir / "notes");
    fs::create_symlink(dir / "elsewhere/real.kvq", dir / "notes/AB5.kvq");
    StickyNoteList list((dir / "notes").string(), "AB", 5);
    list.Add(NoteAt(0, 0, "through the link"));
    ASSERT_TRUE(list.Save());
    // Putting a new file in place of the link itself would turn it into a plain file and leave the
    // real notes out of date.
    EXPECT_TRUE(fs::is_symlink(dir / "notes/AB5.kvq"));
    EXPECT_EQ(StickyNoteList((dir / "notes").string(), "AB", 5).GetNotes().size(), 1u);
    EXPECT_NE(ScratchDir::Read(dir / "elsewhere/real.kvq").find("through the link"),
              std::string::npos);
}

// A notes file cut short anywhere in its last note is told and kept aside before a save
// rewrites it. The notes before the cut stay, and so does the cut note once its place was read
// (it lacks only its last fields); a note cut before its place is left out, so no note without
// a page, book or rectangle is ever written back.
TEST(StickyNoteList, AFileCutShortIsKeptAsideAndReported) {
    // This note is complete, with section 2 and page 7, and must survive each of the cuts below.
    const std::string first =
        "** StickyNote **\n1\nFirst\n1\nkept\n0\n255\n255\n0\n1000\n0\ncat\nAB\n5\n2\n"
        "7\n1\n2\n3\n4\nx\ny\n9\n";
    // This one ends after its article title. Only section name and section type are missing, so
    // even the uncut string is a note cut short.
    const std::string second =
        "** StickyNote **\n2\nSecond\n2\nline one\nline two\n1\n0\n0\n255\n2000\n1\ncat\nAB\n5\n3\n"
        "8\n10\n20\n30\n40\narticle\n";
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> titles;
    };
    const std::string head = "1.2.0\n5\n" + first;
    // The cuts move forward through the second note. The first four fall before its rectangle is
    // complete and drop it: "inside the rectangle" keeps 10 and 20 but loses 30 and 40. The last
    // falls after it, so the note stays.
    const Case cases[] = {
        {"after the note's header", head + "** StickyNote **\n", {"First"}},
        {"inside the text", head + second.substr(0, second.find("line two")), {"First"}},
        {"before the place", head + second.substr(0, second.find("cat\n")), {"First"}},
        {"inside the rectangle", head + second.substr(0, second.find("30\n")), {"First"}},
        {"in the last fields", head + second, {"First", "Second"}},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.Write("AB5.kvq", c.file);
        StickyNoteList list(dir.path().string(), "AB", 5);
        std::vector<std::string> titles;
        for (const auto& note : list.GetNotes()) titles.push_back(note->GetTitle());
        EXPECT_EQ(titles, c.titles) << c.name;
        // Finding the text at position 0 means that the report opens with the usual message for a
        // damaged file, which names the notes file.
        EXPECT_EQ(list.GetLoadReport().rfind(v5r::FileFault::Text((dir / "AB5.kvq").string(),
                                                                  v5r::FileFault::Kind::kDamaged),
                                             0),
                  0u)
            << c.name << ": " << list.GetLoadReport();
        EXPECT_NE(list.GetLoadReport().find("kept as " + (dir / "AB5.kvq.damaged").string()),
                  std::string::npos)
            << c.name << ": " << list.GetLoadReport();
        EXPECT_EQ(ScratchDir::Read(dir / "AB5.kvq.damaged"), c.file) << c.name;
        if (c.titles.size() == 2) {
            const StickyNote& cut = *list.GetNotes()[1];
            EXPECT_EQ(cut.GetText(), "line one\nline two") << c.name;
            EXPECT_EQ(cut.GetLocation().GetBookCode(), "AB") << c.name;
            EXPECT_EQ(cut.GetLocation().GetPageIndex(), 8) << c.name;
            EXPECT_EQ(cut.GetLocation().GetRectangles().at(0), v5r::Rect(10, 20, 30, 40)) << c.name;
            EXPECT_EQ(cut.GetArticleTitle(), "article") << c.name;
        }

        // The new note goes on page 4, so with the others on 7 and 8 a page of 0 in the loop below
        // can only come from a note whose place was not read.
        list.Add(NoteAt(0, 4, "new"));
        ASSERT_TRUE(list.Save()) << c.name;
        EXPECT_EQ(ScratchDir::Read(dir / "AB5.kvq.damaged"), c.file) << c.name;
        StickyNoteList again(dir.path().string(), "AB", 5);
        // The rewritten file is whole again: the note that lacked its last fields now has them,
        // and loading it reports nothing.
        EXPECT_TRUE(again.GetLoadReport().empty()) << c.name << ": " << again.GetLoadReport();
        ASSERT_EQ(again.GetNotes().size(), c.titles.size() + 1) << c.name;
        for (const auto& note : again.GetNotes())
            EXPECT_NE(note->GetLocation().GetPageIndex(), 0) << c.name << ": " << note->GetTitle();
    }
}

TEST(StickyNoteList, TheSampleNotesReadAndSaveInTheNewestLayout) {
    // The list looks for a file named after code and year, so yel26.kvq must be opened with "yel"
    // and 26. It is copied first because the test saves over it.
    const fs::path sample = fs::path(VAROLIS_SAMPLE_DIR) / "notes" / "yel26.kvq";
    ASSERT_TRUE(fs::exists(sample)) << "the build makes the sample";
    ScratchDir dir;
    fs::copy_file(sample, dir / "yel26.kvq");
    StickyNoteList list(dir.path().string(), "yel", 26);
    ASSERT_EQ(list.GetNotes().size(), 2u);
    EXPECT_EQ(list.GetNotes()[0]->GetText(), "First ferry 6:40\nLast ferry 23:10");
    EXPECT_EQ(list.GetNotes()[0]->GetTextForExport(), "Ferry times");
    EXPECT_EQ(list.GetNotes()[1]->GetTextForExport(), "Call before noon");
    EXPECT_EQ(list.GetNotesAt(0, 1).size(), 1u);
    EXPECT_EQ(list.GetNotes()[1]->GetLocation().GetRectangles()[0], v5r::Rect(36, 500, 120, 12));
    // The change makes the list modified, so the save really rewrites the file and the second list
    // reads the new layout.
    list.GetNotes()[1]->SetKind(StickyNote::kHighlight);
    ASSERT_TRUE(list.Save());
    StickyNoteList again(dir.path().string(), "yel", 26);
    ASSERT_EQ(again.GetNotes().size(), 2u);
    EXPECT_EQ(again.GetNotes()[1]->GetKind(), StickyNote::kHighlight);
    EXPECT_EQ(again.GetNotes()[0]->GetLocation().GetBookCode(), "yel");
    // Saving does not use up ids: the next one is still 4 after the rewrite.
    EXPECT_EQ(again.GetNextId(), 4);
}

// A title wins over the text. Without one only the text up to its first line break is exported, so
// "first\nsecond" gives "first".
TEST(StickyNote, ExportTextIsTheTitleOrTheFirstLine) {
    StickyNote note;
    note.SetText("first\nsecond");
    EXPECT_EQ(note.GetTextForExport(), "first");
    note.SetTitle("Title");
    EXPECT_EQ(note.GetTextForExport(), "Title");
}

}  // namespace
