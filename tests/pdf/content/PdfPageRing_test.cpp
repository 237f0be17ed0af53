// The page ring: sizes and use counts, pages held by callers while the ring lets them go,
// objects released under both view ids, inherited entries on every road, and the background
// page reader against a throttled nginx and when it fails.

#include "pdf/content/page/PdfPageRing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/content/page/PdfPageReader.h"
#include "pdf/content/page/PdfPageUse.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/V5R_Exception.h"
#include "tests/testing/NginxServer.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/RecordingDevice.h"
#include "tests/testing/ScratchDir.h"
#include "tests/testing/Thrown.h"

namespace {

using varolis::testing::ThrownText;

using varolis::testing::NginxServer;
using varolis::testing::PdfFixture;
using varolis::testing::RecordingDevice;
using varolis::testing::RunTool;
using varolis::testing::ScratchDir;
using varolis::testing::ShellQuote;

// Pages that each link to the next one.
std::string PlainBook(int pages) {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int i = 0; i < pages; ++i) kids += std::to_string(10 + i) + " 0 R ";
    f.Add(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) +
                 " /MediaBox [0 0 612 792] >>");
    f.AddStream(3, "", "0 0 m 10 10 l S\n");
    for (int i = 0; i < pages; ++i) {
        const int next = 10 + (i + 1) % pages;
        f.Add(10 + i,
              "<< /Type /Page /Parent 2 0 R /Contents 3 0 R /Annots [<< /Subtype /Link "
              "/Rect [0 0 10 10] /Dest [" +
                  std::to_string(next) + " 0 R /Fit] >>] >>");
    }
    f.SetTrailer("/Root 1 0 R");
    return f.Build();
}

class RingTest : public ::testing::Test {
protected:
    void SetUp() override { PdfPageRing::Install(); }
    std::string Write(const std::string& bytes) {
        return scratch.Write("book.pdf", bytes).string();
    }
    ScratchDir scratch;
};

