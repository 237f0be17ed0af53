// Content editing over the engine's command list: the optimiser's two passes, removal by
// rectangle around clipping paths, and writing an edited list back as a page's /Contents,
// checked by qpdf and by poppler's rendering of the saved file.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/content/engine/PdfBoundsDevice.h"
#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDocument.h"
#include "tests/pdf/content/ContentPage.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"

using varolis::testing::ContentPage;
using varolis::testing::PdfFixture;
using varolis::testing::RunProgram;
using varolis::testing::ScratchDir;

namespace {

// The operators of a command list, one blank between them.
std::string Operators(PdfEngine::CmdList& list) {
    std::string names;
    for (const auto& command : list) {
        std::ostringstream written;
        command->Write(written);
        std::istringstream tokens(written.str());
        // A written command ends with its operator, after any operands, so the last token names
        // it: "1 0 0 1 5 5 cm" gives "cm". A path has no entry of its own and appears through its
        // painting operator, which is why the expected lists contain no "re".
        std::string token, last;
        while (tokens >> token) last = token;
        names += (names.empty() ? "" : " ") + last;
    }
    return names;
}

// Optimises the parsed list in place, without rendering the page, and returns the operators that
// are left. A null list gives "", which some cases expect as their result, but the EXPECT_NE
// before it has then already failed the test.
std::string Optimized(const std::string& content) {
    ContentPage page(content);
    EXPECT_NE(page.Open(), nullptr);
    PdfEngine::CmdList* list = page.device().GetCommands();
    EXPECT_NE(list, nullptr);
    if (!list) return "";
    PdfEngine::OptimizeCommands(*list);
    return Operators(*list);
}

// Page n (1-based) of a file drawn by poppler as a grey map; empty when it cannot be drawn.
std::string RenderPage(const std::filesystem::path& file, int page,
                       const std::filesystem::path& prefix) {
    // With -singlefile the output is named after the prefix with no page number added, so the
    // result is read from prefix.pgm. At 36 dots per inch a page of 200 by 200 units becomes 100
    // by 100 pixels.
    const std::string number = std::to_string(page);
    if (RunProgram({"pdftoppm", "-r", "36", "-gray", "-singlefile", "-f", number, "-l", number,
                    file.string(), prefix.string()}) != 0) {
        return "";
    }
    return ScratchDir::Read(prefix.string() + ".pgm");
}

bool QpdfChecks(const std::filesystem::path& file) {
    // qpdf also ends with a non-zero status when it has nothing but warnings, so a file that it
    // can repair does not pass.
    return RunProgram({"qpdf", "--check", file.string()}) == 0;
}

}  // namespace

// Covers the pass that drops a q ... Q pair with no painting inside. State changes and a clipping
// path do not count as painting, so a block of just "cm" or "W n" goes entirely. A pair is judged
// with what is nested in it: "q q f Q Q" stays whole, while an inner block that sets a line width
// goes and its painting parent stays. In "Q q Q" the unmatched first Q stays and the pair after it
// goes.
TEST(OptimizeCommands, DropsBlocksThatPaintNothing) {
    struct Case {
        const char* content;
        const char* expected;
    };
    const Case cases[] = {
        {"q 1 0 0 1 5 5 cm Q", ""},
        {"q 0 0 10 10 re f Q", "q f Q"},
        {"q q 2 w Q 0 0 10 10 re S Q", "q S Q"},
        {"q q 0 0 10 10 re f Q Q", "q q f Q Q"},
        {"q 0 0 10 10 re W n Q", ""},
        // An inline image paints, so its block stays.
        {"q 10 0 0 10 0 0 cm BI /W 1 /H 1 /BPC 8 /CS /G ID x EI Q", "q cm EI Q"},
        {"Q q Q", "Q"},
    };
    for (const Case& c : cases) EXPECT_EQ(Optimized(c.content), c.expected) << c.content;
}

