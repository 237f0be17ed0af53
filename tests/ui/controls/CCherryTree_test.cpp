/*
 * Checks a tree control's selection by mouse and keyboard, its rubber band and drag, its drawing,
 * hit tests and scrolling. The fixture puts a 300 by 300 tree on a panel, records the
 * notifications that reach the panel in notes_, and turns rows into screen points for a simulated
 * mouse. Tests insert items, act through the simulator and wait until the tree reports the
 * expected state, since input is handled only when events are pumped. Drawing tests paint the tree
 * first and then read single pixels or compare with a stored reference picture.
 */
#include "ui/controls/lists/CCherryTree.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include "tests/ui/controls/TestSkin.h"
#include "tests/ui/testing/ScreenPixels.h"

namespace {

using MFC_Controls::CCherryTree;
using MFC_Controls::HTREEITEM;
using MFC_Controls::TreeNotifyEvent;
using varolis::testing::ExpectLikeReference;
using varolis::testing::PixelAt;
using varolis::testing::Pump;
using varolis::testing::PumpUntil;
using varolis::testing::Solid;

class CherryTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, wxS("tree"), wxPoint(0, 0), wxSize(400, 400));
        panel_ = new wxPanel(frame_);
        tree_ = new CCherryTree(panel_, 1100, wxPoint(10, 10), wxSize(300, 300));
        tree_->SetBkColor(*wxWHITE);
        tree_->SetSelectionColors(wxColour(0, 0, 160), wxColour(128, 128, 128));
        tree_->SetSelectionTextColors(*wxWHITE, *wxWHITE);
        // Stores the type with the item, in order of arrival, so a test can ask what came last.
        // The item is 0 when the notification concerns none.
        const auto note = [this](TreeNotifyEvent& event) {
            notes_.push_back({event.GetEventType(), event.item});
        };
        panel_->Bind(MFC_Controls::TVN_SELCHANGED, note);
        panel_->Bind(MFC_Controls::TVN_BEGINDRAG, note);
        panel_->Bind(MFC_Controls::NM_CLICK, note);
        panel_->Bind(MFC_Controls::NM_RCLICK, note);
        frame_->Show();
        varolis::testing::Shown(*frame_);
    }
    void TearDown() override { varolis::testing::CloseFrame(frame_); }

    // Ten root items "Item 0" .. "Item 9", painted.
    std::vector<HTREEITEM> TenItems() {
        std::vector<HTREEITEM> items;
        for (int i = 0; i < 10; ++i)
            items.push_back(tree_->InsertItem("Item " + std::to_string(i)));
        varolis::testing::Shown(*tree_);
        return items;
    }
    // Works only for an item whose row is in view, because GetItemPartRect fails for one that is
    // scrolled out. The point lies 5 pixels into the label at half its height, clear of the
    // expander and the left pictures.
    wxPoint OnLabel(HTREEITEM item) const {
        wxRect label;
        EXPECT_TRUE(tree_->GetItemPartRect(item, label, true));
        return tree_->ClientToScreen(label.GetPosition() + wxPoint(5, label.height / 2));
    }
    // A point in the row but right of its short label, at x 250 of the tree's 300. It counts rows
    // from the top of the window, so it is right only while the tree is not scrolled.
    wxPoint RowRight(int row) const {
        return tree_->ClientToScreen(
            wxPoint(250, row * tree_->GetItemHeight() + tree_->GetItemHeight() / 2));
    }
    // The modifier key is held around the whole click, and events are pumped between the steps so
    // that the tree sees the key down at the press and at the release.
    void Click(const wxPoint& at, int modifier = 0, int button = wxMOUSE_BTN_LEFT) {
        sim_.MouseMove(at);
        Pump();
        if (modifier) sim_.KeyDown(modifier);
        sim_.MouseClick(button);
        Pump();
        if (modifier) sim_.KeyUp(modifier);
        Pump();
    }
    // The result is compared with GetSelectedItems as a vector, so the rows must be given from top
    // to bottom; the comparison checks that order too.
    std::vector<HTREEITEM> Pick(const std::vector<HTREEITEM>& items,
                                std::initializer_list<int> rows) {
        std::vector<HTREEITEM> picked;
        for (int row : rows) picked.push_back(items[static_cast<std::size_t>(row)]);
        return picked;
    }

    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    CCherryTree* tree_ = nullptr;
    wxUIActionSimulator sim_;
    std::vector<std::pair<wxEventType, HTREEITEM>> notes_;
};