TEST_F(RingTest, TheRingKeepsItsSizeOfPagesAndHandsOutTheSamePageAgain) {
    const std::string path = Write(PlainBook(5));
    const struct {
        std::int16_t size;
        std::vector<std::int32_t> kept;  // pages found again after reading 0 to 3
    } cases[] = {{1, {3}}, {3, {1, 2, 3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        PdfDocument document;
        ASSERT_TRUE(document.Init(path, false, c.size));
        std::vector<PdfPage*> pages;
        for (std::int32_t i = 0; i < 4; ++i) pages.push_back(document.GetPage(i));
        for (std::int32_t kept : c.kept) {
            EXPECT_EQ(document.GetPage(kept), pages[static_cast<std::size_t>(kept)]);
            EXPECT_EQ(document.GetPage(kept)->GetPageIndex(), kept);
        }
    }
}

// With a ring of one, reading page 3 after page 2 would delete page 2 under a caller that
// holds it; the use count keeps it whole (AddressSanitizer sees any use after delete).
TEST_F(RingTest, APageHeldByACallerOutlivesItsSlot) {
    PdfDocument document;
    ASSERT_TRUE(document.Init(Write(PlainBook(5)), false, 1));
    PdfPage* held = document.GetPage(2);
    document.AddRefPage(held);
    document.AddRefPage(held);
    PdfPage* next = document.GetPage(3);
    ASSERT_NE(next, held);
    EXPECT_EQ(held->GetPageIndex(), 2);
    EXPECT_EQ(held->GetLinkCount(), 1);
    EXPECT_EQ(held->GetMediaBox(), v5r::Rect(0, 0, 612, 792));
    document.ReleasePage(held);
    EXPECT_EQ(held->GetLinkCount(), 1);
    // A held page that left the ring is not found there: page 2 is read anew.
    PdfPage* again = document.GetPage(2);
    EXPECT_NE(again, held);
    document.ReleasePage(held);
    EXPECT_EQ(again->GetPageIndex(), 2);
    EXPECT_EQ(again->GetLinkCount(), 1);
}

// A page holder keeps its page whole while other pages are read through a ring of one.
TEST_F(RingTest, APageHolderKeepsItsPageWhileOthersAreRead) {
    PdfDocument document;
    ASSERT_TRUE(document.Init(Write(PlainBook(5)), false, 1));
    PdfPageUse use(document, 2);
    ASSERT_NE(document.GetPage(3), use.get());
    EXPECT_EQ(use.get()->GetPageIndex(), 2);
    EXPECT_EQ(use.get()->GetLinkCount(), 1);
}

TEST_F(RingTest, ClosingTheDocumentEmptiesHeldPagesWithoutDeletingThem) {
    PdfDocument document;
    ASSERT_TRUE(document.Init(Write(PlainBook(3)), false, 2));
    PdfPage* held = document.GetPage(1);
    document.AddRefPage(held);
    document.Close();
    EXPECT_EQ(held->GetPageDict(), nullptr);
    EXPECT_EQ(held->GetLinkCount(), 0);
    document.ReleasePage(held);
}

// The page-tree walk makes the page a dictionary of its own; a page whose contents cannot be
// read must not leave the page pointing at that dictionary once it is gone.
TEST_F(RingTest, APageWhoseContentsCannotBeReadIsRefusedWhole) {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 10 10] >>");
    f.Add(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>");
    f.AddStream(4, "", "0 0 m\n");
    f.SetTrailer("/Root 1 0 R");
    std::string bytes = f.Build();
    // Object 4's entry leads to a body numbered 5.
    bytes.replace(bytes.find("4 0 obj"), 7, "5 0 obj");
    PdfDocument document;
    ASSERT_TRUE(document.Init(Write(bytes), false, 1));
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_EQ(ThrownText([&] { document.GetPage(0); }), "PdfXrefTable::FetchObject()");
}

TEST_F(RingTest, LoopsOfKidsAreRefused) {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 2 >>");
    f.Add(3, "<< /Type /Pages /Kids [2 0 R] /Count 2 >>");
    f.SetTrailer("/Root 1 0 R");
    PdfDocument document;
    ASSERT_TRUE(document.Init(Write(f.Build()), false, 2));
    EXPECT_EQ(ThrownText([&] { document.GetPage(1); }), "PdfDocument::Traverse()");
}

// Pages inherit their boxes and rotation from the root node; pages 1 and 2 share a large
// image and their contents (padded with `contentsPadding` blanks), which page 0 does not use,
// so they lie in the shared-objects section.
std::string LinearBook(const ScratchDir& scratch, std::size_t imageBytes,
                       std::size_t contentsPadding = 0) {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    // Keys renamed after linearising, so qpdf does not push them down into the pages.
    f.Add(2,
          "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBoy [0 0 300 400] "
          "/CropBoy [0 0 300 300] /Rotatf 90 >>");
    f.Add(3, "<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>");
    for (int n : {4, 5})
        f.Add(n,
              "<< /Type /Page /Parent 2 0 R /Contents 7 0 R /Resources << /XObject << /Im 9 0 R >> "
              ">> /Annots [8 0 R] >>");
    f.AddStream(6, "", "0 0 m 10 10 l S\n");
    f.AddStream(7, "", "q 10 0 0 10 0 0 cm /Im Do Q\n" + std::string(contentsPadding, ' '));
    f.Add(8, "<< /Type /Annot /Subtype /Link /Rect [1 1 5 5] /Dest [3 0 R /Fit] >>");
    f.AddStream(9,
                "/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
                "/ColorSpace /DeviceGray",
                std::string(imageBytes, 'x'));
    f.SetTrailer("/Root 1 0 R");
    const auto plain = scratch.Write("plain.pdf", f.Build());
    const auto linear = scratch / "linear.pdf";
    RunTool("qpdf --linearize --object-streams=disable --stream-data=preserve " +
            ShellQuote(plain.string()) + " " + ShellQuote(linear.string()) + " || test $? = 3");
    std::string bytes = ScratchDir::Read(linear);
    for (const auto& [from, to] :
         {std::pair{"/MediaBoy", "/MediaBox"}, {"/CropBoy", "/CropBox"}, {"/Rotatf", "/Rotate"}}) {
        const std::size_t at = bytes.find(from);
        if (at != std::string::npos) bytes.replace(at, std::string(from).size(), to);
    }
    return bytes;
}

std::vector<double> Elements(const PdfMatrix& m) {
    return {m.a(), m.b(), m.c(), m.d(), m.e(), m.f()};
}

class LinearRoads : public RingTest {
protected:
    void TearDown() override { PdfDocument::SetReadCharacter('2'); }
};

TEST_F(LinearRoads, PagesKeepTheirInheritedEntriesOnEveryRoad) {
    const std::string path = Write(LinearBook(scratch, 100));
    const struct {
        const char* road;
        bool forceNonLinear;
        char readCharacter;
    } roads[] = {{"plain", true, '2'}, {"caller thread", false, '4'}, {"background", false, '2'}};
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        PdfDocument::SetReadCharacter(road.readCharacter);
        PdfDocument document;
        ASSERT_TRUE(document.Init(path, road.forceNonLinear, 2));
        ASSERT_EQ(document.IsLinearRoad(), !road.forceNonLinear);
        for (std::int32_t index : {0, 1, 2}) {
            PdfPage* page = document.GetPage(index);
            EXPECT_EQ(page->GetMediaBox(), v5r::Rect(0, 0, 300, 400));
            EXPECT_EQ(page->GetCropBox(), v5r::Rect(0, 0, 300, 300));
            EXPECT_EQ(Elements(page->GetRotationMatrix()),
                      (std::vector<double>{0, -1, 1, 0, 0, 0}));
            EXPECT_EQ(page->GetLinkCount(), index == 0 ? 0 : 1);
        }
        document.WaitForReaders();
    }
}

// A page read on a linear road is tagged with page index + 1 by the road and with its view's
// own id by the view; letting the page go must take both off so its objects unload.
TEST_F(LinearRoads, APageLetGoReleasesItsObjectsUnderBothViewIds) {
    const std::string path = Write(LinearBook(scratch, 100));
    for (char readCharacter : {'4', '2'}) {
        SCOPED_TRACE(readCharacter);
        PdfDocument::SetReadCharacter(readCharacter);
        PdfDocument document;
        ASSERT_TRUE(document.Init(path, false, 1));
        const std::int32_t pageObject = PdfPageReader(document).PageObjectNumber(1);
        document.GetPage(1)->GetLinkCount();
        document.WaitForReaders();
        ASSERT_TRUE(document.GetXrefTable().IsObjectLoaded(pageObject));
        document.GetPage(0);
        EXPECT_FALSE(document.GetXrefTable().IsObjectLoaded(pageObject));
    }
}

TEST(WaitForObject, ReturnsForLoadedObjectsAndThrowsWhenNoReaderCanLoadIt) {
    ScratchDir scratch;
    PdfDocument document;
    ASSERT_TRUE(document.Init(scratch.Write("book.pdf", PlainBook(2)).string(), false, 2));
    PdfXrefTable& table = document.GetXrefTable();
    table.FetchObject(3, 0);
    document.WaitForObject(3);
    EXPECT_FALSE(table.IsObjectLoaded(10));
    EXPECT_EQ(ThrownText([&] { document.WaitForObject(10); }), "PdfDocument::WaitForObject()");

    // A reader that loads the object wakes the waiter; one that ends without it fails it.
    for (bool loads : {true, false}) {
        SCOPED_TRACE(loads);
        table.UnloadObject(10, true);
        document.BeginAsyncRead();
        std::thread reader([&] {
            if (loads) {
                table.FetchObject(10, 0);
                document.NotifyObjectLoaded();
            }
            document.EndAsyncRead();
        });
        const std::string outcome = ThrownText([&] { document.WaitForObject(10); });
        reader.join();
        EXPECT_EQ(outcome, loads ? "(nothing thrown)" : "PdfDocument::WaitForObject()");
        EXPECT_EQ(document.GetReaderCount(), 0);
    }
}

// At 100 kB/s the 300 kB shared image takes seconds; the caller has its page as soon as the
// page body is in and the image follows.
TEST_F(LinearRoads, TheBackgroundReaderHandsOverThePageBeforeItsSharedObjects) {
    NginxServer::Options options;
    options.limitRate = 100'000;
    NginxServer server(options);
    server.Put("book.pdf", LinearBook(scratch, 300'000));
    PdfDocument::SetReadCharacter('2');
    PdfDocument document;
    ASSERT_TRUE(document.Init(server.Url("book.pdf"), false, 3));
    ASSERT_TRUE(document.IsLinearRoad());
    PdfXrefTable& table = document.GetXrefTable();
    PdfPage* page = document.GetPage(1);
    const PdfDirectObj* xobjects = page->GetPageObjects().resources->Get("/XObject");
    ASSERT_NE(xobjects, nullptr);
    const std::int32_t image = xobjects->Get("/Im")->GetRefNum();
    EXPECT_FALSE(table.IsObjectLoaded(image));
    EXPECT_TRUE(page->IsAsync());
    EXPECT_EQ(page->GetLinkCount(), 1);
    document.WaitForReaders();
    EXPECT_EQ(document.GetReaderCount(), 0);
    EXPECT_TRUE(table.IsObjectLoaded(image));
    EXPECT_EQ(page->GetMediaBox(), v5r::Rect(0, 0, 300, 400));
}

// At 100 kB/s the page's 300 kB image arrives seconds after the page. The render sleeps on the
// document's condition variable: a pass that met a missing object is followed by another only
// once a reader has published an object or ended, so the passes stay few however slow the
// server is (a render that spins makes thousands), and the last one draws the image.
TEST_F(LinearRoads, ARenderSleepsUntilObjectsThatArriveLateAreIn) {
    NginxServer::Options options;
    options.limitRate = 100'000;
    NginxServer server(options);
    server.Put("book.pdf", LinearBook(scratch, 300'000));
    PdfDocument::SetReadCharacter('2');
    PdfDocument document;
    ASSERT_TRUE(document.Init(server.Url("book.pdf"), false, 3));
    PdfPage* page = document.GetPage(1);
    const std::int32_t image =
        page->GetPageObjects().resources->Get("/XObject")->Get("/Im")->GetRefNum();
    ASSERT_TRUE(page->IsAsync());
    ASSERT_FALSE(document.GetXrefTable().IsObjectLoaded(image));
    const std::uint64_t loadsBefore = document.GetObjectLoads();
    RecordingDevice device;
    device.AttachPage(page);
    device.Render(0);
    const std::uint64_t loads = document.GetObjectLoads() - loadsBefore;
    const std::vector<std::string>& lines = device.GetLines();
    const auto passes = static_cast<std::uint64_t>(std::count(lines.begin(), lines.end(), "begin"));
    EXPECT_NE(device.GetRenderFlags() & PdfEngine::kRetried, 0);
    EXPECT_GE(passes, 2u);
    EXPECT_LE(passes, loads + 2) << loads << " objects arrived during the render";
    const auto lastPass = std::find(lines.rbegin(), lines.rend(), "begin").base();
    EXPECT_TRUE(std::any_of(lastPass, lines.end(), [](const std::string& line) {
        return line.rfind("image at", 0) == 0;
    }));
    device.AttachPage(nullptr);
    document.WaitForReaders();
}

// A device that asks to abandon its render once the first pass is over, as the page control
// does for a key press.
class AbandoningDevice : public RecordingDevice {
public:
    std::int32_t IsAborted() override {
        const auto& lines = GetLines();
        return std::count(lines.begin(), lines.end(), "end") > 0 ? 1 : 0;
    }
};

// At 10 kB/s the page's 60 kB image takes seconds after the page. A render whose device asks
// to abandon it stops waiting for the image at once, while the reader still brings it in.
TEST_F(LinearRoads, ARenderWaitingForObjectsEndsWhenItsDeviceAbandonsIt) {
    NginxServer::Options options;
    options.limitRate = 10'000;
    NginxServer server(options);
    server.Put("book.pdf", LinearBook(scratch, 60'000));
    PdfDocument::SetReadCharacter('2');
    PdfDocument document;
    ASSERT_TRUE(document.Init(server.Url("book.pdf"), false, 3));
    PdfPage* page = document.GetPage(1);
    const std::int32_t image =
        page->GetPageObjects().resources->Get("/XObject")->Get("/Im")->GetRefNum();
    ASSERT_TRUE(page->IsAsync());
    ASSERT_FALSE(document.GetXrefTable().IsObjectLoaded(image));
    AbandoningDevice device;
    device.AttachPage(page);
    device.Render(0);
    EXPECT_GT(document.GetReaderCount(), 0) << "the render waited for the download";
    EXPECT_FALSE(document.GetXrefTable().IsObjectLoaded(image));
    device.AttachPage(nullptr);
    document.WaitForReaders();
    EXPECT_TRUE(document.GetXrefTable().IsObjectLoaded(image));
}

// At 10 kB/s the 60 kB of contents pages 1 and 2 share take seconds after page 1's object. A
// page read waiting for them ends when the document's page wait stop says so, as a key press
// does on the window's thread, while the reader goes on; the page reads whole afterwards.
TEST_F(LinearRoads, APageReadWaitingForItsObjectsEndsWhenItsStopSaysSo) {
    NginxServer::Options options;
    options.limitRate = 10'000;
    NginxServer server(options);
    server.Put("book.pdf", LinearBook(scratch, 100, 60'000));
    PdfDocument::SetReadCharacter('2');
    PdfDocument document;
    ASSERT_TRUE(document.Init(server.Url("book.pdf"), false, 3));
    int asked = 0;
    document.SetPageWaitStop([&] { return ++asked > 1; });
    EXPECT_THROW(document.GetPage(1), v5r::AbortException);
    EXPECT_EQ(asked, 2);
    EXPECT_GT(document.GetReaderCount(), 0) << "the page read waited for the download";

    document.SetPageWaitStop({});
    PdfPage* page = document.GetPage(1);
    const std::int32_t contents = page->GetPageObjects().dictionary->Get("/Contents")->GetRefNum();
    EXPECT_TRUE(document.GetXrefTable().IsObjectLoaded(contents));
    EXPECT_EQ(page->GetLinkCount(), 1);
    document.WaitForReaders();
}

// The page object of page 1 is overwritten on disk after opening: the reader fails, logs the
// failure and ends; the caller's wait for the page object then fails.
TEST_F(LinearRoads, AReaderThatFailsLeavesNoReaderRunningAndALogLine) {
    const std::string bytes = LinearBook(scratch, 100);
    const std::string path = Write(bytes);
    PdfDocument::SetReadCharacter('2');
    PdfDocument document;
    ASSERT_TRUE(document.Init(path, false, 3));
    const PdfPageHint& hint = document.GetPageHints().at(1);
    std::string broken = bytes;
    broken.replace(static_cast<std::size_t>(hint.offset), 8, "garbage!");
    scratch.Write("book.pdf", broken);

    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(scratch.path());
    const std::string outcome = ThrownText([&] { document.GetPage(1); });
    std::filesystem::current_path(previous);
    EXPECT_EQ(outcome, "PdfDocument::WaitForObject()");
    EXPECT_EQ(document.GetReaderCount(), 0);
    EXPECT_FALSE(document.IsReaderBusy());
    const std::string log = ScratchDir::Read(scratch / "v5rlog.txt");
    EXPECT_NE(
        log.find("AsyncReadPageEntryPoint::catch(V5R_EXCEPTION e)-PdfXrefTable::ReadObject()"),
        std::string::npos)
        << log;
}

// While a reader runs, a link whose action is not loaded yet is left for the next query; once
// no reader runs, the loader fetches what is missing itself.
TEST(AsyncPage, LinksWaitForTheirObjectsOnlyWhileAReaderRuns) {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    f.Add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 99 99] /Contents [] /Annots [4 0 R] >>");
    f.Add(4, "<< /Type /Annot /Subtype /Link /Rect [1 1 5 5] /A 5 0 R >>");
    f.Add(5, "<< /S /URI /URI (http://example.com/) >>");
    f.SetTrailer("/Root 1 0 R");
    ScratchDir scratch;
    PdfDocument document;
    ASSERT_TRUE(document.Init(scratch.Write("a.pdf", f.Build()).string(), false, 2));
    PdfXrefTable& table = document.GetXrefTable();
    PdfDirectObj* dictionary = table.FetchObject(3, 0);
    table.FetchObject(4, 0);
    ASSERT_FALSE(table.IsObjectLoaded(5));

    PdfPage page;
    document.BeginAsyncRead();
    page.InitFromDict(dictionary, 0);
    EXPECT_EQ(page.GetLinkCount(), 0);
    table.FetchObject(5, 0);
    EXPECT_EQ(page.GetLinkCount(), 1);
    document.EndAsyncRead();

    table.UnloadObject(5, true);
    PdfPage later;
    later.InitFromDict(dictionary, 0);
    EXPECT_EQ(later.GetLinkCount(), 1);
}

}  // namespace