// Covers the pass that drops text state replaced before any text uses it. Of two Tf in a row one
// is left, but when text stands between them both are. Td adds to the position instead of
// replacing it: 1 2 Td and 3 4 Td together move by 4 6, so neither can go.
TEST(OptimizeCommands, KeepsOnlyTheTextStateThatTextUses) {
    struct Case {
        const char* content;
        const char* expected;
    };
    const Case cases[] = {
        {"BT /F1 12 Tf /F1 10 Tf (a) Tj ET", "BT Tf Tj ET"},
        {"BT 1 2 Td 3 4 Td (a) Tj ET", "BT Td Td Tj ET"},
        {"BT /F1 12 Tf (a) Tj /F1 10 Tf (b) Tj ET", "BT Tf Tj Tf Tj ET"},
        // T*, TD, ' and " move by the leading, so the leading before them is used.
        {"BT /F1 12 Tf 14 TL T* 20 TL (a) Tj ET", "BT Tf TL T* TL Tj ET"},
        {"BT /F1 12 Tf 14 TL 0 -5 TD 20 TL (a) Tj ET", "BT Tf TL TD TL Tj ET"},
        {"BT /F1 12 Tf 14 TL (a) ' 20 TL (b) Tj ET", "BT Tf TL ' TL Tj ET"},
        {"BT /F1 12 Tf 14 TL 1 2 (a) \" 20 TL (b) Tj ET", "BT Tf TL \" TL Tj ET"},
        // The walk back from text stops at q (a Q restores what lies before it) and at BT.
        {"BT /F1 12 Tf q /F1 10 Tf (a) Tj Q (b) Tj ET", "BT Tf q Tf Tj Q Tj ET"},
        {"/F1 10 Tf BT /F1 12 Tf (a) Tj ET", "Tf BT Tf Tj ET"},
    };
    for (const Case& c : cases) EXPECT_EQ(Optimized(c.content), c.expected) << c.content;
}

TEST(ContentEditRemoval, AClippingPathTakesTheRestOfItsBlock) {
    struct Case {
        const char* name;
        // The removals are static functions that edit the list they are given, so one loop can run
        // both over the same content.
        void (*remove)(PdfEngine::CmdList&, const v5r::Rect&);
        const char* expected;
    };
    const Case cases[] = {
        {"in", &PdfEngine::RemoveCommandsInRect, "q BDC EMC Q f"},
        {"matching", &PdfEngine::RemoveCommandsMatchingRect, "q BDC EMC Q f"},
    };
    for (const Case& c : cases) {
        ContentPage page(
            "q 10 10 50 50 re W n /P << /MCID 0 >> BDC 0 0 1 rg 20 20 10 10 re f EMC Q "
            "100 100 20 20 re f");
        ASSERT_NE(page.Open(), nullptr);
        // Set before Render, so the wide clip box is in place while the page is played.
        page.device().SetDeviceClipBox(v5r::Rect(-1000, -1000, 3000, 3000));
        page.Render();
        PdfEngine::CmdList* list = page.device().GetCommands();
        ASSERT_NE(list, nullptr);
        // Removal works in device coordinates, so the page rectangle is converted first. It spans
        // 5 to 65 both ways and so holds the clip path (10 to 60) and the blue square (20 to 30),
        // but not the square at 100.
        const v5r::Rect inside = page.device().PageToDeviceRect(v5r::Rect(5, 5, 60, 60));
        c.remove(*list, inside);
        // The clip path, the colour and the square inside the block go. The pairs q/Q and BDC/EMC
        // stay, so the list remains balanced, and the f outside the block survives.
        EXPECT_EQ(Operators(*list), c.expected) << c.name;
    }
}

TEST(ContentEditRemoval, OutsideTheRectangleTakesWholeBlocks) {
    ContentPage page(
        "q 10 10 50 50 re W n /P << /MCID 0 >> BDC 20 20 10 10 re f EMC Q 100 100 20 20 re f");
    ASSERT_NE(page.Open(), nullptr);
    page.device().SetDeviceClipBox(v5r::Rect(-1000, -1000, 3000, 3000));
    page.Render();
    PdfEngine::CmdList* list = page.device().GetCommands();
    ASSERT_NE(list, nullptr);
    // The rectangle spans 90 to 130 and holds the square at 100 to 120; the block lies wholly
    // outside. Unlike the removals above, this one takes the marked content operators too and
    // leaves an empty q Q.
    PdfEngine::RemoveCommandsOutsideRect(*list,
                                         page.device().PageToDeviceRect(v5r::Rect(90, 90, 40, 40)));
    EXPECT_EQ(Operators(*list), "q Q f");
}

