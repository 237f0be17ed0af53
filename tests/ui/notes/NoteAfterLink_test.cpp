// A note added after a link inside the document turned the page: it belongs to the page the
// link led to, in the view and in the notes file.
#include <gtest/gtest.h>

#include "tests/ui/notes/NotesFixture.h"
#include "ui/controls/skin/SkinButtonCtrl.h"

namespace {

using notes_testing::NotesFrame;
using page_testing::PageFrame;

class NoteAfterLink : public NotesFrame {
protected:
    void SetUp() override {
        std::filesystem::remove_all(NotesFolder());
        Open("COM", "Guide Links");
    }
    // Clicks the page point (page units, y upward) of the shown PDF page.
    void ClickPage(double x, double y) {
        const v5r::Point client = page().PageToDevicePoint({x, y});
        ClickAt(
            page().ClientToScreen(wxPoint(static_cast<int>(client.x), static_cast<int>(client.y))));
    }
};

TEST_F(NoteAfterLink, IsStoredOnThePageTheLinkTurnedTo) {
    ASSERT_EQ(view().GetHistory().Live().pageIndex, 0);
    // The links page's first row links to the guide's second page (tools/sample_guide.py).
    ClickPage(236, 705);
    ASSERT_TRUE(WaitFor([&] { return view().GetPageIndex() == 1; })) << "the link turned no page";
    MFC_Controls::SkinButtonCtrl* button = view().GetButton(KvView::kAddNote);
    ASSERT_TRUE(button->IsShown());
    ClickAt(Centre(*button));
    ASSERT_TRUE(WaitFor([&] { return windows().size() == 1; })) << "no note window came";
    EXPECT_EQ(windows().front()->GetNote()->GetLocation().GetPageIndex(), 1);
    const auto read = ReadFile();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read.front()->GetLocation().GetPageIndex(), 1);
    // Back on the links page the note is not shown; on its own page it is.
    ClickAt(Centre(*view().GetButton(KvView::kPreviousPage)));
    ASSERT_TRUE(WaitFor([&] { return view().GetPageIndex() == 0; }));
    EXPECT_TRUE(windows().empty());
    ClickAt(Centre(*view().GetButton(KvView::kNextPage)));
    ASSERT_TRUE(WaitFor([&] { return view().GetPageIndex() == 1; }));
    EXPECT_EQ(windows().size(), 1u);
}

}  // namespace