TEST_F(CherryTreeTest, CtrlAndShiftClicksSelectWhatAPersonExpects) {
    // Off unless a test sets it; without it the Shift and Ctrl steps below would have no range to
    // build.
    tree_->multiSelect = true;
    const std::vector<HTREEITEM> items = TenItems();
    Click(OnLabel(items[2]));
    ASSERT_TRUE(PumpUntil([&] { return tree_->GetSelectedItems() == Pick(items, {2}); }));
    // The plain click on item 2 set the anchor, so Shift takes everything from 2 to 5 and the
    // caret goes to the clicked end.
    Click(OnLabel(items[5]), WXK_SHIFT);
    ASSERT_TRUE(PumpUntil([&] { return tree_->GetSelectedItems() == Pick(items, {2, 3, 4, 5}); }));
    EXPECT_EQ(tree_->GetSelectedItem(), items[5]);
    Click(OnLabel(items[8]), WXK_CONTROL);
    ASSERT_TRUE(PumpUntil([&] {
        return tree_->GetSelectedItems() == Pick(items, {2, 3, 4, 5, 8});
    }));
    // Ctrl on a selected item takes it out and leaves the rest, which opens a hole in the range.
    Click(OnLabel(items[3]), WXK_CONTROL);
    ASSERT_TRUE(PumpUntil([&] { return tree_->GetSelectedItems() == Pick(items, {2, 4, 5, 8}); }));
    // Shift from the anchor: the range alone, the others cleared.
    Click(OnLabel(items[1]));
    Click(OnLabel(items[0]), WXK_SHIFT);
    // A range also runs upwards: the anchor is item 1 and the clicked item 0 lies above it.
    ASSERT_TRUE(PumpUntil([&] { return tree_->GetSelectedItems() == Pick(items, {0, 1}); }));
    EXPECT_EQ(notes_.back().first, MFC_Controls::NM_CLICK);
    EXPECT_EQ(notes_.back().second, items[0]);
    ExpectLikeReference(
        tree_->GetPicture().GetSubImage(wxRect(0, 0, 120, 10 * tree_->GetItemHeight())),
        "tree-two-selected");
}

