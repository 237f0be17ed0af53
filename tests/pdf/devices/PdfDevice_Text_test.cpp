/*
 * Runs the text devices over small generated PDFs and checks the words they collect and the lines
 * they write. Each test opens a document and attaches a page before it writes or renders. Tests
 * that check written lines also name an output file in the document's scratch folder, then read it
 * back while the device still exists, so the lines must have reached the file by then.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <fstream>
#include <sstream>
#include <string>

#include "pdf/devices/PdfDevice_ExtractText.h"
#include "pdf/devices/PdfDevice_Text.h"
#include "tests/pdf/devices/TextPageFixture.h"

namespace {

using varolis::testing::TextDocument;
using varolis::testing::TextPageSpec;

// Binary mode keeps line ends as written, so exact comparisons hold on Windows too. A file that
// can't be opened gives an empty string, not an error.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(TextDevice, WriteLinePrefixesThePageNumberExceptForTheVersionLine) {
    TextDocument doc({TextPageSpec{""}, TextPageSpec{""}, TextPageSpec{""}});
    ASSERT_TRUE(doc.IsOpen());
    PdfDevice_Text device;
    EXPECT_EQ(device.GetKind(), PdfDevice::kTextKind);
    // Page indexes start at 0, so index 2 is the third page and gives the prefix 0003.
    device.AttachPage(doc.Page(2));
    const std::filesystem::path out = doc.scratch().Write("words.txt", "");
    device.SetOutputFileName(out.string());
    device.WriteLine("Vornix Version 5.1");
    device.WriteLine("hello");
    EXPECT_EQ(ReadFile(out), "Vornix Version 5.1\n0003|hello\n");
}

TEST(TextDevice, WithoutANameNothingIsWrittenAndNoFileMade) {
    TextDocument doc({TextPageSpec{"BT /F1 10 Tf 100 700 Td (Hello) Tj ET"}});
    ASSERT_TRUE(doc.IsOpen());
    PdfDevice_ExtractText device;
    device.AttachPage(doc.Page(0));
    device.WriteLine("hello");
    device.Render(0);
    EXPECT_EQ(device.GetWords().size(), 1u);
    const auto folder = std::filesystem::path(doc.path()).parent_path();
    // The folder's single entry is the PDF itself; an output file would make the count 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

// The device works in page space (identity page matrix) and keeps the clip rectangle the
// interpreter gives it: the page's box while rendering.
TEST(TextDevice, WorksInPageSpaceAndKeepsThePageBoxAsClip) {
    TextDocument doc({TextPageSpec{"BT /F1 10 Tf 100 300 Td (Hello) Tj ET", 300, 400}});
    ASSERT_TRUE(doc.IsOpen());
    PdfDevice_ExtractText device;
    device.AttachPage(doc.Page(0));
    device.Render(0);
    v5r::Rect clip;
    EXPECT_EQ(device.GetClipBox(clip), v5r::Rect(0, 0, 300, 400));
    ASSERT_EQ(device.GetWords().size(), 1u);
    // The y of 300 still counts up from the page's bottom; flipped to top-down on this 400-high
    // page it would be 100.
    EXPECT_EQ(device.GetWords().begin()->second.GetGlyphPoint(0), (v5r::Point{100, 300}));
}

// The page's /F4 refers to object 40, which the caller has to add to the document.
TextPageSpec LongNamePage() {
    TextPageSpec spec("BT /F4 10 Tf 100 700 Td (Hello) Tj ET");
    spec.extraFonts = "/F4 40 0 R";
    return spec;
}

// Every word line is written whole however long the font name is.
TEST(TextDevice, WordLinesGrowWithLongNames) {
    const std::string longName(1500, 'N');
    TextDocument doc({LongNamePage()},
                     {{40, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding "
                           "/FontDescriptor 41 0 R >>"},
                      {41, "<< /Type /FontDescriptor /FontName /" + longName +
                               " /Flags 32 /Ascent 718 /Descent -207 /FontBBox [-166 -225 1000 931] >>"}});
    ASSERT_TRUE(doc.IsOpen());
    PdfDevice_ExtractText device;
    const std::filesystem::path out = doc.scratch().Write("words.txt", "");
    device.SetOutputFileName(out.string());
    device.AttachPage(doc.Page(0));
    device.Render(0);
    const std::string text = ReadFile(out);
    ASSERT_FALSE(text.empty());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind("0001|[100.00 ", 0), 0u) << text;
    EXPECT_NE(text.find(longName + " ()"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 8), "|Hello|\n") << text;
}

}  // namespace