TEST(ContentEditRemoval, APlacedImageOfTheRectanglesSizeMatches) {
    struct Case {
        v5r::Rect rect;
        const char* expected;
    };
    // The cm places the image on 50 to 150 both ways. The first rectangle differs from that by at
    // most 3 units in position or size and counts as a match; the second is off by 6 and does not.
    // Both begin above the image's lower edge at 50, so neither encloses it.
    const Case cases[] = {
        {v5r::Rect(50, 52, 103, 98), "q cm Q"},
        {v5r::Rect(50, 56, 106, 94), "q cm Do Q"},
    };
    for (const Case& c : cases) {
        ContentPage page("q 100 0 0 100 50 50 cm /Im1 Do Q", "/XObject << /Im1 10 0 R >>");
        // The object has to be added before Open, which builds the file from the fixture.
        page.fixture().AddStream(10,
                                 "/Type /XObject /Subtype /Image /Width 1 /Height 1 "
                                 "/BitsPerComponent 8 /ColorSpace /DeviceGray",
                                 "\x80");
        ASSERT_NE(page.Open(), nullptr);
        page.device().SetDeviceClipBox(v5r::Rect(-1000, -1000, 3000, 3000));
        page.Render();
        PdfEngine::CmdList* list = page.device().GetCommands();
        ASSERT_NE(list, nullptr);
        const v5r::Rect rect = page.device().PageToDeviceRect(c.rect);
        PdfEngine::RemoveCommandsInRect(*list, rect);
        // The image is not wholly inside the rectangle, so this removal must leave the list as it
        // was; the matching removal below then works on that same list.
        EXPECT_EQ(Operators(*list), "q cm Do Q") << c.rect.width;
        PdfEngine::RemoveCommandsMatchingRect(*list, rect);
        EXPECT_EQ(Operators(*list), c.expected) << c.rect.width;
    }
}

TEST(ContentEditWrap, TheWholeListGoesInsideSaveAndRestore) {
    ContentPage page("0 0 10 10 re f");
    ASSERT_NE(page.Open(), nullptr);
    page.device().GetEngine()->WrapCommandsInSaveRestore();
    EXPECT_EQ(Operators(*page.device().GetCommands()), "q f Q");
}

namespace {

// A document whose pages draw a red square and a blue one from content streams that pages
// share; the edit removes the red square from page 1 only.
class ContentEditSharedStreams : public ::testing::Test {
protected:
    // The squares do not overlap: red covers 20 to 80 and blue 120 to 180. The edit rectangle, 10
    // to 90, therefore holds red alone. The strings serve both as source streams and as the
    // content expected after the edit.
    static constexpr const char* kRed = "1 0 0 rg 20 20 60 60 re f\n";
    static constexpr const char* kBlue = "0 0 1 rg 120 120 60 60 re f\n";

    // contents1 and contents2: the /Contents values of the two pages.
    std::filesystem::path Build(const std::string& contents1, const std::string& contents2) {
        // The two values are pasted in as PDF syntax, so a test can pass a reference or an array.
        // Red is object 5 and blue object 6, whether or not a page refers to them.
        PdfFixture fixture;
        fixture.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
        fixture.Add(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
        fixture.Add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents " +
                           contents1 + " /Resources << >> >>");
        fixture.Add(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents " +
                           contents2 + " /Resources << >> >>");
        fixture.AddStream(5, "", kRed);
        fixture.AddStream(6, "", kBlue);
        fixture.SetTrailer("/Root 1 0 R");
        return scratch_.Write("shared.pdf", fixture.Build());
    }

    // A one-page file that draws what the edited page should.
    std::filesystem::path Expected(const std::string& content, const char* name) {
        // Has the same page size as the source, so that the two drawings can be compared byte for
        // byte, and does not pass through the editing code.
        PdfFixture fixture;
        fixture.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
        fixture.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        fixture.Add(3,
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
                    "/Resources << >> >>");
        fixture.AddStream(4, "", content);
        fixture.SetTrailer("/Root 1 0 R");
        return scratch_.Write(name, fixture.Build());
    }

