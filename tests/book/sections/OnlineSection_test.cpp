// Sections of an online book: the book file and its PDF sections served by a real nginx and
// read through the download cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "book/Book.h"
#include "book/sections/PdfArticleRef.h"
#include "book/sections/SectionPDF.h"
#include "pdf/document/PdfArticle.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/FileFault.h"
#include "support/streams/StreamSettings.h"
#include "tests/book/sections/SectionFixtures.h"
#include "tests/testing/InstalledDownloadCache.h"
#include "tests/testing/NginxServer.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"
#include "tests/testing/Thrown.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::NginxServer;
using varolis::testing::RunTool;
using varolis::testing::ScratchDir;
using varolis::testing::ShellQuote;

// Serves a book from a local nginx and opens its sections by URL, so each read passes through the
// installed download cache before the PDF is parsed. The constructor publishes one linearized PDF
// and a book file with two PDF sections, the first of which names a file that is not put on the
// server. The test takes the failing section first and the working one after it, on the same book.
class OnlineSection : public ::testing::Test {
protected:
    OnlineSection() {
        const auto plain = dir_.Write("plain.pdf", varolis::testing::ThreadedSectionPdf());
        const auto linear = dir_ / "linear.pdf";
        // qpdf works on files, so the fixture's PDF is written out first; the test's IsLinearRoad
        // check depends on this linearized copy being the one served.
        RunTool("qpdf --linearize --object-streams=disable " + ShellQuote(plain.string()) + " " +
                ShellQuote(linear.string()));
        server_.Put("B105/s01.pdf", ScratchDir::Read(linear));
        // The order of the section lines matters: index 0 is the missing file, index 1 the served
        // one.
        server_.Put("B105/B105.kvb",
                    "** Title **\r\nOnline\r\n** Section4.0 **\r\nGone|4|missing.pdf\r\n"
                    "** Section4.0 **\r\nYellow|4|s01.pdf\r\n");
    }

    varolis::testing::InstalledDownloadCache cache_;
    // Bound to what cache_ returns, so cache_ must stay declared before it.
    const ScratchDir& dir_ = cache_.Dir();
    NginxServer server_;
};

TEST_F(OnlineSection, APdfSectionOpensOverHttpThroughTheCache) {
    Kv::Book book("Online", server_.Url("B105"), false);
    ASSERT_EQ(book.GetSectionCount(), 2u);
    auto& gone = dynamic_cast<Kv::SectionPDF&>(*book.GetSection(0));
    auto& yellow = dynamic_cast<Kv::SectionPDF&>(*book.GetSection(1));
    EXPECT_EQ(yellow.GetPdfPath(), server_.Url("B105") + "/s01.pdf");
    // A section whose file the server does not have opens nothing and says so; the book stays
    // usable.
    EXPECT_EQ(varolis::testing::ThrownText([&] { gone.GetDocument(false); }),
              v5r::FileFault::Text(gone.GetPdfPath(), v5r::FileFault::Kind::kUnreadable));
    std::shared_ptr<Kv::Document> document = yellow.GetDocument(false);
    ASSERT_TRUE(document);
    EXPECT_TRUE(yellow.GetPdfDocument(false)->IsLinearRoad());
    EXPECT_EQ(document->GetPageCount(), 4);
    std::string label;
    // The decimal labels start with A-7 on page 2, so page 3 is A-8.
    EXPECT_EQ(document->GetPageLabel(3, label), 1);
    EXPECT_EQ(label, "A-8");
    const PdfArticleRef plumbers(yellow.GetArticleAt(Kv::PageLocation(2, 100, 500), false));
    EXPECT_EQ(plumbers.GetTitle(), "Plumbers");
    EXPECT_EQ(plumbers.GetPages(), (std::vector<std::int32_t>{1, 2, 3}));
    // What was read came through the cache.
    EXPECT_FALSE(fs::is_empty(dir_ / "cache"));
}

}  // namespace
