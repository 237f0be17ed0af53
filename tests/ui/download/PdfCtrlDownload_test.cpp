// The page control on a page whose objects still download from a slow server: its paint never
// waits for the network, and the page shows once it is in.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/testing/NginxServer.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/Peers.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/testing/WindowWaits.h"

namespace {

using namespace page_testing;
using namespace std::chrono_literals;
using varolis::testing::NginxServer;
using varolis::testing::ScratchDir;

// Three pages; pages 1 and 2 draw the same grey image of `imageBytes` bytes, which a
// linearised file keeps in its shared section behind the pages, so page 1 arrives long before
// its image.
fs::path WriteLinearBook(const ScratchDir& scratch, std::size_t imageBytes) {
    varolis::testing::PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.Add(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 8 0 R] /Count 3 >>");
    f.Add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 5 0 R >>");
    for (const auto& [page, contents] : {std::pair{4, 6}, std::pair{8, 9}}) {
        f.Add(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents " +
                        std::to_string(contents) +
                        " 0 R /Resources << /XObject << /Im 7 0 R >> >> >>");
        f.AddStream(contents, "", "q 200 0 0 200 50 50 cm /Im Do Q\n");
    }
    f.AddStream(5, "", "0 0 m 10 10 l S\n");
    f.AddStream(7,
                "/Type /XObject /Subtype /Image /Width 100 /Height " +
                    std::to_string(imageBytes / 100) +
                    " /BitsPerComponent 8 /ColorSpace /DeviceGray",
                std::string(imageBytes, '\x60'));
    f.SetTrailer("/Root 1 0 R");
    const fs::path plain = scratch.Write("plain.pdf", f.Build());
    const fs::path linear = scratch / "linear.pdf";
    const int status =
        varolis::testing::RunProgram({"qpdf", "--linearize", "--object-streams=disable",
                                      "--stream-data=preserve", plain.string(), linear.string()});
    // qpdf exits 3 when it warned.
    EXPECT_TRUE(status == 0 || status == 3) << status;
    return linear;
}

struct ReadCharacter {
    explicit ReadCharacter(char value) { PdfDocument::SetReadCharacter(value); }
    ~ReadCharacter() { PdfDocument::SetReadCharacter('2'); }
};

// At 1 kB/s the page's 10 kB image takes ten seconds after the page itself.
TEST(PdfCtrlDownload, APaintWhileThePageDownloadsDoesNotWaitForItAndThePageFollows) {
    VAROLIS_REQUIRE_PROGRAMS("qpdf", "pdftoppm");
    ScratchDir scratch;
    const fs::path book = WriteLinearBook(scratch, 10'000);
    NginxServer::Options options;
    options.limitRate = 1024;
    NginxServer server(options);
    server.Put("book.pdf", ScratchDir::Read(book));
    const ReadCharacter background('2');
    PdfDocument document;
    ASSERT_TRUE(document.Init(server.Url("book.pdf"), false, 3));
    FrameHolder frame;
    PdfCtrl& control = *frame->control;
    control.SetRenderAhead(false);
    control.SetPage(document.GetPage(1));
    ASSERT_GT(document.GetReaderCount(), 0) << "the image should still be downloading";

    // The image is ten seconds behind the page: a paint that waited for it would end with
    // the download over.
    Grab(control);
    EXPECT_GT(document.GetReaderCount(), 0) << "the paint waited for the download";
    EXPECT_EQ(control.GetRenderCount(), 0);

    ASSERT_TRUE(varolis::testing::PumpUntil([&] { return control.GetRenderCount() == 1; },
                                            "the page rendered once its image was in", 60s));
    EXPECT_EQ(document.GetReaderCount(), 0);
    const auto d = PaintedAgainstPdftoppm(control, book, 1, "download_page");
    EXPECT_LT(d.meanChannel, 3.0);
    EXPECT_LT(d.farShare, 0.01);
}

}  // namespace