TEST_F(CherryTreeTest, TheRightButtonKeepsASelectionItHitsAndMovesTheAnchorOnlyWithCtrl) {
    tree_->multiSelect = true;
    const std::vector<HTREEITEM> items = TenItems();
    Click(OnLabel(items[2]));
    Click(OnLabel(items[5]), WXK_SHIFT);
    ASSERT_TRUE(PumpUntil([&] { return tree_->GetSelectedItems() == Pick(items, {2, 3, 4, 5}); }));
    // On a selected item the selection stays for the menu that follows.
    notes_.clear();
    Click(OnLabel(items[4]), 0, wxMOUSE_BTN_RIGHT);
    // The selection is the same before and after this click, so only the notification can show
    // that the click was handled.
    ASSERT_TRUE(PumpUntil([&] { return !notes_.empty(); }));
    EXPECT_EQ(tree_->GetSelectedItems(), Pick(items, {2, 3, 4, 5}));
    EXPECT_EQ(notes_.back().first, MFC_Controls::NM_RCLICK);
    EXPECT_EQ(notes_.back().second, items[4]);
    // Shift with the right button changes nothing.
    Click(OnLabel(items[9]), WXK_SHIFT, wxMOUSE_BTN_RIGHT);
    // With no change to wait for, this check relies on the events pumped inside Click.
    EXPECT_EQ(tree_->GetSelectedItems(), Pick(items, {2, 3, 4, 5}));
    // On an unselected item it alone is selected, and the anchor stays where the left button
    // put it: a Shift click then reaches back to item 2.
    Click(OnLabel(items[8]), 0, wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(PumpUntil([&] { return tree_->GetSelectedItems() == Pick(items, {8}); }));
    Click(OnLabel(items[6]), WXK_SHIFT);
    // Item 8 was the last one clicked before, yet the range starts at 2, which proves that the
    // right button left the anchor alone.
    ASSERT_TRUE(PumpUntil([&] { return tree_->GetSelectedItems() == Pick(items, {2, 3, 4, 5, 6}); }));
    // Ctrl with the right button moves the anchor and leaves the selection.
    Click(OnLabel(items[7]), WXK_CONTROL, wxMOUSE_BTN_RIGHT);
    EXPECT_EQ(tree_->GetSelectedItems(), Pick(items, {2, 3, 4, 5, 6}));
    Click(OnLabel(items[9]), WXK_SHIFT);
    // The range now starts at 7, the item of the Ctrl click, although that click did not select
    // it.
    ASSERT_TRUE(PumpUntil([&] { return tree_->GetSelectedItems() == Pick(items, {7, 8, 9}); }));
}

TEST_F(CherryTreeTest, ShiftArrowsGrowTheRangeCtrlArrowsMoveOnlyTheCaretPlainArrowsStartAgain) {
    tree_->multiSelect = true;
    const std::vector<HTREEITEM> items = TenItems();
    Click(OnLabel(items[3]));
    ASSERT_TRUE(PumpUntil([&] { return tree_->GetSelectedItems() == Pick(items, {3}); }));
    const auto key = [&](int code, int modifiers) {
        sim_.Char(code, modifiers);
        Pump();
    };
    key(WXK_DOWN, wxMOD_SHIFT);
    key(WXK_DOWN, wxMOD_SHIFT);
    ASSERT_TRUE(PumpUntil([&] { return tree_->GetSelectedItems() == Pick(items, {3, 4, 5}); }));
    EXPECT_EQ(tree_->GetSelectedItem(), items[5]);
    // The range is rebuilt from the anchor at 3 to the caret, which moves back from 5 to 4, so
    // item 5 drops out.
    key(WXK_UP, wxMOD_SHIFT);
    ASSERT_TRUE(PumpUntil([&] { return tree_->GetSelectedItems() == Pick(items, {3, 4}); }));
    key(WXK_DOWN, wxMOD_CONTROL);
    key(WXK_DOWN, wxMOD_CONTROL);
    // The caret went from 4 to 6 while the selection kept 3 and 4; the two are separate states.
    ASSERT_TRUE(PumpUntil([&] { return tree_->GetSelectedItem() == items[6]; }));
    EXPECT_EQ(tree_->GetSelectedItems(), Pick(items, {3, 4}));
    // Shift again ranges from the same anchor to the item next to the caret.
    key(WXK_DOWN, wxMOD_SHIFT);
    ASSERT_TRUE(PumpUntil([&] { return tree_->GetSelectedItems() == Pick(items, {3, 4, 5, 6, 7}); }));
    // The caret stood at 7, so a plain arrow selects 6 alone.
    key(WXK_UP, wxMOD_NONE);
    ASSERT_TRUE(PumpUntil([&] { return tree_->GetSelectedItems() == Pick(items, {6}); }));
    // At the top the target is the caret itself.
    Click(OnLabel(items[0]));
    key(WXK_UP, wxMOD_SHIFT);
    ASSERT_TRUE(PumpUntil([&] { return tree_->GetSelectedItems() == Pick(items, {0}); }));
    EXPECT_EQ(tree_->GetSelectedItem(), items[0]);
}

TEST_F(CherryTreeTest, AMultipleSelectionStaysThroughAPressAndShrinksOnAPlainClick) {
    tree_->multiSelect = true;
    const std::vector<HTREEITEM> items = TenItems();
    // Selects the rows directly, without a click, so neither a mouse press nor a notification
    // comes before the one under test.
    for (int row : {1, 2, 3})
        tree_->SetItemSelectState(items[static_cast<std::size_t>(row)], CCherryTree::TVIS_SELECTED,
                                  CCherryTree::TVIS_SELECTED);
    sim_.MouseMove(OnLabel(items[2]));
    Pump();
    sim_.MouseDown();
    Pump();
    // The press alone must not reduce the selection, since it may still become a drag of the
    // items. Only a release without movement leaves the pressed item selected by itself.
    EXPECT_EQ(tree_->GetSelectedItems(), Pick(items, {1, 2, 3}));
    sim_.MouseUp();
    ASSERT_TRUE(PumpUntil([&] { return tree_->GetSelectedItems() == Pick(items, {2}); }));
}

TEST_F(CherryTreeTest, TheRubberBandSelectsTheRowsItCrosses) {
    tree_->multiSelect = true;
    const std::vector<HTREEITEM> items = TenItems();
    // Item 8 lies outside the band and is selected beforehand to show that the band replaces an
    // earlier selection.
    tree_->SetItemSelectState(items[8], CCherryTree::TVIS_SELECTED, CCherryTree::TVIS_SELECTED);
    // The press has to miss the labels: on a label, the same movement would start a drag of the
    // item instead of a band.
    sim_.MouseMove(RowRight(2));
    Pump();
    sim_.MouseDown();
    Pump();
    sim_.MouseMove(RowRight(5) + wxPoint(-40, 0));
    ASSERT_TRUE(PumpUntil([&] { return tree_->IsBandShown(); }));
    ASSERT_TRUE(PumpUntil([&] { return tree_->GetSelectedItems() == Pick(items, {2, 3, 4, 5}); }));
    // Taken while the button is still down, because the band disappears on release.
    const wxImage band = tree_->GetPicture();
    sim_.MouseUp();
    ASSERT_TRUE(PumpUntil([&] { return !tree_->IsBandShown(); }));
    EXPECT_EQ(tree_->GetSelectedItems(), Pick(items, {2, 3, 4, 5}));
    // The band ends with a click notification that names no item.
    EXPECT_EQ(notes_.back(), std::make_pair(wxEventType(MFC_Controls::NM_CLICK), HTREEITEM(0)));
    ExpectLikeReference(band, "tree-rubber-band");
}

TEST_F(CherryTreeTest, EscapeDuringTheBandAndAClickOnEmptySpaceDeselectEverything) {
    tree_->multiSelect = true;
    const std::vector<HTREEITEM> items = TenItems();
    tree_->SelectAll(true);
    Click(RowRight(3));
    ASSERT_TRUE(PumpUntil([&] { return tree_->GetSelectedItems().empty(); }));
    EXPECT_EQ(notes_.back().first, MFC_Controls::NM_CLICK);

    // Selected again so that the empty selection at the end is the work of the band and Escape,
    // not of the click before.
    tree_->SelectAll(true);
    notes_.clear();
    sim_.MouseMove(RowRight(1));
    Pump();
    sim_.MouseDown();
    Pump();
    sim_.MouseMove(RowRight(4) + wxPoint(-30, 0));
    ASSERT_TRUE(PumpUntil([&] { return tree_->IsBandShown(); }));
    sim_.Char(WXK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return !tree_->IsBandShown(); }));
    // The button is still down after Escape; releasing it ends the gesture and keeps the simulated
    // mouse from staying pressed for the next test.
    sim_.MouseUp();
    Pump();
    EXPECT_TRUE(tree_->GetSelectedItems().empty());
    ASSERT_FALSE(notes_.empty());
    EXPECT_EQ(notes_.back().first, MFC_Controls::NM_CLICK);
}

