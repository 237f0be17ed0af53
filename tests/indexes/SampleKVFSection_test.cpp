// The page-description residence section of the sample (tools/sample_pages.py), read through
// its book file as the program reads it: the section, its pages with their private fonts and
// one-bit bitmap, and its page-range name index searching the section's pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "book/Book.h"
#include "book/sections/kvf/SectionKVF.h"
#include "indexes/IndexKVXFromTo.h"

namespace {

namespace fs = std::filesystem;

const fs::path kResidence = fs::path(VAROLIS_SAMPLE_DIR) / "books" / "KVF26";

// The framework builds a new fixture for each test, so each test opens its own book and a
// selection left by one test's searches cannot reach the other.
class SampleKVFSection : public ::testing::Test {
protected:
    SampleKVFSection() : book_("Harbour City Residence Pages", kResidence.string(), false) {}

    // Needs a book with at least one section. The reference cast throws std::bad_cast for a
    // section of another type, which ends the test as a failure.
    Kv::SectionKVF& Section() { return dynamic_cast<Kv::SectionKVF&>(*book_.GetSection(0)); }

    // Returns the address of the first item, in block order, whose text equals the given bytes
    // exactly. The pointer refers into the page, so it can be compared with the page's own
    // selection.
    static const KVF::PageItem* Run(const KVF::KvPage& page, const std::string& text) {
        for (const KVF::ColumnBlock& block : page.GetBlocks()) {
            for (const KVF::PageItem& item : block.items) {
                if (item.Text() && item.Text()->text == text) return &item;
            }
        }
        // The failure is recorded here because a null result would otherwise compare equal to a
        // page with no selection.
        ADD_FAILURE() << "no run " << text;
        return nullptr;
    }

    Kv::Book book_;
};

TEST_F(SampleKVFSection, TheBookFileMakesAPageDescriptionSection) {
    ASSERT_TRUE(fs::exists(kResidence / "KVF26.kvb")) << "the build makes the sample";
    EXPECT_EQ(book_.GetLoadMessages(), std::vector<std::string>{});
    // Fatal on a mismatch, since Section() dereferences section 0.
    ASSERT_EQ(book_.GetSectionCount(), 1u);
    Kv::SectionKVF& section = Section();
    EXPECT_EQ(section.GetName(), "Residence");
    EXPECT_EQ(section.GetSectionType(), 5);
    const KVF::KVFDocument::Settings& settings = section.GetKvfDocument()->GetSettings();
    EXPECT_EQ(settings.headerPath, (kResidence / "s00" / "wp.fnt").string());
    EXPECT_EQ(settings.firstOffset, 1);
    EXPECT_EQ(settings.pageCount, 27);
    std::string label;
    section.GetDocument(false)->GetPageLabel(1, label);
    EXPECT_EQ(label, "2");

    const KVF::KvPage& page = *section.GetPage(0);
    ASSERT_EQ(page.GetFonts().size(), 3u);
    for (const KVF::FontEntry& font : page.GetFonts()) {
        // file_size throws if the file is missing, so this also checks that the page's font exists
        // on disk.
        EXPECT_GT(fs::file_size(fs::path(settings.fontFolder) / font.fileName), 10000u)
            << font.fileName;
        EXPECT_EQ(font.faceName, "Liberation Sans");
    }
    ASSERT_EQ(page.GetBlocks().size(), 3u);
    const KVF::PageItem& crest = page.GetBlocks().back().items.back();
    ASSERT_EQ(crest.kind, KVF::ItemKind::kMonoBitmap);
    // A copy, because the page is const and ReadMonoBitmap puts the bits into the record it is
    // given.
    KVF::MonoBitmapRecord bitmap = std::get<KVF::MonoBitmapRecord>(crest.record);
    ASSERT_TRUE(page.ReadMonoBitmap(bitmap));
    EXPECT_EQ(bitmap.width, 16);
    EXPECT_EQ(bitmap.height, 3);
    // 0x81 with its bits reversed and inverted.
    EXPECT_EQ(bitmap.bits[0], 0x7E);
}

TEST_F(SampleKVFSection, TheNameIndexFindsListingsOnTheSectionsPages) {
    auto& names = dynamic_cast<Kv::IndexKVXFromTo&>(*Section().GetIndex(0));
    EXPECT_EQ(names.GetName(), "Name");
    // The order matters: the selection check after the loop expects the listing of the last case,
    // on page 0.
    const struct {
        const char* query;
        std::int32_t page;
        double x, y;
    } cases[] = {
        {"BAKER MARY", 1, 23.5, 59.5},
        {"ABBOTT", 0, 23.5, 59.5},
        {"ABBOTT ED", 0, 35.5, 70.5},
    };
    for (const auto& c : cases) {
        std::string query = c.query;
        bool exact = false;
        const std::vector<Kv::IndexHit> hits = names.FindMatches(query, &exact, nullptr);
        // Fatal on a mismatch, because hits[0] is read below.
        ASSERT_EQ(hits.size(), 1u) << c.query;
        EXPECT_TRUE(exact) << c.query;
        const Kv::PageLocation location = names.GetHitTarget(hits[0]);
        EXPECT_EQ(location.GetPageIndex(), c.page) << c.query;
        EXPECT_DOUBLE_EQ(location.GetX(), c.x) << c.query;
        EXPECT_DOUBLE_EQ(location.GetY(), c.y) << c.query;
    }
    // The search selected the listing on its page.
    const KVF::KvPage& page = *Section().GetPage(0);
    // Compares addresses, not text, so the very item on the page must be selected. The name holds
    // the single byte 0xEB, not a UTF-8 sequence.
    EXPECT_EQ(page.GetSelectedItem(), Run(page, "Ed & Zo\xEB 35 Shore Rd"));
}

}  // namespace