    // Removes the red square from page 1 and saves the document as edited.pdf.
    std::filesystem::path EditFirstPage(const std::filesystem::path& source) {
        PdfDocument document;
        EXPECT_TRUE(document.Init(source.string(), false, 4));
        PdfPage* page = document.GetPage(0);
        {
            // The inner scope ends the device's life before the page is released; the page is
            // detached from it first.
            PdfBoundsDevice device;
            device.AttachPage(page);
            device.SetZoom(1);
            device.Render(PdfEngine::kNoViewUpdate);
            PdfEngine::CmdList* list = device.GetCommands();
            EXPECT_NE(list, nullptr);
            if (list) {
                // This changes the command list in memory. WriteContents, called after it, is what
                // carries the result into the page's /Contents, so without that call the saved
                // file would still draw the red square.
                PdfEngine::RemoveCommandsInRect(*list,
                                                device.PageToDeviceRect(v5r::Rect(10, 10, 80, 80)));
                device.GetEngine()->WriteContents();
            }
            device.DetachPage();
        }
        document.ReleasePage(page);
        const std::filesystem::path edited = scratch_ / "edited.pdf";
        document.SaveAs(edited.string(), false);
        return edited;
    }

    void ExpectEdit(const std::filesystem::path& source, const std::string& page1Content,
                    const std::string& page2Content) {
        const std::filesystem::path edited = EditFirstPage(source);
        EXPECT_TRUE(QpdfChecks(edited));
        const std::string page1 = RenderPage(edited, 1, scratch_ / "p1");
        const std::string page2 = RenderPage(edited, 2, scratch_ / "p2");
        // RenderPage returns an empty string on failure, and two failures would compare as equal,
        // so an empty drawing has to stop the check here.
        ASSERT_FALSE(page1.empty());
        // Comparing inside EXPECT_TRUE keeps the image bytes out of the message when the drawings
        // differ.
        EXPECT_TRUE(page1 == RenderPage(Expected(page1Content, "e1.pdf"), 1, scratch_ / "e1"));
        EXPECT_TRUE(page2 == RenderPage(Expected(page2Content, "e2.pdf"), 1, scratch_ / "e2"));
        // Page 2 must also look as it did in the source, not just like the content the test names.
        EXPECT_TRUE(page2 == RenderPage(source, 2, scratch_ / "s2"));
    }

    ScratchDir scratch_;
};

}  // namespace

TEST_F(ContentEditSharedStreams, EditingAPageLeavesASharedStreamToTheOtherPage) {
    // Both pages draw object 5. Page 1 must become blank while page 2 stays red; writing the edit
    // into object 5 itself would blank both.
    ExpectEdit(Build("5 0 R", "5 0 R"), "", kRed);
}

TEST_F(ContentEditSharedStreams, AnArrayKeepsItsSharedPartsForTheOtherPage) {
    // Page 1 draws both streams and must keep blue; page 2 reaches the red stream through an array
    // of its own.
    ExpectEdit(Build("[5 0 R 6 0 R]", "[5 0 R]"), kBlue, kRed);
}

TEST_F(ContentEditSharedStreams, AStreamOfItsOwnIsRewritten) {
    // Here no other page refers to the red stream, and page 2 draws blue from object 6.
    ExpectEdit(Build("5 0 R", "6 0 R"), "", kBlue);
}

namespace {

// Two pages sharing one resource dictionary; page 1 uses only F1, Im1 and CS1 of it.
class ContentEditPruneResources : public ::testing::Test {
protected:
    static constexpr const char* kUsesSome =
        "/CS1 cs 1 sc 10 10 50 50 re f q 40 0 0 40 100 100 cm /Im1 Do Q "
        "BT /F1 12 Tf 10 150 Td (One) Tj ET\n";
    // CS2 is selected for stroking and at once replaced by 0 G, so it is used by name without
    // colouring anything. The test with this content still expects it to count as used.
    static constexpr const char* kUsesAll =
        "/CS1 cs 1 sc /CS2 CS 0 G 10 10 50 50 re f q 40 0 0 40 100 100 cm /Im1 Do Q "
        "q 40 0 0 40 20 100 cm /Im2 Do Q /GS1 gs BT /F1 12 Tf 10 150 Td (One) Tj "
        "/F2 12 Tf (Two) Tj ET\n";

