// The tear-page model: presentations, brochures and pages made, copied, moved, renamed and
// removed as the tree's commands do it, and each result read back from the saved files as the
// next start of the program reads them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "support/core/FileFault.h"
#include "support/core/V5R_Exception.h"
#include "support/streams/FileCopy.h"
#include "tests/testing/FileSizeLimit.h"
#include "tests/testing/Process.h"
#include "tests/ui/tearpages/TearPageFixture.h"
#include "ui/listings/CleanFileName.h"
#include "ui/tabs/tearpages/TearPageViewAdjustment.h"

namespace {

namespace fs = std::filesystem;
using Tabs::TearPages::TearPageModel;
using Tabs::TearPages::TearPagePlace;
using Tabs::TearPages::TearPageViewAdjustment;
using varolis::testing::Outline;
using varolis::testing::TearPageFixture;

// Two presentations: A with brochures a1 (zero, one, two) and a2 (three), B with b1 (four).
struct SampleTears : TearPageFixture {
    // Builds the sample in memory only. A test that needs the files on disk has to call Save
    // itself.
    SampleTears() {
        Kv::Book& a = model_.AddPresentation("A");
        Kv::SectionPDF& a1 = TearPageModel::AddBrochure(a, "a1");
        for (int i = 0; i < 3; ++i) a1.AppendPage(Source(i), words[static_cast<std::size_t>(i)]);
        TearPageModel::AddBrochure(a, "a2").AppendPage(Source(3), "three");
        TearPageModel::AddBrochure(model_.AddPresentation("B"), "b1").AppendPage(Source(4), "four");
    }

