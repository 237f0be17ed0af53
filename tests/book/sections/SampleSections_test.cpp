// The sections of the sample yellow pages (tools/make_sample_catalogue.py), read by the
// program's own readers and cross-checked with qpdf.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "book/Book.h"
#include "book/Preferences_for_windows.h"
#include "book/sections/Index.h"
#include "book/sections/PdfArticleRef.h"
#include "book/sections/SectionPDF.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfArticle.h"
#include "pdf/document/PdfArticleIndex.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/Version.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::RunTool;
using varolis::testing::ShellQuote;

// The folder of the whole book, one level above the "yellow" folder that holds its PDF files.
const fs::path kYellow = fs::path(VAROLIS_SAMPLE_DIR) / "books" / "yel26";

// Opens the sample book anew for each test, since gtest constructs a fresh fixture every time, so
// nothing a test does to its book object reaches the next test.
class SampleSections : public ::testing::Test {
protected:
    SampleSections() : book_("Harbour City Yellow Pages", kYellow.string(), false) {}

    // Casting to a reference makes a section of another type throw std::bad_cast, which gtest
    // reports as a failure, where a pointer cast would give null. The caller must check the
    // section count first.
    Kv::SectionPDF& Section(std::size_t i) {
        return dynamic_cast<Kv::SectionPDF&>(*book_.GetSection(i));
    }

    Kv::Book book_;
};

TEST_F(SampleSections, TheBookFileNamesFourSectionsWithTheirGroupsAndIndexes) {
    ASSERT_TRUE(fs::exists(kYellow / "yellow" / "yellow.pdf")) << "the build makes the sample";
    ASSERT_EQ(book_.GetSectionCount(), 4u);
    EXPECT_TRUE(book_.GetLoadMessages().empty());
    // One row for each of the first three sections, in book order; the fourth has a test of its
    // own below. The file names are expected with backslashes, though the PDF itself is looked up
    // with the separators of the platform.
    const struct {
        const char* name;
        std::int32_t type;
        const char* file;
        const char* index;
    } cases[] = {
        {"Listings", 4, "yellow\\yellow.pdf", "Business Heading"},
        {"Linearised Listings", 4, "yellow\\yellow_lin.pdf", "Headings"},
        {"Front Matter", 1, "yellow\\yellow.pdf", "Table of Contents"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Kv::SectionPDF& section = Section(i);
        EXPECT_EQ(section.GetName(), cases[i].name);
        EXPECT_EQ(section.GetSectionType(), cases[i].type) << cases[i].name;
        EXPECT_EQ(section.GetPdfFileName(), cases[i].file);
        ASSERT_EQ(section.GetIndexCount(), 1u) << cases[i].name;
        EXPECT_EQ(section.GetIndex(0)->GetName(), cases[i].index);
        std::vector<std::string> errors;
        // The message is evaluated only when the check fails, so front() is not called on the
        // empty vector of a valid section. A failing Validate must therefore leave at least one
        // error.
        EXPECT_TRUE(section.Validate(errors)) << errors.front();
    }
    // GetChild follows the grouping while GetSection counts through the whole book: the first
    // child is a group with two children, though the book has four sections.
    EXPECT_EQ(book_.GetChild(0)->GetName(), "Yellow Pages");
    EXPECT_EQ(book_.GetChild(0)->GetChildCount(), 2u);
    EXPECT_EQ(Section(1).GetRecordNumber(), 7);
    EXPECT_TRUE(Section(1).IsDefaultSection());
    ASSERT_EQ(Section(0).GetSortedBanners().size(), 1u);
    std::vector<std::string> errors;
    Kv::Banner banner = Section(0).GetSortedBanners()[0];
    EXPECT_TRUE(banner.Validate(errors));
}

// The fourth section's attribute lines, each seen through the section's getters.
TEST_F(SampleSections, EveryAttributeLineOfTheQuickReferenceTakesEffect) {
    // Stops here if the fourth section is absent, before Section(3) asks for it.
    ASSERT_EQ(book_.GetSectionCount(), 4u) << "the build makes the sample";
    Kv::SectionPDF& section = Section(3);
    EXPECT_EQ(section.GetName(), "Quick Reference");
    EXPECT_EQ(section.GetSectionType(), 4);
    EXPECT_EQ(section.GetRecordNumber(), 8);
    // Names with their role ids, in the order the section must return them. The size is asserted
    // before the loop so that GetIndex stays within range.
    const std::vector<std::pair<std::string, std::int32_t>> indexes = {
        {"Headings", 2}, {"Trades", 5}, {"Contents", 3}};
    ASSERT_EQ(section.GetIndexCount(), indexes.size());
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        EXPECT_EQ(section.GetIndex(i)->GetName(), indexes[i].first);
        EXPECT_EQ(section.GetIndex(i)->GetRoleId(), indexes[i].second);
    }
    EXPECT_EQ(section.GetIndex(2)->GetKind(), Kv::Index::kOutline);
    ASSERT_EQ(section.GetSortedBanners().size(), 1u);
    EXPECT_EQ(section.GetSortedBanners()[0].GetName(), "Quick");
    EXPECT_EQ(section.GetSortedBanners()[0].GetGroup(), "SEASONAL");
    EXPECT_EQ(section.GetSortedBanners()[0].GetDisplaySeconds(), 12);
    EXPECT_FLOAT_EQ(section.GetColumnsToDisplay(), 1.5f);
    ASSERT_TRUE(section.GetSectionImage());
    EXPECT_EQ(section.GetSectionImageName(), "banners\\section.bmp");
    EXPECT_EQ(section.GetSectionImage()->GetPixelWidth(), 8);
    EXPECT_EQ(section.GetSectionImage()->GetPixelHeight(), 4);
    // The name is kept as written, with its backslash, while the file getter on the next line
    // gives the full path under the book folder with the separators of the platform.
    EXPECT_EQ(section.GetPopularHeadingName(), "yellow\\popular.htm");
    EXPECT_EQ(section.GetPopularHeadingFile(), (kYellow / "yellow" / "popular.htm").string());
    EXPECT_TRUE(section.IsUpperCaseKvView());
    EXPECT_FALSE(section.IsIncrementalAccess());
    // The read mode is the character '4', not the number 4.
    EXPECT_EQ(section.GetPdfDocument(false)->GetReadMode(), '4');
    EXPECT_FALSE(section.IsFacingPagesAllowed());
    EXPECT_EQ(section.GetAlternateRenderFlags(), 3);
    EXPECT_FALSE(section.IsInteractive());
    EXPECT_FALSE(section.HasArticles()) << "a section without interactivity shows no articles";
    EXPECT_EQ(section.GetGroupType(), 2);
    EXPECT_FALSE(section.IsStripPageLabel());
    EXPECT_TRUE(section.HasOverlayRGB());
    EXPECT_EQ(section.GetOverlayRGB(), (std::array<std::uint8_t, 3>{255, 250, 205}));
    EXPECT_TRUE(section.IsFacingModeFlipped());
    EXPECT_EQ(section.GetAlternateProductionFile(), (kYellow / "yellow" / "yellow_lin.pdf").string());
    EXPECT_FALSE(section.IsDefaultSection());
    std::vector<std::string> errors;
    EXPECT_TRUE(section.Validate(errors)) << errors.front();
    EXPECT_TRUE(book_.GetLoadMessages().empty());

    // The count is asserted because the following lines read the second bookmark by position.
    ASSERT_EQ(section.GetSmartBookmarks().size(), 2u);
    EXPECT_EQ(section.GetSmartBookmarks()[1].label, "Bakers");
    EXPECT_EQ(section.GetSmartBookmarks()[1].number, 5);
    EXPECT_EQ(section.GetSmartBookmarks()[1].text, "bakers");
}

