// The sample white pages' power-search databases (tools/sample_power_search.py), made by the
// book reader from the book's "** Database **" schema line and its "** SectionDB **" record.
#include <gtest/gtest.h>

#include <filesystem>

#include "book/Book.h"
#include "book/sections/BookImages.h"
#include "indexes/Database.h"
#include "indexes/IndexKVMapIndex.h"
#include "indexes/IndexPowerSearch.h"

namespace {

namespace fs = std::filesystem;

using Criteria = std::vector<Kv::IndexPowerSearch::Criterion>;

const fs::path kWhitePages = fs::path(VAROLIS_SAMPLE_DIR) / "books" / "WHP26";

class SamplePowerSearch : public ::testing::TestWithParam<bool> {
protected:
    SamplePowerSearch() : book_("Harbour City White Pages", kWhitePages.string(), false) {}

    void SetUp() override {
        ASSERT_TRUE(fs::exists(kWhitePages / "power" / "reverse.sch"))
            << "the build makes the sample";
        const std::shared_ptr<Kv::BookImages> images = book_.GetImages();
        ASSERT_TRUE(images);
        ASSERT_EQ(images->databases.size(), 2u);
        const Kv::BookImages::Database& record = images->databases[GetParam() ? 1 : 0];
        EXPECT_EQ(record.name, GetParam() ? "Residents" : "Reverse");
        database_ = dynamic_cast<Kv::Database*>(record.database.get());
        ASSERT_TRUE(database_) << "the book reader makes the database";
        table_ = database_->GetTable(0);
        index_ = dynamic_cast<Kv::IndexPowerSearch*>(table_->FindIndex(7));
        ASSERT_NE(index_, nullptr);
    }

    std::vector<std::string> Names(const Criteria& indexed, const Criteria& plain = {}) {
        std::vector<std::string> names;
        index_->OpenTable();
        for (const Kv::IndexHit& hit : index_->SearchByCriteria(indexed, nullptr, nullptr, plain))
            names.push_back(index_->GetRecordFields(hit)[0]);
        index_->CloseTable();
        return names;
    }

    Kv::Book book_;
    Kv::Database* database_ = nullptr;
    Kv::DBTable* table_ = nullptr;
    Kv::IndexPowerSearch* index_ = nullptr;
};

TEST_P(SamplePowerSearch, EveryFileOfTheDatabaseValidates) {
    std::vector<std::string> messages;
    EXPECT_TRUE(database_->Validate(messages)) << "a section database has no schema to miss";
    EXPECT_TRUE(table_->Validate(messages));
    EXPECT_TRUE(index_->Validate(messages));
    for (const Kv::DBTable::Field& field : table_->GetFields()) {
        for (Kv::IndexKVMapIndex* index : {field.first.get(), field.second.get()}) {
            if (index) EXPECT_TRUE(index->Validate(messages));
        }
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
    ASSERT_EQ(table_->GetFields().size(), 4u);
    EXPECT_EQ(table_->FindFieldPosition(5), 2);
}

TEST_P(SamplePowerSearch, BrowsingTheNameIndexListsItsKeysInOrder) {
    Kv::IndexKVMapIndex& names = *table_->GetFields()[0].first;
    std::vector<std::string> keys;
    for (Kv::IndexHit hit = names.FirstEntry(); !names.IsAtEnd(); hit = names.NextEntry())
        keys.push_back(names.GetHitText(hit));
    EXPECT_EQ(keys, (std::vector<std::string>{"BAKER, PAUL", "HARBOUR PLUMBING", "JONES, ANN",
                                              "O'BRIEN, KATE", "SMITH, JOHN", "SMITH, JOHN",
                                              "SMITH, MARY", "SMYTHE, ANNA"}));
}

TEST_P(SamplePowerSearch, SearchesFindTheListingsOfEveryCriterion) {
    const struct {
        Criteria indexed;
        Criteria plain;
        std::vector<std::string> names;
    } cases[] = {
        {{{0, "SMITH"}}, {}, {"SMITH, JOHN", "SMITH, JOHN", "SMITH, MARY"}},
        {{{0, "sm"}}, {}, {"SMITH, JOHN", "SMITH, JOHN", "SMITH, MARY", "SMYTHE, ANNA"}},
        {{{0, "SMITH"}, {1, "12"}}, {}, {"SMITH, JOHN"}},
        {{{1, "2 HARBOUR"}}, {{5, "HARBOUR"}}, {"HARBOUR PLUMBING"}},
        {{{1, "12 ELM"}}, {{5, "NORTH"}, {3, "555-0106"}}, {"SMITH, JOHN"}},
        {{{0, "BAKER"}, {3, "555"}}, {}, {}},
        {{{0, "BAKER"}, {3, ""}}, {}, {"BAKER, PAUL"}},
        {{{0, "WHITE"}}, {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Names(c.indexed, c.plain), c.names)
            << c.indexed[0].value << " (" << c.indexed.size() << " criteria)";
    }
}

TEST_P(SamplePowerSearch, AHitReadsItsWholeRecord) {
    index_->OpenTable();
    const std::vector<Kv::IndexHit> hits =
        index_->SearchByCriteria({{0, "HARBOUR"}}, nullptr, nullptr, {});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(index_->GetRecordText(hits[0]),
              "HARBOUR PLUMBING|2 HARBOUR RD|HARBOUR CITY|555-0107\r\n");
    index_->CloseTable();
}

INSTANTIATE_TEST_SUITE_P(SchemaOrSectionRecord, SamplePowerSearch, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "SectionDB" : "Schema"; });

}  // namespace