    // Declared before model_, which is built on it and is therefore destroyed first.
    Kv::Archive catalogue_{"TearPages", v5r::Version()};
    TearPageModel model_{catalogue_, v5r::Version(), Folder().string()};
};

// Each change is checked twice: in memory right after it is made, then from the files after a
// save. A mismatch in the first check points at the change itself, one in the second alone at
// saving or reading.
TEST(TearPageModel, EveryChangeReadsBackFromTheSavedFiles) {
    using Change = std::function<void(TearPageModel&)>;
    // The first number is the kind of item: 0 a presentation, 1 a brochure, 2 a page. The others
    // are zero-based indexes of presentation, brochure and page, with -1 for the levels below the
    // item. So {2, 0, 0, 1} is the page "one" in a1 of A.
    const TearPagePlace presentationA{0, 0, -1, -1};
    const TearPagePlace presentationB{0, 1, -1, -1};
    const TearPagePlace a1{1, 0, 0, -1};
    const TearPagePlace a2{1, 0, 1, -1};
    const TearPagePlace b1{1, 1, 0, -1};
    const TearPagePlace pageOne{2, 0, 0, 1};
    const TearPagePlace pageTwo{2, 0, 0, 2};
    const TearPagePlace pageFour{2, 1, 0, 0};
    // The name given to Drop shows only where a page is copied within its own brochure; a copy
    // into another brochure keeps the page's name. Moving "two" to the front of a1 shifts the
    // original from index 2 to 3, so removing index 2 would wrongly leave two,zero,two. Dropping A
    // on b1 puts each brochure's pages in front in turn: first zero,one,two,four, then three ahead
    // of them.
    const struct {
        const char* name;
        Change change;
        const char* outline;
    } cases[] = {
        {"nothing", [](TearPageModel&) {}, "A{a1[zero,one,two]a2[three]}B{b1[four]}"},
        {"rename a page", [&](TearPageModel& m) { m.Rename(pageOne, "uno"); },
         "A{a1[zero,uno,two]a2[three]}B{b1[four]}"},
        {"rename a brochure and a presentation",
         [&](TearPageModel& m) {
             // Places are indexes, not names, so the first rename does not disturb the place used
             // by the second.
             m.Rename(a2, "second");
             m.Rename(presentationB, "Bee");
         },
         "A{a1[zero,one,two]second[three]}Bee{b1[four]}"},
        {"duplicate a page goes right after it",
         [&](TearPageModel& m) { m.Duplicate(pageOne, "Copy of one"); },
         "A{a1[zero,one,Copy of one,two]a2[three]}B{b1[four]}"},
        {"duplicate a brochure appends it",
         [&](TearPageModel& m) { m.Duplicate(a2, "Copy of a2"); },
         "A{a1[zero,one,two]a2[three]Copy of a2[three]}B{b1[four]}"},
        {"duplicate a presentation",
         [&](TearPageModel& m) { m.Duplicate(presentationB, "Copy of B"); },
         "A{a1[zero,one,two]a2[three]}B{b1[four]}Copy of B{b1[four]}"},
        {"duplicate a presentation whose brochures share a name keeps every page in order",
         [&](TearPageModel& m) {
             // Gives both brochures of A the same name. The copy joins them into one a1, with the
             // pages of the first followed by those of the second.
             m.Rename(a2, "a1");
             m.Duplicate(presentationA, "Copy of A");
         },
         "A{a1[zero,one,two]a1[three]}B{b1[four]}Copy of A{a1[zero,one,two,three]}"},
        {"copy a page onto a page of another brochure goes after it",
         [&](TearPageModel& m) { m.Drop(pageOne, pageFour, false, "Copy of one"); },
         "A{a1[zero,one,two]a2[three]}B{b1[four,one]}"},
        {"copy a page onto its own brochure duplicates it",
         [&](TearPageModel& m) { m.Drop(pageTwo, a1, false, "Copy of two"); },
         "A{a1[zero,one,two,Copy of two]a2[three]}B{b1[four]}"},
        {"move a page to an earlier place removes the original, not the copy",
         [&](TearPageModel& m) { m.Drop(pageTwo, a1, true, ""); },
         "A{a1[two,zero,one]a2[three]}B{b1[four]}"},
        {"move a page onto a brochure puts it first",
         [&](TearPageModel& m) { m.Drop(pageFour, a2, true, ""); },
         "A{a1[zero,one,two]a2[four,three]}B{b1[]}"},
        {"move a brochure onto its own presentation moves it to the end",
         [&](TearPageModel& m) { m.Drop(a1, presentationA, true, ""); },
         "A{a2[three]a1[zero,one,two]}B{b1[four]}"},
        {"copy a brochure onto another presentation",
         [&](TearPageModel& m) { m.Drop(a1, presentationB, false, ""); },
         "A{a1[zero,one,two]a2[three]}B{b1[four]a1[zero,one,two]}"},
        {"copy a brochure onto a page", [&](TearPageModel& m) { m.Drop(a2, pageOne, false, ""); },
         "A{a1[zero,one,three,two]a2[three]}B{b1[four]}"},
        {"move a presentation onto a brochure: the last brochure's pages come first",
         [&](TearPageModel& m) { m.Drop(presentationA, b1, true, ""); },
         "B{b1[three,zero,one,two,four]}"},
        {"copy a presentation onto a presentation merges brochures by name",
         [&](TearPageModel& m) {
             // "A2" differs from a2 only in case, so this also shows that brochures are matched
             // without regard to case. The page three lands ahead of four in the matching
             // brochure, while a1 finds no match and is added at the end.
             m.Rename(b1, "A2");
             m.Drop(presentationA, presentationB, false, "");
         },
         "A{a1[zero,one,two]a2[three]}B{A2[three,four]a1[zero,one,two]}"},
        {"delete a page, a brochure, a presentation",
         [&](TearPageModel& m) {
             // The order keeps the later places valid: taking a page out of a1 leaves a2 at index
             // 1, and taking a2 out leaves B at index 1.
             m.Remove(pageOne);
             m.Remove(a2);
             m.Remove(presentationB);
         },
         "A{a1[zero,two]}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new sample for each case, because the places in the table are indexes into the
        // unchanged one.
        SampleTears fresh;
        c.change(fresh.model_);
        EXPECT_EQ(Outline(fresh.catalogue_), c.outline);
        // Stops here on a failed save, as the file would then say nothing about the change.
        ASSERT_TRUE(fresh.model_.Save());
        EXPECT_EQ(fresh.Reread(), c.outline);
    }
}

// Saves while files may grow to no more than a few bytes: every write fails, with false or with
// the exception of the file's writer.
bool SaveWithFilesCut(TearPageModel& model) {
    // The limit lasts as long as this object, so it ends on return and on an exception alike, and
    // the next save can write again.
    const varolis::testing::FileSizeLimit limit(16);
    try {
        return model.Save();
    } catch (const V5R_EXCEPTION&) {
        // Only this exception type counts as a failed save; another type passes through and fails
        // the test.
        return false;
    }
}

// The text of the book files in the folder.
std::string BookFiles(const fs::path& folder) {
    std::string text;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        // Only book files are joined, recognized by an extension wholly in lower or upper case, so
        // the text changes only when a book is rewritten, added or removed.
        const std::string extension = entry.path().extension().string();
        if (extension == ".kvb" || extension == ".KVB")
            text += varolis::testing::ScratchDir::Read(entry.path());
    }
    return text;
}

// A brochure's file stays until its book is written without it: a program killed, or a write
// failing, between the change and the save leaves a book whose brochures all have their files.
// (The files are read back once, after the last save: a book file read earlier in the same
// second may come back from the program's file cache.)
TEST(TearPageModel, ARemovedBrochuresFileGoesOnlyOnceTheBookWithoutItIsWritten) {
    // With drop set the item is moved, otherwise it is deleted. The source is always a brochure of
    // A, so A's book is the one that has to lose the file name.
    const struct {
        const char* name;
        TearPagePlace source;
        bool drop;
        const char* outline;
    } cases[] = {
        {"delete", {1, 0, 1, -1}, false, "A{a1[zero,one,two]}B{b1[four]}"},
        {"move onto another presentation", {1, 0, 1, -1}, true,
         "A{a1[zero,one,two]}B{b1[four]a2[three]}"},
        {"move onto its own presentation", {1, 0, 0, -1}, true,
         "A{a2[three]a1[zero,one,two]}B{b1[four]}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SampleTears tears;
        // The first save puts the book and its brochures on disk, which gives the later steps
        // something to preserve.
        ASSERT_TRUE(tears.model_.Save());
        const fs::path bookA = tears.model_.Presentation(0)->GetFolder();
        // This reference is used only before the change, which takes the brochure out of the
        // model. Its path and file name are copied now for the checks that follow.
        const Kv::SectionPDF& removed = *tears.model_.Brochure(0, c.source.brochure);
        const fs::path file = removed.GetPdfPath();
        const std::string fileName = removed.GetPdfFileName();
        const std::string before = BookFiles(bookA);
        // The book refers to the brochure by file name. Without this check, the later search that
        // expects not to find the name could pass for a book that never held it.
        ASSERT_NE(before.find(fileName), std::string::npos);
        const std::string bytes = varolis::testing::ScratchDir::Read(file);
        ASSERT_FALSE(bytes.empty());
        if (c.drop) {
            // Brochure index 1 goes to presentation 1, which is B; index 0 goes to presentation 0,
            // its own. In the latter case the moved brochure must get another file name, since the
            // old one may no longer stand in A's book.
            tears.model_.Drop(c.source, {0, c.source.brochure ? 1 : 0, -1, -1}, true, "");
        } else {
            tears.model_.Remove(c.source);
        }
        // The change alone touches nothing on disk.
        EXPECT_EQ(varolis::testing::ScratchDir::Read(file), bytes);
        // The failed save must leave both the book and the brochure's file as they were, so that
        // they still fit together.
        EXPECT_FALSE(SaveWithFilesCut(tears.model_));
        EXPECT_EQ(BookFiles(bookA), before);
        EXPECT_EQ(varolis::testing::ScratchDir::Read(file), bytes);
        // The failure must not lose the pending removal: this second save writes the book without
        // the brochure, and only then may the file go.
        ASSERT_TRUE(tears.model_.Save());
        EXPECT_EQ(BookFiles(bookA).find(fileName), std::string::npos);
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(tears.Reread(), c.outline);
    }
}

// A brochure whose last page is deleted or moved away stays, without pages: it is saved and
// reads back empty, the saves after it keep working, and it takes pages again.
TEST(TearPageModel, ABrochureLeftWithoutPagesIsSavedAndTakesPagesAgain) {
    using Change = std::function<void(TearPageModel&)>;
    // The only page of a2, so taking it away leaves that brochure empty.
    const TearPagePlace pageThree{2, 0, 1, 0};
    const struct {
        const char* name;
        Change change;
        const char* emptied;
    } cases[] = {
        {"delete", [&](TearPageModel& m) { m.Remove(pageThree); },
         "A{a1[zero,one,two]a2[]}B{b1[four]}"},
        {"move away", [&](TearPageModel& m) { m.Drop(pageThree, {1, 1, 0, -1}, true, ""); },
         "A{a1[zero,one,two]a2[]}B{b1[three,four]}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SampleTears tears;
        ASSERT_TRUE(tears.model_.Save());
        // Kept to show at the end that the refilled brochure is still stored in the same file.
        const fs::path file = tears.model_.Brochure(0, 1)->GetPdfPath();
        c.change(tears.model_);
        EXPECT_EQ(tears.model_.SaveAndDescribe(), "");
        EXPECT_EQ(tears.Reread(), c.emptied);

        // Changes a different brochure, so this save has to get past the empty a2 without a change
        // to a2 itself.
        tears.model_.Rename({2, 0, 0, 1}, "uno");
        EXPECT_EQ(tears.model_.SaveAndDescribe(), "");
        // Copies "zero" from a1 into the empty a2, leaving the original in place.
        tears.model_.Drop({2, 0, 0, 0}, {1, 0, 1, -1}, false, "");
        EXPECT_EQ(tears.model_.SaveAndDescribe(), "");
        // The expected outline is derived from the emptied one. For the delete case it becomes
        // A{a1[zero,uno,two]a2[zero]}B{b1[four]}.
        std::string refilled = c.emptied;
        refilled.replace(refilled.find("one"), 3, "uno");
        refilled.replace(refilled.find("a2[]"), 4, "a2[zero]");
        EXPECT_EQ(tears.Reread(), refilled);
        EXPECT_EQ(tears.model_.Brochure(0, 1)->GetPdfPath(), file.string());
        const fs::path plain = tears.dir_ / "a2.pdf";
        ASSERT_EQ(v5r::CopyFile(file.string(), plain.string(), 0, 0), 1);
        // qpdf exits with 0 only when it finds neither errors nor warnings, so the refilled file
        // has to be a sound PDF and not merely one this program can read.
        EXPECT_EQ(varolis::testing::RunProgram({"qpdf", "--check", plain.string()}), 0);
    }
}

// The user's own files damaged after they were written: a presentation whose book file is gone
// has no brochures, a brochure whose file is cut short has no pages, each says why, naming its
// file, and the places the tree asks for stay inside what is left.
TEST(TearPageModel, APresentationOrBrochureThatCannotBeReadHasNothingInItAndSaysWhy) {
    SampleTears tears;
    ASSERT_TRUE(tears.model_.Save());
    Kv::Book& a = *tears.model_.Presentation(0);
    // The two strings are joined as they stand, so the folder has to end in its own separator.
    const fs::path bookFile = a.GetFolder() + a.GetFileName();
    // Both paths are taken while the model is intact; this one is b1 of B, so each presentation
    // gets its own kind of damage.
    const fs::path brochureFile = tears.model_.Brochure(1, 0)->GetPdfPath();
    fs::remove(bookFile);
    fs::resize_file(brochureFile, 300);

    // A second archive and model are needed because the first ones were filled before the damage.
    Kv::Archive again(tears.CatalogueFile().string(), false);
    TearPageModel model(again, v5r::Version(), tears.Folder().string());
    Kv::Book& gone = *model.Presentation(0);
    EXPECT_EQ(TearPageModel::BrochureCount(gone), 0);
    const std::vector<v5r::FileFault> missing = TearPageModel::Faults(gone);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_STREQ(missing[0].what(),
                 v5r::FileFault::Text(bookFile.string(), v5r::FileFault::Kind::kMissing).c_str());
    Kv::Book& cut = *model.Presentation(1);
    // The brochure is still listed, because B's book file is whole; only its pages are lost.
    ASSERT_EQ(TearPageModel::BrochureCount(cut), 1);
    EXPECT_TRUE(TearPageModel::PageNames(*TearPageModel::BrochureOf(cut, 0)).empty());
    const std::vector<v5r::FileFault> damaged = TearPageModel::Faults(cut);
    ASSERT_EQ(damaged.size(), 1u);
    const std::string told =
        v5r::FileFault::Text(brochureFile.string(), v5r::FileFault::Kind::kDamaged);
    EXPECT_STREQ(damaged[0].what(), told.c_str());
    // Complete fills in the levels left at -1. A has no brochure to choose, so its brochure stays
    // -1; B has a brochure but no page in it, so there the page stays -1.
    EXPECT_EQ(model.Complete({0, 0, -1, -1}).brochure, -1);
    EXPECT_EQ(model.Complete({0, 1, -1, -1}).page, -1);
    EXPECT_EQ(Outline(again), "A{}B{b1[]}");
}

TEST(TearPageModel, TheCatalogueFileIsFoundAndRewrittenWhateverItsCase) {
    SampleTears tears;
    const fs::path folder = tears.Folder();
    ASSERT_TRUE(tears.model_.Save());
    // The user's file was written on a system that kept another case.
    fs::rename(tears.CatalogueFile(), folder / "_bksinst.kva");
    // Opened by the new name, so the save below has to write back to that file and not to one with
    // the usual case.
    Kv::Archive reopened((folder / "_bksinst.kva").string(), false);
    TearPageModel again(reopened, v5r::Version(), folder.string());
    again.Rename({0, 0, -1, -1}, "Renamed");
    ASSERT_TRUE(again.Save());
    EXPECT_EQ(tears.Reread(), "Renamed{a1[zero,one,two]a2[three]}B{b1[four]}");
    // A new catalogue saved into the folder also takes the existing file.
    Kv::Archive fresh("TearPages", v5r::Version());
    TearPageModel third(fresh, v5r::Version(), folder.string());
    ASSERT_TRUE(third.Save());
    // Where file names are case-sensitive, a save under another case would leave a second
    // catalogue beside the first. A count of one shows that both saves went to the existing file.
    int catalogues = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".kva" || entry.path().extension() == ".KVA") ++catalogues;
    }
    EXPECT_EQ(catalogues, 1);
    EXPECT_TRUE(fs::exists(folder / "_bksinst.kva"));
}

// Each character that cannot stand in a file name becomes one '-', so the length is kept: the
// question mark, quote and angle bracket before the x give three dashes. Dots may stay when they
// are part of a longer name, as in "..-up".
TEST(CleanFileName, NamesBecomeOneComponentInsideTheirFolder) {
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"Report", "/out/Report"},
        {"../up", "/out/..-up"},
        {"a\\b", "/out/a-b"},
        {"*star|bar", "/out/-star-bar"},
        {"A:B Cover", "/out/A-B Cover"},
        {"what?\"<x>\"", "/out/what---x--"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(IsFileName(c.name)) << c.name;
        EXPECT_EQ(FileNameInFolder("/out", c.name).string(), c.file) << c.name;
    }
    // An empty name or a single dot would mean the folder itself and two dots its parent, so these
    // are refused with an exception instead of being altered.
    for (const char* refused : {"", ".", ".."}) {
        EXPECT_FALSE(IsFileName(refused)) << refused;
        EXPECT_THROW(FileNameInFolder("/out", refused), V5R_EXCEPTION) << refused;
    }
}

