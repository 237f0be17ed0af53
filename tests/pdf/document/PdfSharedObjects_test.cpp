// Which objects belong to more than one page, on the plain road (counted from what each page
// draws) and on the linear road (read from the hint tables of a qpdf-linearised copy).

#include <gtest/gtest.h>

#include <string>

#include "pdf/document/PdfDocument.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::PdfFixture;
using varolis::testing::ScratchDir;

// Three pages: font A is drawn by pages 1 and 2, font B by pages 2 and 3, each page has its
// own contents; an annotation on every page links back to page 1 (it must not count).
std::string ThreePageBook() {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.Add(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 612 792] >>");
    f.Add(3,
          "<< /Type /Page /Parent 2 0 R /Resources << /Font << /A 10 0 R >> >> /Contents 20 0 R "
          "/Annots [30 0 R] >>");
    f.Add(4,
          "<< /Type /Page /Parent 2 0 R /Resources << /Font << /A 10 0 R /B 11 0 R >> >> "
          "/Contents 21 0 R /Annots [30 0 R] >>");
    f.Add(5,
          "<< /Type /Page /Parent 2 0 R /Resources << /Font << /B 11 0 R >> >> /Contents 22 0 R "
          "/Annots [30 0 R] >>");
    f.Add(10, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    f.Add(11, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    for (int n = 20; n <= 22; ++n) f.AddStream(n, "", "BT /A 12 Tf (page) Tj ET");
    f.Add(30, "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /Dest [3 0 R /Fit] >>");
    f.SetTrailer("/Root 1 0 R");
    return f.Build();
}

// The object a page's dictionary names under a path of two keys.
std::int32_t ObjectOf(PdfDocument& document, std::int32_t page, const char* key, const char* name) {
    std::unique_ptr<PdfDirectObj> dictionary = document.GetPageObj(page);
    PdfDirectObj* entry = dictionary->Get(key);
    if (entry && name) {
        PdfDirectObj* resources = entry->GetRefObject(0);
        PdfDirectObj* fonts = resources->Get("/Font")->GetRefObject(0);
        entry = fonts->Get(name);
    }
    return entry->GetRefNum();
}

class PdfSharedObjects : public ::testing::TestWithParam<bool> {};

TEST_P(PdfSharedObjects, FontsOfSeveralPagesAreSharedAndContentsAreNot) {
    ScratchDir scratch;
    const auto plain = scratch.Write("plain.pdf", ThreePageBook());
    std::string path = plain.string();
    const bool linear = GetParam();
    if (linear) {
        const auto linearized = scratch / "linear.pdf";
        varolis::testing::RunTool("qpdf --linearize --object-streams=disable " +
                                  varolis::testing::ShellQuote(path) + " " +
                                  varolis::testing::ShellQuote(linearized.string()));
        path = linearized.string();
    }
    PdfDocument document;
    ASSERT_TRUE(document.Init(path, false, 3));
    ASSERT_EQ(document.IsLinearRoad(), linear);
    EXPECT_TRUE(document.IsSharedObject(ObjectOf(document, 0, "/Resources", "/A")));
    EXPECT_TRUE(document.IsSharedObject(ObjectOf(document, 2, "/Resources", "/B")));
    for (std::int32_t page = 0; page < 3; ++page) {
        EXPECT_FALSE(document.IsSharedObject(ObjectOf(document, page, "/Contents", nullptr)))
            << page;
    }
    if (!linear) {
        // Only what a page draws counts: the page objects and the annotation do not.
        EXPECT_FALSE(document.IsSharedObject(3));
        EXPECT_FALSE(document.IsSharedObject(30));
    }
    // The table starts again for the next document.
    document.Close();
    ASSERT_TRUE(document.Init(path, true, 3));
    EXPECT_FALSE(document.IsSharedObject(ObjectOf(document, 1, "/Contents", nullptr)));
    EXPECT_TRUE(document.IsSharedObject(ObjectOf(document, 1, "/Resources", "/B")));
}

INSTANTIATE_TEST_SUITE_P(Roads, PdfSharedObjects, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Linear" : "Plain"; });

}  // namespace
