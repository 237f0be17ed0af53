// The background reader of a page of a file that is not linearised, over http from the tests'
// in-process server: once it has run, serving and drawing the page ask the server for nothing,
// while what the page does not need (other pages' contents, thumbnails) stays on the server.

#include "pdf/content/page/PdfPlainPageReader.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "pdf/content/page/PdfPage.h"
#include "pdf/content/page/PdfPageRing.h"
#include "pdf/document/PdfDocument.h"
#include "tests/testing/InProcessHttpServer.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/RecordingDevice.h"

namespace {

using varolis::testing::InProcessHttpServer;
using varolis::testing::PdfFixture;
using varolis::testing::RecordingDevice;

// Three pages under a root and a middle node. The root lends its resources (a font and an
// image whose length is an object of its own); pages 0 and 1 draw with both, page 1 from two
// content streams, and page 1 carries a link to page 2 and a thumbnail.
std::string ThreePages() {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.Add(2,
          "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 3 /MediaBox [0 0 300 300] "
          "/Resources 20 0 R >>");
    f.Add(3, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>");
    f.Add(4, "<< /Type /Pages /Parent 2 0 R /Kids [6 0 R 7 0 R] /Count 2 >>");
    f.AddStream(5, "", "BT /F1 12 Tf 10 10 Td (A) Tj ET q 10 0 0 10 0 0 cm /Im Do Q\n");
    f.Add(6,
          "<< /Type /Page /Parent 4 0 R /Contents [8 0 R 9 0 R] /Annots [10 0 R] "
          "/Thumb 11 0 R >>");
    f.Add(7, "<< /Type /Page /Parent 4 0 R /Contents 12 0 R >>");
    f.AddStream(8, "", "BT /F1 12 Tf 10 10 Td (Hi) Tj ET\n");
    f.AddStream(9, "", "q 100 0 0 100 50 50 cm /Im Do Q\n");
    f.Add(10, "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /Dest [7 0 R /Fit] >>");
    f.AddStream(11, "/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray",
                std::string(4, '\x40'));
    f.AddStream(12, "", "0 0 m 2 2 l S\n");
    f.Add(20, "<< /Font << /F1 21 0 R >> /XObject << /Im 22 0 R >> >>");
    f.Add(21, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    f.Add(22,
          "<< /Type /XObject /Subtype /Image /Width 10 /Height 10 /BitsPerComponent 8 "
          "/ColorSpace /DeviceGray /Length 23 0 R >>\nstream\n" +
              std::string(100, '\x80') + "\nendstream");
    f.Add(23, "100");
    f.SetTrailer("/Root 1 0 R");
    return f.Build();
}

class PlainPageReader : public ::testing::Test {
protected:
    void SetUp() override {
        PdfPageRing::Install();
        ASSERT_TRUE(document.Init(server.Url("/book.pdf"), false, 4));
        ASSERT_FALSE(document.IsLinearRoad());
    }
    // Runs the reader of the page on a thread of its own, as the window's loader does.
    void ReadInBackground(std::int32_t index) {
        document.BeginAsyncRead();
        std::thread reader(&PdfPlainPageReader::RunReader, &document, index);
        reader.join();
        EXPECT_EQ(document.GetReaderCount(), 0);
    }
    bool Loaded(std::int32_t number) { return document.GetXrefTable().IsObjectLoaded(number); }

    InProcessHttpServer server{varolis::testing::ServeContent(ThreePages())};
    PdfDocument document;
};

TEST_F(PlainPageReader, AfterTheReaderServingAndDrawingThePageAskTheServerNothing) {
    PdfPlainPageReader reader(document);
    const std::size_t beforeCheck = server.RequestCount();
    EXPECT_FALSE(reader.PageLoaded(1));
    EXPECT_EQ(server.RequestCount(), beforeCheck) << "the check asked the server";

    ReadInBackground(1);
    EXPECT_TRUE(reader.PageLoaded(1));
    const std::size_t read = server.RequestCount();
    PdfPage* page = document.GetPage(1);
    ASSERT_NE(page, nullptr);
    RecordingDevice device;
    device.SetDrawingOnly(true);
    device.AttachPage(page);
    device.Render(0);
    const std::string drawn = device.GetText();
    EXPECT_NE(drawn.find("text"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("image"), std::string::npos) << drawn;
    EXPECT_EQ(server.RequestCount(), read) << "serving or drawing the page read more:\n" << drawn;
}

TEST_F(PlainPageReader, TheReaderLeavesWhatThePageDoesNotNeedOnTheServer) {
    ReadInBackground(1);
    const struct {
        std::int32_t number;
        bool loaded;
        const char* what;
    } objects[] = {
        {2, true, "the root"},
        {4, true, "the middle node"},
        {3, true, "the kid looked at before the node"},
        {6, true, "the page"},
        {8, true, "its first content stream"},
        {9, true, "its second content stream"},
        {20, true, "the resources lent by the root"},
        {21, true, "the font"},
        {22, true, "the image"},
        {10, true, "the link"},
        {7, true, "the page the link leads to"},
        {5, false, "the first page's contents"},
        {12, false, "the contents of the page the link leads to"},
        {11, false, "the thumbnail"},
    };
    for (const auto& object : objects)
        EXPECT_EQ(Loaded(object.number), object.loaded) << object.what;
    EXPECT_FALSE(PdfPlainPageReader(document).PageLoaded(2)) << "the last page's contents";
}

TEST_F(PlainPageReader, APageTheOwnerReadItselfNeedsNoReader) {
    PdfPage* page = document.GetPage(0);
    ASSERT_NE(page, nullptr);
    RecordingDevice device;
    device.AttachPage(page);
    device.Render(0);
    EXPECT_TRUE(PdfPlainPageReader(document).PageLoaded(0));
    EXPECT_FALSE(PdfPlainPageReader(document).PageLoaded(1));
}

// A go-to link names its page by its object: finding that page's index counts the kids before
// it up the page tree. After the first page only, the last page's sibling is not in; once the
// page-number reader has run, the index is found without a word to the server, and nothing the
// pages draw with came along.
TEST_F(PlainPageReader, AfterThePageNumberReaderFindingAPageByItsObjectAsksTheServerNothing) {
    ReadInBackground(0);
    PdfPlainPageReader reader(document);
    ASSERT_FALSE(reader.PageNumberLoaded(7)) << "the last page's sibling should not be in";
    document.BeginAsyncRead();
    std::thread numberReader(&PdfPlainPageReader::RunPageNumberReader, &document, 7);
    numberReader.join();
    EXPECT_EQ(document.GetReaderCount(), 0);
    EXPECT_TRUE(reader.PageNumberLoaded(7));
    const std::size_t before = server.RequestCount();
    EXPECT_EQ(document.GetPageNumber(7), 2);
    EXPECT_EQ(server.RequestCount(), before);
    EXPECT_FALSE(Loaded(8)) << "the sibling's contents";
    EXPECT_FALSE(Loaded(12)) << "the last page's contents";
}

}  // namespace
