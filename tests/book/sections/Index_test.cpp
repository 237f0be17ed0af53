/*
 * Tests the search index base class through a small table-backed index, and the recorded index
 * that is made by kind. TableIndex returns all its rows for any query, so the order of a result
 * shows only what SearchRecords does: it gets the hits, reads each record's text, splits it into
 * fields and sorts by the chosen columns. Hits carry entry numbers from 1, and the tests compare
 * those numbers. The rest checks the static helpers for keys, cancelling, progress and export,
 * which accept a null progress object where the tests pass one.
 */
#include "book/sections/Index.h"
#include "book/sections/RecordedIndex.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <memory>
#include <stdexcept>

#include "support/core/TaskProgress.h"

namespace {

// An index over a fixed table of record texts; entry n is row n - 1.
class TableIndex : public Kv::Index {
public:
    // The rows are moved in and stay fixed; the other arguments are the ones the descriptor and
    // export name tests expect to see.
    explicit TableIndex(std::vector<std::string> rows)
        : Index("Table", 1, 4, "enu"), rows_(std::move(rows)) {}
    std::int32_t GetKind() const override { return kMapFile; }
    void Unload() override {}
    // Ignores the query and both flags and returns every row in table order, which serves as the
    // unsorted starting point for the sorting tests.
    std::vector<Kv::IndexHit> FindMatches(std::string&, bool*, bool*) override {
        std::vector<Kv::IndexHit> hits;
        for (std::size_t i = 0; i < rows_.size(); ++i)
            hits.emplace_back(static_cast<std::int32_t>(i + 1));
        return hits;
    }
    // Walking through the entries is not used by these tests, so both steps return entry 0, which
    // belongs to no row.
    Kv::IndexHit FirstEntry() override { return Kv::IndexHit(0); }
    Kv::IndexHit NextEntry() override { return Kv::IndexHit(0); }
    std::string GetHitText(const Kv::IndexHit&) override { return {}; }
    Kv::PageLocation GetHitTarget(const Kv::IndexHit&) override { return {}; }
    std::string GetRecordText(const Kv::IndexHit& hit) override {
        // Entry 1 is row 0. An entry outside the table, 0 included, makes at() throw instead of
        // reading past the rows.
        return rows_.at(static_cast<std::size_t>(hit.GetEntry() - 1));
    }

private:
    std::vector<std::string> rows_;
};

// Reduces hits to their entry numbers, so that an expected order can be written as a plain list.
std::vector<std::int32_t> Entries(const std::vector<Kv::IndexHit>& hits) {
    std::vector<std::int32_t> entries;
    for (const Kv::IndexHit& hit : hits) entries.push_back(hit.GetEntry());
    return entries;
}

// A new hit has no text, no location and a trailing number of 0. Copies must not share their
// rectangles: adding one to the copy makes three there and leaves two in the original.
TEST(IndexHit, CopiesAreIndependentValues) {
    Kv::IndexHit hit(0);
    EXPECT_TRUE(hit.GetText().empty());
    EXPECT_TRUE(hit.GetLocation().IsEmpty());
    EXPECT_EQ(hit.GetTrailingNumber(), 0);
    EXPECT_EQ(Kv::IndexHit(hit), hit);

    Kv::IndexHit located(7);
    located.SetLocation(Kv::PageLocation(3, 10, 20, {{1, 2, 3, 4}, {5, 6, 7, 8}}));
    Kv::IndexHit copy = located;
    copy.GetLocation().AddRectangle({9, 9, 9, 9});
    EXPECT_EQ(located.GetLocation().GetRectangles().size(), 2u);
    EXPECT_EQ(copy.GetLocation().GetRectangles().size(), 3u);
}

// A carriage return separates fields just as the bar does. Empty fields count, also at the end, so
// "a|b|" has three and an empty text has one.
TEST(Index, SplitsRecordTextsIntoFieldsKeepingEmptyOnes) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"", {""}},
        {"a|b", {"a", "b"}},
        {"a||b", {"a", "", "b"}},
        {"a|b|", {"a", "b", ""}},
        {"a\rb|c", {"a", "b", "c"}},
    };
    for (const auto& [text, fields] : cases) {
        TableIndex index({text});
        EXPECT_EQ(index.GetRecordFields(Kv::IndexHit(1)), fields) << text;
    }
}