    std::filesystem::path Build(const std::string& page1) {
        PdfFixture fixture;
        fixture.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
        fixture.Add(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
        // Both pages refer to object 7, so pruning for page 1 must not alter that object.
        fixture.Add(3,
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 5 0 R "
                    "/Resources 7 0 R >>");
        fixture.Add(4,
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 6 0 R "
                    "/Resources 7 0 R >>");
        fixture.AddStream(5, "", page1);
        fixture.AddStream(6, "", kUsesAll);
        fixture.Add(7,
                    "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> "
                    "/F2 << /Type /Font /Subtype /Type1 /BaseFont /Courier >> >> "
                    "/XObject << /Im1 8 0 R /Im2 9 0 R >> "
                    "/ColorSpace << /CS1 [/Indexed /DeviceRGB 1 <FF0000 00FF00>] "
                    "/CS2 [/Indexed /DeviceRGB 1 <0000FF FFFF00>] >> "
                    "/ExtGState << /GS1 << /LW 2 >> >> >>");
        const std::string image =
            "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceRGB "
            "/BitsPerComponent 8";
        // The length is given because the data begins with a zero byte, at which a plain C string
        // would end. Three bytes make the single RGB pixel.
        fixture.AddStream(8, image, std::string("\x00\x00\xff", 3));
        fixture.AddStream(9, image, std::string("\x00\xff\x00", 3));
        fixture.SetTrailer("/Root 1 0 R");
        return scratch_.Write("resources.pdf", fixture.Build());
    }

    // Prunes page 1's resources and saves the document as pruned.pdf.
    std::filesystem::path PruneFirstPage(const std::filesystem::path& source) {
        PdfDocument document;
        EXPECT_TRUE(document.Init(source.string(), false, 4));
        PdfPage* page = document.GetPage(0);
        {
            PdfBoundsDevice device;
            device.AttachPage(page);
            device.SetZoom(1);
            device.Render(PdfEngine::kNoViewUpdate);
            PdfEngine::CmdList* list = device.GetCommands();
            EXPECT_NE(list, nullptr);
            // The list tells which names the page uses. The list is not edited and the contents
            // are not written back; just the resources change.
            if (list) device.GetEngine()->PruneResources(*list);
            device.DetachPage();
        }
        document.ReleasePage(page);
        const std::filesystem::path pruned = scratch_ / "pruned.pdf";
        document.SaveAs(pruned.string(), false);
        return pruned;
    }

    // The page dictionary as qpdf shows it, its resources resolved one level.
    static std::string PageResources(const std::filesystem::path& file, int page) {
        const std::filesystem::path out = file.string() + ".txt";
        // Build numbers the pages 3 and 4, so page 1 is object 3, and the saved file has to keep
        // those numbers. The shell is there for the output redirection.
        const std::string command = "qpdf --show-object=" + std::to_string(page + 2) + " '" +
                                    file.string() + "' > '" + out.string() + "'";
        if (RunProgram({"sh", "-c", command}) != 0) return "";
        return ScratchDir::Read(out);
    }

    ScratchDir scratch_;
};

}  // namespace

TEST_F(ContentEditPruneResources, APageKeepsOnlyTheResourcesItUses) {
    const std::filesystem::path source = Build(kUsesSome);
    const std::filesystem::path pruned = PruneFirstPage(source);
    EXPECT_TRUE(QpdfChecks(pruned));
    const std::string resources = PageResources(pruned, 1);
    // GS1 is expected to stay although kUsesSome has no gs operator: the graphics state entry is
    // not dropped for being unused.
    for (const char* kept : {"/F1", "/Im1", "/CS1", "/GS1"})
        EXPECT_NE(resources.find(kept), std::string::npos) << kept << " in " << resources;
    // An empty answer from PageResources would pass these checks, but the ones above would have
    // failed on it.
    for (const char* dropped : {"/F2", "/Im2", "/CS2"})
        EXPECT_EQ(resources.find(dropped), std::string::npos) << dropped << " in " << resources;
    // The other page still has the whole shared dictionary.
    EXPECT_NE(PageResources(pruned, 2).find("/Resources 7 0 R"), std::string::npos);
    // Pruning must not change the drawing of either page. The output names are reused in the
    // second round, after the first images have been read.
    for (int page : {1, 2}) {
        const std::string drawn = RenderPage(pruned, page, scratch_ / "pruned");
        ASSERT_FALSE(drawn.empty());
        EXPECT_TRUE(drawn == RenderPage(source, page, scratch_ / "source")) << page;
    }
}

TEST_F(ContentEditPruneResources, APageUsingEveryResourceIsLeftAsItIs) {
    const std::filesystem::path pruned = PruneFirstPage(Build(kUsesAll));
    EXPECT_TRUE(QpdfChecks(pruned));
    // With nothing to drop, page 1 must go on referring to the shared object instead of getting a
    // dictionary of its own.
    EXPECT_NE(PageResources(pruned, 1).find("/Resources 7 0 R"), std::string::npos);
}
