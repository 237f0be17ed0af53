// Sticky notes on the page as the user handles them: added by the toolbar button and by the
// command, typed into, moved, resized, collapsed, kept on their spot of the page through zoom
// and scroll, deleted after the confirmation, and back after a restart. After every step the
// notes file reads whole and holds every note as the program holds it.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "book/sections/PdfArticleRef.h"
#include "book/sections/Section.h"
#include "tests/ui/notes/NotesFixture.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "ui/controls/DeleteNoteDlg.h"
#include "ui/controls/page/StickyEditCtrl.h"
#include "ui/controls/skin/KvLabel.h"
#include "ui/controls/skin/SkinButtonCtrl.h"

namespace {

using notes_testing::NotesFrame;
using MFC_Controls::StickyNoteCtrl;
using varolis::testing::ModalAnswers;
using page_testing::PageFrame;

// The helpers work with the mouse and keyboard as a user does and hand back the note's window, so
// that a test can check window, note and file after each step.
class NoteWindows : public NotesFrame {
protected:
    // The page point under the window's top-left corner.
    v5r::Point PagePointOf(const StickyNoteCtrl& window) {
        // A child window's position is relative to the visible part of the control, so the scroll
        // offset is added and the view area's origin taken off before converting. At x 120,
        // scrolled by 40 with the area starting at 10, the point converted is 150.
        std::int32_t h = 0;
        std::int32_t v = 0;
        page().GetScrollPos(h, v);
        const MFC_Controls::PageBox& area = page().GetViewArea();
        const wxPoint at = window.GetPosition();
        return page().WindowToPage({static_cast<double>(at.x + h - area.left),
                                    static_cast<double>(at.y + v - area.top)});
    }
    // The window stands where its note's corner is on the page, to a pixel.
    void ExpectOnItsSpot(const StickyNoteCtrl& window, const std::string& step) {
        const v5r::Rect stored = window.GetNote()->GetLocation().GetRectangles().front();
        const v5r::Point shown = PagePointOf(window);
        // One screen pixel is 1 / scale page units, and the extra hundredth absorbs rounding: at
        // scale 2 the tolerance is 0.505 units.
        const double pixel = 1.01 / page().GetScale();
        EXPECT_NEAR(shown.x, stored.x, pixel) << step;
        EXPECT_NEAR(shown.y, stored.y, pixel) << step;
    }
    // A click on the text starts the editing, and moving the pointer off the note to the frame's
    // corner ends it. The text is in the note only after that, so both changes are waited for.
    StickyNoteCtrl& TypeInto(StickyNoteCtrl& window, const char* text) {
        ClickAt(Centre(*window.GetTextLabel()));
        EXPECT_TRUE(WaitFor([&] { return window.IsEditing(); }));
        mouse.Text(text);
        PageFrame::Settle();
        MoveTo(frame->GetScreenPosition() + wxPoint(5, 5));
        EXPECT_TRUE(WaitFor([&] { return !window.IsEditing(); }));
        return window;
    }
    StickyNoteCtrl& AddWithButton() {
        MFC_Controls::SkinButtonCtrl* button = view().GetButton(KvView::kAddNote);
        EXPECT_TRUE(button->IsShown());
        const std::size_t before = windows().size();
        ClickAt(Centre(*button));
        // A new note's window goes to the end of the list, which is why back() is the one just
        // added.
        EXPECT_EQ(windows().size(), before + 1);
        return *windows().back();
    }
};

TEST_F(NoteWindows, ANewNoteKeepsItsSectionAndTheArticleAtItsPlace) {
    Kv::Section& section = *view().GetSection();
    ASSERT_EQ(section.GetName(), "Listings");
    // The fourth page holds the sample's first headings, each an article thread.
    for (int page = 0; page < 3; ++page) ClickAt(Centre(*view().GetButton(KvView::kNextPage)));
    StickyNoteCtrl& note = AddWithButton();
    const Kv::StickyNote& added = *note.GetNote();
    ASSERT_EQ(added.GetLocation().GetPageIndex(), 3);
    // The expected title is looked up at the place the note itself stores, not at a fixed one. It
    // must not be empty, or the comparisons after it would hold for a note without any article.
    const std::string article = PdfArticleRef(section.GetArticleAt(added.GetLocation(), false)).GetTitle();
    EXPECT_FALSE(article.empty()) << "the new note lies on a heading";
    EXPECT_EQ(added.GetArticleTitle(), article);
    EXPECT_EQ(added.GetSectionName(), "Listings");
    EXPECT_EQ(added.GetSectionType(), section.GetSectionType());
    ExpectFileHoldsEveryNote("added");
    // Closing and opening again shows that the article and section names come back from the file
    // and not from memory.
    Close();
    Open();
    const auto read = ReadFile();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read.front()->GetArticleTitle(), article);
    EXPECT_EQ(read.front()->GetSectionName(), "Listings");
}