// Columns count from 0 and are compared in the order given. With {2, 0}, row 4 comes first with
// "0", rows 2 and 3 tie on "1" and are settled by JONES before SMITH, and row 1 is last. Equal
// rows keep the order of FindMatches, and no columns means no sorting.
TEST(Index, SearchRecordsOrdersByColumnsStably) {
    TableIndex index({"SMITH|ANN|2", "JONES|BOB|1", "SMITH|AL|1", "JONES|BOB|0"});
    std::string query = "X";
    bool exact = false;
    bool truncated = false;
    EXPECT_EQ(Entries(index.SearchRecords(query, &exact, &truncated, {})),
              (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(Entries(index.SearchRecords(query, &exact, &truncated, {0})),
              (std::vector<std::int32_t>{2, 4, 1, 3}));
    EXPECT_EQ(Entries(index.SearchRecords(query, &exact, &truncated, {0, 1})),
              (std::vector<std::int32_t>{2, 4, 3, 1}));
    EXPECT_EQ(Entries(index.SearchRecords(query, &exact, &truncated, {2, 0})),
              (std::vector<std::int32_t>{4, 2, 3, 1}));
}

// A record without the column sorts as if the field were empty; nothing is thrown.
TEST(Index, SearchRecordsReadsMissingFieldsAsEmpty) {
    // "JONES" has one field, the empty text has one empty field and "BROWN|" has two, so none of
    // them reaches column 2. They come first there as equals, in the order 2, 4, 5, followed by
    // "1" and "2".
    TableIndex index({"SMITH|ANN|2", "JONES", "SMITH|AL|1", "", "BROWN|"});
    std::string query = "X";
    bool exact = false;
    bool truncated = false;
    // Columns 3 and -1 exist in no record, so all rows compare equal and keep their order.
    const struct {
        std::vector<std::int32_t> columns;
        std::vector<std::int32_t> entries;
    } cases[] = {
        {{2}, {2, 4, 5, 3, 1}},
        {{1, 0}, {4, 5, 2, 3, 1}},
        {{3}, {1, 2, 3, 4, 5}},
        {{-1}, {1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        std::vector<Kv::IndexHit> hits;
        EXPECT_NO_THROW(hits = index.SearchRecords(query, &exact, &truncated, c.columns));
        EXPECT_EQ(Entries(hits), c.entries) << c.columns.front();
    }
}

// The encoding has to be set before the key is converted. Letters become capitals, while blanks,
// digits and the ampersand pass through.
TEST(Index, NormalisesKeysToUpperCaseStandardCodes) {
    v5r::FontEncoding encoding;
    encoding.SetMode(v5r::FontEncoding::kWinAnsi);
    std::string key = "Smith & sons 42";
    Kv::Index::NormaliseKey(key, encoding);
    EXPECT_EQ(key, "SMITH & SONS 42");
}

// A missing progress object means nobody can cancel, so the check passes. Once a cancel is
// requested, the check throws and also ends the running state, so the task is not left marked as
// running.
TEST(Index, CheckAbortThrowsOnlyWhenTheUserAskedToStop) {
    EXPECT_NO_THROW(Kv::Index::CheckAbort(nullptr));
    auto progress = std::make_shared<v5r::TaskProgress>();
    progress->SetRunning(true);
    EXPECT_NO_THROW(Kv::Index::CheckAbort(progress));
    progress->RequestCancel();
    EXPECT_THROW(Kv::Index::CheckAbort(progress), v5r::AbortException);
    EXPECT_FALSE(progress->IsRunning());
}

// The descriptor of this index has no language, though "enu" was passed in; the recorded index
// below, made with "fra", ends its text with it.
TEST(Index, StartsWithTheDefaultResultLimitAndCatalogueWideLanguage) {
    TableIndex index({});
    EXPECT_EQ(index.GetResultLimit(), 250);
    EXPECT_FALSE(index.GetSearchVariant());
    std::ostringstream descriptor;
    index.WriteDescriptor(descriptor);
    EXPECT_EQ(descriptor.str(), "Table|1|3");
}

// Six texts and four numbers are joined by bars and closed by a line break. Blanks before a value
// are removed, so "  12" becomes "12", but a field of blanks alone stays as it is. Numbers are
// written without trailing zeros.
TEST(Index, ExportLinesJoinTextsAndRectangle) {
    const struct {
        const char* fourth;
        const char* line;
    } cases[] = {
        {"JOHN SMITH", "a|b|c|JOHN SMITH|e|f|1.5|2|300.25|0.000125\n"},
        {"  12", "a|b|c|12|e|f|1.5|2|300.25|0.000125\n"},
        {"   ", "a|b|c|   |e|f|1.5|2|300.25|0.000125\n"},
        {"", "a|b|c||e|f|1.5|2|300.25|0.000125\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        Kv::Index::WriteExportRecord(out, {"a", "b", "c", c.fourth, "e", "f"},
                                     {1.5, 2, 300.25, 0.000125});
        EXPECT_EQ(out.str(), c.line) << c.fourth;
    }
    // Every coordinate doubles, 10 to 20 and 40 to 80, which agrees with 400 over the 200 in the
    // second rectangle; the 5, 5 there shifts nothing.
    EXPECT_EQ(Kv::Index::ScaleRectToResolution({10, 20, 30, 40}, {5, 5, 200, 100}, 400),
              v5r::Rect(20, 40, 60, 80));
}

// The stem joins the given prefix, "index" and the number 1 that TableIndex passes to its base.
// The file name puts the directory in front, given here with its closing backslash, and adds
// ".out".
TEST(Index, ExportFileNamesAndProgressReports) {
    TableIndex index({});
    EXPECT_EQ(index.GetExportFileName("C:\\out\\", "s01"), "C:\\out\\s01index1.out");
    EXPECT_EQ(index.GetExportStem("s01"), "s01index1");

    auto progress = std::make_shared<v5r::TaskProgress>();
    Kv::Index::ReportExportStep(progress, 3, 7);
    EXPECT_EQ(progress->GetStatusText(), "3 of 7");
    Kv::Index::ReportProgress(progress, 0.5);
    EXPECT_EQ(progress->GetProgress(), 0.5);
    Kv::Index::ReportExportDone(progress);
    // The closing report arrives as a queued message and not as status text. Only its two ends are
    // compared, which leaves open what stands between the brackets.
    std::string message;
    ASSERT_TRUE(progress->PopMessage(message));
    EXPECT_TRUE(message.starts_with("(") && message.ends_with(") Done")) << message;
    EXPECT_NO_THROW(Kv::Index::ReportExportDone(nullptr));
    EXPECT_NO_THROW(Kv::Index::ReportExportStep(nullptr, 1, 2));
}

// A kind class as the index layer installs one.
class PowerIndex : public Kv::RecordedIndex {
public:
    using RecordedIndex::RecordedIndex;
};

// The maker must be installed before Make is called for that kind. It receives the record and
// hands back an object of the derived class, which the cast confirms.
TEST(RecordedIndex, MakesTheInstalledClassOfAKindAndKeepsTheRecord) {
    Kv::RecordedIndex::InstallKind(Kv::Index::kPowerSearch, [](Kv::RecordedIndex::Record record) {
        return std::make_unique<PowerIndex>(std::move(record));
    });
    Kv::RecordedIndex::Record record{"Power", 9, 4, "fra", Kv::Index::kPowerSearch, {}, false,
                                     nullptr};
    record.files.writtenMain = "power.kvx";
    const auto made = Kv::RecordedIndex::Make(record);
    ASSERT_NE(dynamic_cast<PowerIndex*>(made.get()), nullptr);
    // The text is built from the kept record, including the file name that was set after the
    // record was first filled in.
    EXPECT_EQ(made->RecordText(), "Power|9|6|power.kvx|fra");

    // No maker is installed here for this kind, so Make falls back to an object that is not a
    // PowerIndex but still reports the kind it was asked for.
    record.kind = Kv::Index::kGovernment;
    const auto plain = Kv::RecordedIndex::Make(record);
    EXPECT_EQ(dynamic_cast<PowerIndex*>(plain.get()), nullptr);
    EXPECT_EQ(plain->GetKind(), Kv::Index::kGovernment);
}

}  // namespace