TEST_F(CherryTreeTest, APressThatMovesFarStartsADragOfTheItem) {
    tree_->multiSelect = true;
    const std::vector<HTREEITEM> items = TenItems();
    sim_.MouseMove(OnLabel(items[4]));
    Pump();
    sim_.MouseDown();
    Pump();
    // Far enough from the press to count as a drag and not as an unsteady click.
    sim_.MouseMove(OnLabel(items[4]) + wxPoint(40, 30));
    ASSERT_TRUE(PumpUntil(
        [&] { return !notes_.empty() && notes_.back().first == MFC_Controls::TVN_BEGINDRAG; }));
    sim_.MouseUp();
    Pump();
    EXPECT_EQ(notes_.back().second, items[4]);
    EXPECT_EQ(tree_->GetSelectedItem(), items[4]);
}

TEST_F(CherryTreeTest, TenThousandItemsDrawOnlyTheRowsInView) {
    for (int i = 0; i < 10000; ++i) tree_->InsertItem("Listing " + std::to_string(i));
    varolis::testing::Shown(*tree_);
    // Whole rows plus one that is cut off at the bottom. With rows 18 pixels high, 300 / 18 gives
    // 16, so 17 rows are drawn; the lower bound admits one fewer, for a height that divides 300
    // evenly.
    const int inView = 300 / tree_->GetItemHeight() + 1;
    EXPECT_LE(tree_->GetRowsDrawnLastPaint(), inView);
    EXPECT_GE(tree_->GetRowsDrawnLastPaint(), inView - 1);
    tree_->SetFocus();
    // Puts the caret on the first item, so that reaching the last one is the work of the End key.
    tree_->SelectItem(tree_->GetRootItem());
    Pump();
    sim_.Char(WXK_END);
    ASSERT_TRUE(
        PumpUntil([&] { return tree_->GetItemText(tree_->GetSelectedItem()) == "Listing 9999"; }));
    varolis::testing::Shown(*tree_);
    EXPECT_LE(tree_->GetRowsDrawnLastPaint(), inView);
    // The last item stands on the lowest whole row: with 16 whole rows, the top row is 10000 - 16
    // = 9984.
    EXPECT_EQ(tree_->GetTopRow(), 10000 - 300 / tree_->GetItemHeight());
    wxRect label;
    EXPECT_TRUE(tree_->GetItemPartRect(tree_->GetSelectedItem(), label, true));
    // An item scrolled out of view has no rectangle.
    EXPECT_FALSE(tree_->GetItemPartRect(tree_->GetRootItem(), label, true));
}