TEST_F(NoteWindows, AddTypeMoveResizeCollapseDeleteAndRestart) {
    StickyNoteCtrl& note = AddWithButton();
    EXPECT_EQ(note.GetSize(), wxSize(150, 150));
    EXPECT_EQ(note.GetTextLabel()->GetText(), "-- Click here to enter text --");
    ExpectFileHoldsEveryNote("added");

    TypeInto(note, "Call Bob");
    EXPECT_EQ(note.GetNote()->GetText(), "Call Bob");
    EXPECT_EQ(note.GetNote()->GetTitle(), "Call Bob");
    EXPECT_EQ(note.GetTextLabel()->GetText(), "Call Bob");
    ExpectFileHoldsEveryNote("typed");

    const v5r::Rect placed = note.GetNote()->GetLocation().GetRectangles().front();
    const wxPoint start = note.GetPosition();
    // A point near the top edge, in the note's title strip, where a drag moves the window instead
    // of starting an edit.
    const wxPoint grab = note.GetScreenPosition() + wxPoint(20, 8);
    Drag(grab, grab + wxPoint(60, 40));
    EXPECT_EQ(note.GetPosition(), start + wxPoint(60, 40));
    const v5r::Rect moved = note.GetNote()->GetLocation().GetRectangles().front();
    const double scale = page().GetScale();
    // A drag of 60 pixels is 60 / scale page units, so 40 units at scale 1.5. The absolute value
    // is taken because page y runs upward while screen y runs downward.
    EXPECT_NEAR(std::abs(moved.x - placed.x), 60 / scale, 1.01 / scale);
    EXPECT_NEAR(std::abs(moved.y - placed.y), 40 / scale, 1.01 / scale);
    ExpectOnItsSpot(note, "moved");
    ExpectFileHoldsEveryNote("moved");

    // Three pixels inside the lower right corner of the 150 by 150 note, where a drag resizes it:
    // 50 and 30 more give 200 by 180.
    const wxPoint grip = note.GetScreenPosition() + wxPoint(147, 147);
    Drag(grip, grip + wxPoint(50, 30));
    EXPECT_EQ(note.GetSize(), wxSize(200, 180));
    ExpectFileHoldsEveryNote("resized");
    const wxPoint grip2 = note.GetScreenPosition() + wxPoint(197, 177);
    // Pulling 400 pixels back from 200 by 180 would give a negative size; the note stops at its
    // smallest, 90 by 80.
    Drag(grip2, grip2 - wxPoint(400, 400));
    EXPECT_EQ(note.GetSize(), wxSize(90, 80));
    // The note's place is stored in page units but its size in pixels, so the file holds the
    // window's own 90 and 80.
    EXPECT_EQ(ReadFile().front()->GetLocation().GetRectangles().front().width, 90);
    EXPECT_EQ(ReadFile().front()->GetLocation().GetRectangles().front().height, 80);

    ClickAt(Centre(*note.GetMinimiseButton()));
    EXPECT_TRUE(note.IsCollapsed());
    // Collapsing keeps the width and cuts the window's height to 21, while the stored height stays
    // 80 for expanding it again.
    EXPECT_EQ(note.GetSize(), wxSize(90, 21));
    EXPECT_TRUE(ReadFile().front()->IsCollapsed());
    const wxPoint title = note.GetScreenPosition() + wxPoint(10, 8);
    Drag(title, title + wxPoint(-30, 20));
    EXPECT_EQ(ReadFile().front()->GetLocation().GetRectangles().front().height, 80)
        << "a collapsed note keeps its size";
    ExpectFileHoldsEveryNote("collapsed and moved");
    ClickAt(Centre(*note.GetMinimiseButton()));
    EXPECT_FALSE(note.IsCollapsed());
    EXPECT_EQ(note.GetSize(), wxSize(90, 80));
    ExpectFileHoldsEveryNote("expanded");

    view().OnAddNote();
    ASSERT_EQ(windows().size(), 2u);
    StickyNoteCtrl& second = *windows().back();
    TypeInto(second, "Order paper");
    ExpectFileHoldsEveryNote("second note");

    const wxPoint secondTitle = second.GetScreenPosition() + wxPoint(10, 8);
    // The second note is moved clear of the first, so that it cannot cover the delete button
    // clicked below.
    Drag(secondTitle, secondTitle - wxPoint(200, 250));
    ASSERT_FALSE(second.GetScreenRect().Intersects(note.GetScreenRect()));
    ExpectFileHoldsEveryNote("second note moved");
    // Cancel keeps the note; the question stands beside the note, top-aligned.
    ModalAnswers::Instance().ExpectShown([&](wxDialog& dialog) {
        const wxRect box = dialog.GetScreenRect();
        const wxRect at = note.GetScreenRect();
        EXPECT_TRUE(box.GetLeft() == at.GetRight() + 1 || box.GetRight() + 1 == at.GetLeft());
        EXPECT_EQ(box.GetTop(), at.GetTop());
        ModalAnswers::Click(dialog, MFC_Controls::DeleteNoteDlg::IDCANCEL);
    });
    ClickAt(Centre(*note.GetDeleteButton()));
    // No answer left pending proves that the question really came up; without this check, a click
    // that did nothing would look like a declined deletion.
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
    EXPECT_EQ(windows().size(), 2u);
    ExpectFileHoldsEveryNote("deletion declined");

    ModalAnswers::Instance().ExpectShown(
        [](wxDialog& dialog) { ModalAnswers::Click(dialog, MFC_Controls::DeleteNoteDlg::IDOK); });
    ClickAt(Centre(*note.GetDeleteButton()));
    // The first note's window is gone after this, so the reference to it must not be used any
    // more.
    EXPECT_TRUE(WaitFor([&] { return windows().size() == 1; }));
    ASSERT_EQ(ReadFile().size(), 1u);
    EXPECT_EQ(ReadFile().front()->GetText(), "Order paper");
    ExpectFileHoldsEveryNote("deleted");

    Close();
    Open();
    ASSERT_EQ(windows().size(), 1u);
    EXPECT_EQ(windows().front()->GetNote()->GetText(), "Order paper");
    EXPECT_EQ(windows().front()->GetTextLabel()->GetText(), "Order paper");
    ExpectOnItsSpot(*windows().front(), "after the restart");
}

