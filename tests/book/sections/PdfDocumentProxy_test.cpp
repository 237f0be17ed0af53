// The document of a PDF section: pages, labels and spread modes forwarded to the shared
// PdfDocument, checked against the fixture and against qpdf's reading of the same file.
#include "book/sections/PdfDocumentProxy.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pdf/document/PdfDocument.h"
#include "tests/book/sections/SectionFixtures.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::RunTool;
using varolis::testing::ScratchDir;
using varolis::testing::ShellQuote;

// Checks that Kv::PdfDocumentProxy answers from the PdfDocument it is given. The constructor
// writes the fixture's PDF to a scratch directory and opens it as pdf_, and the fixture's tests
// build their own proxies over that shared pointer. Pages and the spread mode belong to the
// document, so two proxies over pdf_ see the same ones. The path is kept so that qpdf can read the
// same file.
class PdfDocumentProxyTest : public ::testing::Test {
protected:
    PdfDocumentProxyTest() {
        path_ = dir_.Write("section.pdf", varolis::testing::ThreadedSectionPdf()).string();
        pdf_ = std::make_shared<PdfDocument>();
        // An ASSERT macro returns from its function, which a constructor does not allow, hence
        // EXPECT.
        EXPECT_TRUE(pdf_->Init(path_, false, 3));
    }

    // Declared first and so destroyed last, after pdf_ has let go of the document.
    ScratchDir dir_;
    std::string path_;
    std::shared_ptr<PdfDocument> pdf_;
};

TEST_F(PdfDocumentProxyTest, LabelsAndPagesAgreeWithTheFileAndWithQpdf) {
    Kv::PdfDocumentProxy proxy(pdf_);
    EXPECT_FALSE(proxy.IsPageDescription());
    ASSERT_EQ(proxy.GetPageCount(), 4);
    const std::string qpdf = RunTool("qpdf --json --json-key=pages " + ShellQuote(path_));
    // Two roman labels cover pages 0 and 1; the second range starts at 7 on page 2, which gives
    // A-7 and A-8.
    const char* labels[] = {"i", "ii", "A-7", "A-8"};
    for (int i = 0; i < 4; ++i) {
        std::string label;
        EXPECT_EQ(proxy.GetPageLabel(i, label), 1);
        EXPECT_EQ(label, labels[i]);
        // Starts at -1, so a lookup that reports success without writing an index fails even for
        // page 0.
        std::int32_t found = -1;
        EXPECT_EQ(proxy.FindPageByLabel(labels[i], found), 1);
        EXPECT_EQ(found, i);
        Kv::Page* page = proxy.GetPage(i);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetPageIndex(), i);
    }
    // qpdf reads the same label ranges: roman from page 0, decimal with prefix "A-" from 7.
    EXPECT_NE(qpdf.find("\"/S\": \"/r\""), std::string::npos) << qpdf;
    EXPECT_NE(qpdf.find("\"/P\": \"u:A-\""), std::string::npos) << qpdf;
    EXPECT_NE(qpdf.find("\"/St\": 7"), std::string::npos) << qpdf;
}

TEST_F(PdfDocumentProxyTest, PagesOutsideTheDocumentAreNull) {
    // Four pages have the indexes 0 to 3, so -1 and 4 are the nearest ones outside.
    Kv::PdfDocumentProxy proxy(pdf_);
    EXPECT_EQ(proxy.GetPage(-1), nullptr);
    EXPECT_EQ(proxy.GetPage(4), nullptr);
    std::string label;
    EXPECT_EQ(proxy.GetPageLabel(4, label), 0);
}

TEST_F(PdfDocumentProxyTest, SpreadModesMapToTheirNumbers) {
    Kv::PdfDocumentProxy proxy(pdf_);
    EXPECT_EQ(proxy.GetSpreadMode(), 0);
    // The mode is the shared document's: another proxy over it reads what this one set.
    Kv::PdfDocumentProxy other(pdf_);
    // Modes 0, 1 and 2 are stored as '(', ')' and '*'. The 7 is not refused: the call still
    // returns 1 and the mode reads back as 2. The last case shows that the mode can return to 0.
    const struct {
        std::int32_t set;
        std::int32_t read;
        char documentMode;
    } cases[] = {{1, 1, ')'}, {7, 2, '*'}, {2, 2, '*'}, {0, 0, '('}};
    for (const auto& c : cases) {
        EXPECT_EQ(proxy.SetSpreadMode(c.set), 1);
        EXPECT_EQ(proxy.GetSpreadMode(), c.read) << c.set;
        EXPECT_EQ(other.GetSpreadMode(), c.read) << c.set;
        EXPECT_EQ(pdf_->GetDoubleTruckMode(), c.documentMode) << c.set;
    }
}

TEST_F(PdfDocumentProxyTest, TwoProxiesShareOneDocumentAndOutliveEachOther) {
    auto first = std::make_unique<Kv::PdfDocumentProxy>(pdf_);
    Kv::PdfDocumentProxy second(pdf_);
    // Compares pointers: both proxies hand out the same page object, not equal copies.
    EXPECT_EQ(first->GetPage(2), second.GetPage(2));
    first.reset();
    // From here on only the second proxy still holds the document.
    pdf_.reset();
    std::string label;
    EXPECT_EQ(second.GetPageLabel(2, label), 1);
    EXPECT_EQ(label, "A-7");
    EXPECT_NE(second.GetPage(3), nullptr);
}

TEST(PdfDocumentProxyEmpty, AnEmptyDocumentHasNoPagesAndNoLabels) {
    // This document was never given a file through Init.
    Kv::PdfDocumentProxy proxy(std::make_shared<PdfDocument>());
    EXPECT_EQ(proxy.GetPageCount(), 0);
    EXPECT_EQ(proxy.GetPage(0), nullptr);
    std::string label;
    EXPECT_EQ(proxy.GetPageLabel(0, label), 0);
}

}  // namespace