TEST_F(CherryTreeTest, ItemsAreDrawnWithTheirOwnColoursStylesIndentsAndPictures) {
    const wxImage collapsed = Solid(9, 9, wxColour(0, 128, 0));
    const wxImage expanded = Solid(9, 9, wxColour(128, 0, 0));
    const wxImage leaf = Solid(9, 9, wxColour(0, 0, 128));
    tree_->SetExpanderBitmaps(wxBitmap(collapsed), wxBitmap(expanded), wxBitmap(leaf));
    const HTREEITEM top = tree_->InsertItem("Restaurants");
    const HTREEITEM child = tree_->InsertItem("Italian", top);
    const HTREEITEM grandchild = tree_->InsertItem("Pizza", child);
    const HTREEITEM other = tree_->InsertItem("Plumbers");
    // Both levels must be open for "Pizza" to have a row; the rows are then Restaurants 0, Italian
    // 1, Pizza 2 and Plumbers 3, which the pixel positions below count on.
    tree_->Expand(top, CCherryTree::Expand::kExpand);
    tree_->Expand(child, CCherryTree::Expand::kExpand);
    tree_->SetItemFontStyle(top, true, false);
    tree_->SetItemTextColor(child, wxColour(200, 0, 0));
    tree_->SetItemBkColor(child, wxColour(255, 255, 180));
    tree_->SetItemFontStyle(child, false, true);
    wxImage picture = Solid(12, 12, wxColour(255, 140, 0));
    picture.SetRGB(wxRect(0, 0, 12, 3), 255, 255, 255);
    EXPECT_EQ(tree_->AddItemBitmap(other, wxBitmap(picture), CCherryTree::kLeftLast), 1);
    EXPECT_EQ(tree_->AddItemBitmap(other, wxBitmap(picture), CCherryTree::kRightFirst), 2);
    const wxImage shown = varolis::testing::Shown(*tree_);
    // The third level's expander starts 2 pixels before 3 x 8.
    wxRect label;
    ASSERT_TRUE(tree_->GetItemPartRect(grandchild, label, true));
    // The label of the third level starts at 3 x 8 = 24 plus the 9 pixels of the expander picture.
    EXPECT_EQ(label.x, 24 + 9);
    // Pixel 22 is the first column of the expander picture in row 2; an item without children
    // shows the leaf picture.
    EXPECT_EQ(PixelAt(shown, 22, 2 * tree_->GetItemHeight() + tree_->GetItemHeight() / 2),
              wxColour(0, 0, 128));
    // The first level's expander starts at 8 - 2 = 6, and its item is open, hence the expanded
    // colour.
    EXPECT_EQ(PixelAt(shown, 6, tree_->GetItemHeight() / 2), wxColour(128, 0, 0));
    // The picture's white top rows show the tree's background.
    ASSERT_TRUE(tree_->GetItemPartRect(other, label, true));
    const int pictureTop = 3 * tree_->GetItemHeight() + (tree_->GetItemHeight() - 12) / 2;
    EXPECT_EQ(PixelAt(shown, label.x - 8, pictureTop + 6), wxColour(255, 140, 0));
    EXPECT_EQ(PixelAt(shown, label.x - 8, pictureTop + 1), *wxWHITE);
    ExpectLikeReference(shown.GetSubImage(wxRect(0, 0, 200, 4 * tree_->GetItemHeight())),
                        "tree-styles");
}