// A saved copy keeps the quick reference's attributes that the writer puts back.
TEST_F(SampleSections, ASavedCopyKeepsTheWrittenAttributes) {
    ASSERT_EQ(book_.GetSectionCount(), 4u) << "the build makes the sample";
    varolis::testing::ScratchDir dir;
    // The whole book is copied because Save writes into the folder of the book, and the built
    // sample is shared with the other tests.
    fs::copy(kYellow, dir / "yel26", fs::copy_options::recursive);
    {
        // The block ends the life of the saving book before the copy is opened, so what the checks
        // below see has been read back from disk and is not left over in memory.
        Kv::Book book("Harbour City Yellow Pages", (dir / "yel26").string(), false);
        ASSERT_TRUE(book.Save(v5r::Version("4.2.0")));
    }
    Kv::Book copy("Harbour City Yellow Pages", (dir / "yel26").string(), false);
    ASSERT_EQ(copy.GetSectionCount(), 4u);
    auto& section = dynamic_cast<Kv::SectionPDF&>(*copy.GetSection(3));
    EXPECT_EQ(section.GetName(), "Quick Reference");
    EXPECT_EQ(section.GetRecordNumber(), 8);
    EXPECT_EQ(section.GetIndexCount(), 3u);
    EXPECT_FLOAT_EQ(section.GetColumnsToDisplay(), 1.5f);
    EXPECT_EQ(section.GetSectionImageName(), "banners\\section.bmp");
    EXPECT_EQ(section.GetPopularHeadingName(), "yellow\\popular.htm");
    ASSERT_EQ(section.GetSortedBanners().size(), 1u);
    EXPECT_EQ(section.GetSortedBanners()[0].GetName(), "Quick");
    // Comparing with an empty list, not calling empty(), makes a failure print the messages
    // themselves.
    EXPECT_EQ(copy.GetLoadMessages(), std::vector<std::string>{});
}

