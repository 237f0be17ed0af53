/*
 * Checks how a note reads its annotation dictionary and writes changes back to it. Most cases
 * build the note straight from dictionary text; the last takes the annotation from an opened
 * document, where indirect references and unloading matter. Parsing happens in the constructor, so
 * malformed input shows up as an exception there, and the getters return what was parsed then.
 * Setters change the dictionary, which the tests read back through GetObject.
 */
#include "pdf/content/page/PdfNote.h"

#include <gtest/gtest.h>

#include <memory>

#include "pdf/document/PdfDirectObj.h"
#include "support/core/V5R_Exception.h"
#include "tests/pdf/document/OpenedFixture.h"

namespace {

using varolis::testing::OpenedFixture;
using varolis::testing::PdfFixture;
using varolis::testing::ThreePageFixture;

// The note is handed ownership of the parsed dictionary, so no document is needed.
std::unique_ptr<PdfNote> NoteOf(std::string_view text) {
    return std::make_unique<PdfNote>(std::make_unique<PdfDirectObj>(text));
}

TEST(PdfNote, ReadsSectionsByMarker) {
    struct SectionCase {
        const char* contents;
        const char* marker;
        const char* section;
    };
    // The doubled backslash leaves \r for the PDF string parser, which turns it into a carriage
    // return. A section runs from the line after its marker to the next marker or the end, without
    // the closing return. Double blanks vanish from the name but stay in the heading and contents.
    // Text with no marker at all counts as contents, whatever the case of the marker asked for.
    const SectionCase cases[] = {
        {"** NAME **\\rSmith  -  Jones  \\r** CONTENTS **\\rtext", "** NAME **", "Smith-Jones"},
        {"** NAME **\\rSmith  -  Jones  \\r** CONTENTS **\\rtext", "** CONTENTS **", "text"},
        {"** NAME **\\rSmith\\r** CONTENTS **\\rtext", "** ADDRESS **", ""},
        {"** HEADING **\\r  Two   blanks  \\r** NAME **\\rx", "** HEADING **", "  Two   blanks  "},
        {"** NAME **\\rlast line\\r", "** NAME **", "last line"},
        {"Plain  words", "** CONTENTS **", "Plain  words"},
        {"Plain  words", "** contents **", "Plain  words"},
        {"Plain  words", "** NAME **", ""},
        {"", "** CONTENTS **", ""},
    };
    for (const SectionCase& c : cases) {
        SCOPED_TRACE(std::string(c.contents) + " " + c.marker);
        auto note = NoteOf(std::string("<< /Subtype /Text /Contents (") + c.contents + ") >>");
        EXPECT_EQ(note->GetSection(c.marker), c.section);
    }
}

TEST(PdfNote, ReadsTitleRectanglePopupAndOpenFlag) {
    auto note = NoteOf(
        "<< /Subtype /Square /T (Left) /Open true /Rect [100 200 50 150] "
        "/Popup << /Subtype /Popup /Rect [0 0 20 10] >> >>");
    EXPECT_EQ(note->GetTitle(), "LEFT");
    EXPECT_TRUE(note->IsOpen());
    // The corners come in the wrong order and are sorted: x 50 to 100 and y 150 to 200 give origin
    // 50,150 and size 50 by 50.
    EXPECT_EQ(note->GetRect(), v5r::Rect(50, 150, 50, 50));
    ASSERT_NE(note->GetPopup(), nullptr);
    EXPECT_EQ(note->GetPopup()->GetRect(), v5r::Rect(0, 0, 20, 10));
    // The matrix maps x to 2x and y to 1000 - 2y, so y 150 to 200 becomes 600 to 700. The one call
    // also updates the popup.
    note->UpdateDeviceRect(PdfMatrix(2, 0, 0, -2, 0, 1000));
    EXPECT_EQ(note->GetDeviceRect(), v5r::Rect(100, 600, 100, 100));
    EXPECT_EQ(note->GetPopup()->GetDeviceRect(), v5r::Rect(0, 980, 40, 20));

    auto bare = NoteOf("<< /Subtype /Text /Contents <414243> >>");
    EXPECT_EQ(bare->GetRect(), v5r::Rect());
    // A missing /Rect gives an empty rectangle that does not contain even its own origin.
    EXPECT_FALSE(bare->GetRect().Contains(0, 0));
    EXPECT_EQ(bare->GetTitle(), "");
    EXPECT_EQ(bare->GetContents(), "");
    EXPECT_FALSE(bare->IsOpen());
    EXPECT_EQ(bare->GetPopup(), nullptr);
}

TEST(PdfNote, RefusesShortRectangles) {
    EXPECT_THROW(NoteOf("<< /Subtype /Text /Rect [1 2 3] >>"), V5R_EXCEPTION);
    // Four elements are not enough; each must be a number.
    EXPECT_THROW(NoteOf("<< /Subtype /Text /Rect [1 2 3 /x] >>"), V5R_EXCEPTION);
}

TEST(PdfNote, WritesRectangleAndEscapedTitle) {
    auto note = NoteOf("<< /Subtype /Text /T (old) >>");
    EXPECT_EQ(note->GetTitle(), "OLD");
    EXPECT_EQ(note->SetRect(10, 20, 30, 40), 1);
    PdfDirectObj& rect = (*note->GetObject())["/Rect"];
    ASSERT_EQ(rect.GetElementCount(), 4u);
    // SetRect takes origin and size, but the file stores corners: 10 + 30 = 40 and 20 + 40 = 60.
    const double corners[] = {10, 20, 40, 60};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rect[i].GetReal(), corners[i]);
    EXPECT_EQ(rect[0].GetText(), "10.00");
    EXPECT_EQ(rect[3].GetText(), "60.00");

    // Unbalanced parentheses, backslashes and line ends would break or alter a PDF literal string
    // if written unescaped.
    const std::string titles[] = {"Smith (left", "a)b\\c", "two\r\nlines", "(balanced)"};
    for (const std::string& title : titles) {
        SCOPED_TRACE(title);
        EXPECT_EQ(note->SetTitle(title), 1);
        EXPECT_EQ((*note->GetObject())["/T"].GetText(), title);
    }
    // The parsed title is not refreshed.
    EXPECT_EQ(note->GetTitle(), "OLD");
}

TEST(PdfNote, StaysLoadedAndKnowsWhetherItsObjectsAre) {
    PdfFixture fixture = ThreePageFixture("", "/Annots [10 0 R]");
    fixture.Add(
        10,
        "<< /Type /Annot /Subtype /Text /Rect 11 0 R /T (Author) /Contents (** NAME **\\rA) >>");
    fixture.Add(11, "[10 10 30 30]");
    OpenedFixture opened(fixture);
    PdfDirectObj* annotation = opened.Object(10);
    // Having object 10 is not enough: its /Rect refers to object 11, which the constructor below
    // reads.
    EXPECT_FALSE(PdfNote::IsLoadable(annotation));
    PdfNote note(annotation);
    EXPECT_TRUE(PdfNote::IsLoadable(annotation));
    EXPECT_EQ(note.GetRect(), v5r::Rect(10, 10, 20, 20));
    EXPECT_EQ(note.GetSection("** NAME **"), "A");
    // Tagged for the whole document, the annotation survives the unloading of unused objects.
    opened.document().GetXrefTable().UnloadUnusedObjects();
    EXPECT_TRUE(opened.document().GetXrefTable().IsObjectLoaded(10));
}

}  // namespace