TEST_F(CherryTreeTest, PicturesGoWhereTheirPlaceSaysAndReplaceByTheirId) {
    const HTREEITEM item = tree_->InsertItem("Item");
    const wxBitmap bitmap(Solid(4, 4, *wxRED));
    EXPECT_EQ(tree_->AddItemBitmap(item, bitmap, CCherryTree::kLeftFirst), 1);
    EXPECT_EQ(tree_->AddItemBitmap(item, bitmap, CCherryTree::kLeftFirst), 2);
    EXPECT_EQ(tree_->AddItemBitmap(item, bitmap, CCherryTree::kLeftLast), 3);
    EXPECT_EQ(tree_->AddItemBitmap(item, bitmap, CCherryTree::kRightFirst), 4);
    EXPECT_EQ(tree_->AddItemBitmap(item, bitmap, CCherryTree::kRightLast), 5);
    // A place that is no named position is taken as the id of a picture to replace. The new
    // picture takes over the spot of number 1 and gets the next id, 6.
    EXPECT_EQ(tree_->AddItemBitmap(item, bitmap, 1), 6);
    // Adding returns 0 when no picture has the given id, and likewise when the item does not
    // exist.
    EXPECT_EQ(tree_->AddItemBitmap(item, bitmap, 99), 0);
    EXPECT_EQ(tree_->AddItemBitmap(4242, bitmap, CCherryTree::kLeftFirst), 0);
    const auto ids = [](const auto& pictures) {
        std::vector<int> out;
        for (const auto& picture : pictures) out.push_back(picture->GetId());
        return out;
    };
    const MFC_Controls::TreeItemData* look = tree_->GetItemAppearance(item);
    // The second kLeftFirst went before the first, giving 2, 1; kLeftLast added 3 at the end; then
    // 6 took the place of 1.
    EXPECT_EQ(ids(look->leftPictures), (std::vector<int>{2, 6, 3}));
    EXPECT_EQ(ids(look->rightPictures), (std::vector<int>{4, 5}));
    EXPECT_FALSE(tree_->SetItemTextColor(4242, *wxRED));
}

TEST_F(CherryTreeTest, HitTestsOutsideAndOnTheParts) {
    const std::vector<HTREEITEM> items = TenItems();
    unsigned flags = 0;
    // The point lies outside the 300 by 300 tree, so no item is found, but the flags are still
    // written.
    EXPECT_EQ(tree_->HitTest(wxPoint(400, 400), &flags), 0u);
    EXPECT_EQ(flags, 0x601u);
    wxRect label;
    ASSERT_TRUE(tree_->GetItemPartRect(items[1], label, true));
    EXPECT_EQ(tree_->HitTest(label.GetPosition() + wxPoint(3, 2), &flags), items[1]);
    EXPECT_EQ(flags, CCherryTree::TVHT_ONITEMLABEL);
    // Right of the label the row's item is still returned, so a caller must look at the flags to
    // know whether the label itself was hit.
    EXPECT_EQ(tree_->HitTest(wxPoint(250, label.y + 2), &flags), items[1]);
    EXPECT_EQ(flags, CCherryTree::TVHT_NOWHERE);
}

TEST_F(CherryTreeTest, HotTrackingUnderlinesTheItemUnderTheMouseButNotOneWithoutIt) {
    tree_->trackSelect = true;
    const std::vector<HTREEITEM> items = TenItems();
    tree_->SetItemHotTrack(items[3], false);
    tree_->SetItemTextColor(items[2], *wxBLACK);
    sim_.MouseMove(OnLabel(items[2]));
    ASSERT_TRUE(PumpUntil([&] { return tree_->GetHotItem() == items[2]; }));
    sim_.MouseMove(OnLabel(items[3]));
    // Moving onto an item with tracking switched off also clears the one that was hot before,
    // instead of leaving it.
    ASSERT_TRUE(PumpUntil([&] { return tree_->GetHotItem() == 0; }));
    sim_.MouseMove(OnLabel(items[1]));
    ASSERT_TRUE(PumpUntil([&] { return tree_->GetHotItem() == items[1]; }));
}

TEST_F(CherryTreeTest, TheHorizontalRangeFollowsTheWidestItemAndShrinksOnlyOnDeletion) {
    const HTREEITEM wide = tree_->InsertItem(std::string(80, 'W'));
    tree_->InsertItem("short");
    // The widths are read after a paint, so that both items have been measured.
    varolis::testing::Shown(*tree_);
    const int widest = tree_->GetWidestItem();
    EXPECT_GT(widest, tree_->GetClientSize().GetWidth());
    tree_->ScrollHorizontally(225);
    // The position is limited to what lies beyond the window: an item 400 wide in a window of 300
    // would stop at 100, not 225.
    EXPECT_EQ(tree_->GetHorizontalPos(), std::min(225, widest - tree_->GetClientSize().GetWidth()));
    // The argument is a distance and not a position; going too far left stops at 0.
    tree_->ScrollHorizontally(-10000);
    EXPECT_EQ(tree_->GetHorizontalPos(), 0);
    tree_->DeleteItem(wide);
    // The short item is still in the tree, so 0 is not its width: the deletion resets the
    // measurement, and nothing has been painted since.
    EXPECT_EQ(tree_->GetWidestItem(), 0);
}

}  // namespace
