// The pages an article thread covers, walked bead by bead from the fixture's threads.
#include "book/sections/PdfArticleRef.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pdf/document/PdfArticleIndex.h"
#include "pdf/document/PdfDocument.h"
#include "tests/book/sections/SectionFixtures.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::ScratchDir;

TEST(PdfArticleRef, ThreadsGiveTheirSortedPagesAndRanges) {
    ScratchDir dir;
    PdfDocument document;
    ASSERT_TRUE(document.Init(dir.Write("s.pdf", varolis::testing::ThreadedSectionPdf()).string(),
                              false, 3));
    PdfArticleIndex threads(document);
    const struct {
        const char* title;
        std::vector<std::int32_t> pages;
        std::pair<std::int32_t, std::int32_t> range;
    } cases[] = {
        {"Plumbers", {1, 2, 3}, {1, 3}},
        {"Roofers", {3}, {3, 3}},
        // The last bead leads back to the second: the walk ends at the bead already seen.
        {"Loop", {0, 1, 2}, {0, 2}},
    };
    for (const auto& c : cases) {
        PdfArticle article;
        ASSERT_TRUE(threads.FindArticle(c.title, article)) << c.title;
        const PdfArticleRef ref(std::make_shared<PdfArticle>(article));
        EXPECT_EQ(ref.GetTitle(), c.title);
        EXPECT_EQ(ref.GetPages(), c.pages) << c.title;
        EXPECT_EQ(ref.GetPageRange(), c.range) << c.title;
    }
}

TEST(PdfArticleRef, AnEmptyReferenceHasNoTitleNoPagesAndTheRangeZero) {
    const PdfArticleRef ref;
    EXPECT_TRUE(ref.IsEmpty());
    EXPECT_EQ(ref.GetTitle(), "");
    EXPECT_TRUE(ref.GetPages().empty());
    EXPECT_EQ(ref.GetPageRange(), std::make_pair(0, 0));
}

}  // namespace