TEST_F(SampleSections, PagesLabelsLinksAndArticlesAgreeWithQpdf) {
    // The first two sections hold the plain and the linearised PDF with the same contents, so one
    // set of expectations serves both, and only IsLinearized depends on the index.
    for (std::size_t i : {std::size_t{0}, std::size_t{1}}) {
        Kv::SectionPDF& section = Section(i);
        RunTool("qpdf --check " + ShellQuote(section.GetPdfPath()));
        std::shared_ptr<Kv::Document> document = section.GetDocument(false);
        ASSERT_TRUE(document);
        EXPECT_EQ(section.GetPdfDocument(false)->IsLinearized(), i == 1);
        // The cover and two pages of front matter, fourteen listing pages and a notes page.
        std::vector<std::string> labels = {"i", "ii", "iii"};
        // Three front pages, fourteen listing pages and one last page make 18 labels. Page index 3
        // is Y-1, index 16 is Y-14 and index 17 is A.
        for (int page = 1; page <= 14; ++page) labels.push_back("Y-" + std::to_string(page));
        labels.push_back("A");
        ASSERT_EQ(document->GetPageCount(), static_cast<std::int32_t>(labels.size()));
        const std::string qpdf =
            RunTool("qpdf --json --json-key=pages " + ShellQuote(section.GetPdfPath()));
        // In its JSON, qpdf writes text strings with a leading "u:", and /P is the prefix of a
        // page label range, so this finds the "Y-" prefix in the file independently of the
        // program's own reader.
        EXPECT_NE(qpdf.find("\"/P\": \"u:Y-\""), std::string::npos);
        for (std::size_t page = 0; page < labels.size(); ++page) {
            // Declared inside the loop so that each page starts with an empty label and cannot
            // pass with the one before it.
            std::string label;
            EXPECT_EQ(document->GetPageLabel(static_cast<std::int32_t>(page), label), 1);
            EXPECT_EQ(label, labels[page]);
        }
        PdfPage* front = section.GetPdfDocument(false)->GetPage(0);
        // Both links must exist before the second is read by position.
        ASSERT_EQ(front->GetLinkCount(), 2);
        EXPECT_EQ(front->GetLink(1)->GetURI(), "http://127.0.0.1/spring");
        EXPECT_TRUE(section.HasArticles());
        // An article may cover several pages, and pages may be shared: Bakers runs over 3 and 4,
        // while Accountants lies on 3 alone. Plumbers is looked up twice, here by its heading and
        // further down by a point on page 14.
        const struct {
            const char* heading;
            std::vector<std::int32_t> pages;
        } articles[] = {{"Accountants", {3}}, {"Bakers", {3, 4}}, {"Plumbers", {14}}};
        PdfArticleIndex threads(*section.GetPdfDocument(false));
        for (const auto& a : articles) {
            // FindArticle fills this object, so every heading gets a new one, and the reference
            // below holds its own copy.
            PdfArticle article;
            ASSERT_TRUE(threads.FindArticle(a.heading, article)) << a.heading;
            EXPECT_EQ(PdfArticleRef(std::make_shared<PdfArticle>(article)).GetPages(), a.pages);
        }
        // Plumbers begins in the second column of the last listing page.
        EXPECT_EQ(
            PdfArticleRef(section.GetArticleAt(Kv::PageLocation(14, 230, 200), false)).GetTitle(),
            "Plumbers");
    }
}

// A reader whose language is Spanish gets the book file written for Spanish readers.
TEST(SampleSectionsInSpanish, TheSpanishBookFileNamesItsHeadingIndexInSpanish) {
    // The preferences live in this scratch folder, so the test does not write to the user's own
    // settings. It is declared before them and so outlives them.
    varolis::testing::ScratchDir dir;
    kvwin::Preferences_for_windows prefs(dir / "varolis", dir / "user.ini");
    for (const char* language : {"enu", "esn"}) {
        prefs.SetLanguage(language);
        // A new book is made for each language, after SetLanguage, because the language decides
        // which book file is read.
        Kv::Book book("Harbour City Yellow Pages", kYellow.string(), false);
        const bool spanish = std::string(language) == "esn";
        // The language is known once the book file is read.
        ASSERT_GE(book.GetSectionCount(), 2u);
        // The preference is set in lower case, but the book reports its language in capitals; the
        // title of the index, checked below, is in lower case again.
        EXPECT_EQ(book.GetLanguage(), spanish ? "ESN" : "ENU");
        Kv::Index* headings = dynamic_cast<Kv::Section&>(*book.GetSection(1)).GetIndex(0);
        ASSERT_NE(headings, nullptr);
        EXPECT_EQ(headings->GetName(), spanish ? "Encabezados" : "Headings");
        EXPECT_EQ(headings->GetTitle(), spanish ? "esn" : "enu");
    }
}

}  // namespace