TEST_F(NoteWindows, StayOnTheirSpotThroughZoomAndScroll) {
    StickyNoteCtrl& note = AddWithButton();
    ExpectOnItsSpot(note, "added");
    const wxSize size = note.GetSize();
    view().OnZoomIn();
    view().OnZoomIn();
    PageFrame::Settle();
    ExpectOnItsSpot(note, "zoomed in");
    // Zoom moves a note with its spot on the page but leaves its window's size in pixels alone.
    EXPECT_EQ(note.GetSize(), size);
    std::int32_t h = 0;
    std::int32_t v = 0;
    page().GetScrollPos(h, v);
    const wxPoint before = note.GetPosition();
    page().ScrollTo(h + 40, v + 70);
    PageFrame::Settle();
    std::int32_t h2 = 0;
    std::int32_t v2 = 0;
    // The scroll position is read back because ScrollTo may stop at the page's edge. The note must
    // have moved by the distance really scrolled, in the opposite direction.
    page().GetScrollPos(h2, v2);
    ASSERT_NE(v2, v) << "the zoomed page scrolls";
    EXPECT_EQ(note.GetPosition(), before - wxPoint(h2 - h, v2 - v));
    ExpectOnItsSpot(note, "scrolled");
    view().OnFitPage();
    PageFrame::Settle();
    ExpectOnItsSpot(note, "whole page");
    ExpectFileHoldsEveryNote("after zoom and scroll");
}

TEST_F(NoteWindows, AFailedWriteIsToldOnceAndTheNotesAreWrittenWithTheNextChange) {
    StickyNoteCtrl& note = AddWithButton();
    ExpectFileHoldsEveryNote("added");
    // A file where the notes folder was: nothing can be written there.
    std::filesystem::remove_all(NotesFolder());
    { std::ofstream(NotesFolder()) << "in the way"; }
    std::string told;
    // One answer is queued for the one message expected. The text is copied out while the dialog
    // still exists and checked after it has closed.
    ModalAnswers::Instance().ExpectShown([&](wxDialog& dialog) {
        if (auto* label = dynamic_cast<MFC_Controls::KvLabel*>(dialog.FindWindow(1096)))
            told = label->GetText();
        ModalAnswers::Click(dialog, 1);
    });
    // Ending the edit saves the notes, and this is the write that fails.
    TypeInto(note, "Keep me");
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
    EXPECT_NE(told.find("could not be written"), std::string::npos) << told;
    // Adding a note saves again and fails again, this time with no answer queued. Both notes stay
    // in memory despite the failures.
    view().OnAddNote();
    PageFrame::Settle();
    EXPECT_EQ(windows().size(), 2u) << "the second failure in a row is not told again";
    EXPECT_EQ(view().GetNotes()->GetNotes().size(), 2u);

    std::filesystem::remove(NotesFolder());
    StickyNoteCtrl& second = *windows().back();
    TypeInto(second, "Written now");
    ExpectFileHoldsEveryNote("written again");
    // The first note was not touched since its failed write, yet it is in the file: a save writes
    // the whole list, so the next good one makes up for the earlier failures.
    EXPECT_EQ(ReadFile().front()->GetText(), "Keep me");
}

TEST_F(NoteWindows, LongTextsGiveTitlesOfSeventyFiveCharacters) {
    const std::string text(100, 'x');
    // The cut comes after 75 characters and the dots are added to them, so 100 characters give a
    // title of 78. A text of exactly 75 stays as it is, without dots.
    EXPECT_EQ(StickyNoteCtrl::TitleOf(text), std::string(75, 'x') + "...");
    EXPECT_EQ(StickyNoteCtrl::TitleOf(std::string(75, 'y')), std::string(75, 'y'));
}

}  // namespace