// Where the main view goes when it shows a tear page and an item is removed, on A{a1[zero,
// one, two] a2[three]} B{b1[four]}.
TEST(TearPageViewAdjustment, TheViewFollowsWhatStaysOfTheTearPages) {
    // One sample serves the whole table, since the adjustment is worked out before the item is
    // removed and the loop removes nothing.
    SampleTears tears;
    constexpr int kUntouched = TearPageViewAdjustment::kUntouched;
    constexpr int kGone = TearPageViewAdjustment::kPresentationGone;
    constexpr int kNothing = TearPageViewAdjustment::kNothingLeft;
    // The reopened place is counted as it will be after the removal. With page 2 shown and page 0
    // removed, the same page is found at 1. If the shown page 0 goes, the place stays 0, where the
    // next page then stands. Removing the only page of a shown brochure is expected to give the
    // same result as removing the brochure.
    const struct {
        const char* name;
        TearPagePlace shown;
        TearPagePlace removed;
        int code;
        TearPagePlace reopen;
    } cases[] = {
        {"an earlier page", {0, 0, 0, 2}, {2, 0, 0, 0}, 2, {0, 0, 0, 1}},
        {"the shown page", {0, 0, 0, 1}, {2, 0, 0, 1}, 2, {0, 0, 0, 0}},
        {"the shown first page", {0, 0, 0, 0}, {2, 0, 0, 0}, 2, {0, 0, 0, 0}},
        {"a later page", {0, 0, 0, 0}, {2, 0, 0, 2}, kUntouched, {0, 0, 0, 0}},
        {"a page of another brochure", {0, 0, 0, 1}, {2, 0, 1, 0}, kUntouched, {0, 0, 0, 1}},
        {"the only page of the second brochure", {0, 0, 1, 0}, {2, 0, 1, 0}, 1, {0, 0, 0, 0}},
        {"the shown brochure", {0, 0, 1, 0}, {1, 0, 1, -1}, 1, {0, 0, 0, 0}},
        {"the first brochure, shown", {0, 0, 0, 2}, {1, 0, 0, -1}, 1, {0, 0, 0, 0}},
        {"an earlier brochure", {0, 0, 1, 0}, {1, 0, 0, -1}, 1, {0, 0, 0, 0}},
        {"a brochure of another presentation", {0, 0, 1, 0}, {1, 1, 0, -1}, kUntouched,
         {0, 0, 1, 0}},
        {"the only brochure of the last presentation", {0, 1, 0, 0}, {1, 1, 0, -1}, kGone,
         {0, 0, 0, 0}},
        {"the only page of the last presentation", {0, 1, 0, 0}, {2, 1, 0, 0}, kGone,
         {0, 0, 0, 0}},
        {"an earlier presentation", {0, 1, 0, 0}, {0, 0, -1, -1}, 0, {0, 0, 0, 0}},
        {"the shown presentation", {0, 1, 0, 0}, {0, 1, -1, -1}, kGone, {0, 0, 0, 0}},
        {"the shown first presentation", {0, 0, 1, 0}, {0, 0, -1, -1}, kGone, {0, 0, 0, 0}},
        {"a later presentation", {0, 0, 1, 0}, {0, 1, -1, -1}, kUntouched, {0, 0, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TearPageViewAdjustment adjustment =
            TearPageViewAdjustment::For(tears.model_, c.shown, c.removed);
        EXPECT_EQ(adjustment.code, c.code);
        // Only the three indexes are compared. The leading number is 0 in every shown and reopened
        // place, even where a page is meant.
        EXPECT_EQ(adjustment.reopen.presentation, c.reopen.presentation);
        EXPECT_EQ(adjustment.reopen.brochure, c.reopen.brochure);
        EXPECT_EQ(adjustment.reopen.page, c.reopen.page);
    }
    // With one presentation left, its last brochure or presentation leaves nothing to show.
    tears.model_.Remove({0, 1, -1, -1});
    EXPECT_EQ(TearPageViewAdjustment::For(tears.model_, {0, 0, 0, 0}, {0, 0, -1, -1}).code,
              kNothing);
    // Leaves a1 as the only brochure of the only presentation. With a2 still there, removing a1
    // would send the view to the remaining brochure instead, as in the table.
    tears.model_.Remove({1, 0, 1, -1});
    EXPECT_EQ(TearPageViewAdjustment::For(tears.model_, {0, 0, 0, 0}, {1, 0, 0, -1}).code,
              kNothing);
}

}  // namespace
