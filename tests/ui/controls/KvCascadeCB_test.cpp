/*
 * Drives a cascading combo box with simulated mouse and keyboard input, and checks which lists
 * open, which leaf is chosen and which closing event arrives. A path such as "a>b;c<" describes a
 * branch and its children. The combo counts and selects by leaf index across all branches, while a
 * level's own list selects by row, so the two numbers often differ. The fixture logs closing
 * events in codes_. Since input takes effect only when events are pumped, the tests wait for an
 * expected state before they read the lists.
 */
#include "ui/controls/lists/KvCascadeCB.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include "tests/ui/controls/TestSkin.h"
#include "ui/controls/lists/CascadePath.h"
#include "ui/controls/lists/KvCascadeLB.h"

namespace {

using MFC_Controls::KvCascadeCB;
using MFC_Controls::KvCascadeLB;
using varolis::testing::Pump;
using varolis::testing::PumpUntil;

using Texts = std::vector<std::string>;

// In a path '>' opens a branch, ';' separates siblings and '<' closes the branch. Children takes
// off one level and leaves nested branches as text: "a>b>x;y<;c<" gives "b>x;y<" and "c". Leaves
// goes to the bottom and gives x, y, c. Empty entries vanish and a missing final '<' is accepted,
// so "a>;b;;c" still gives b and c.
TEST(CascadePath, BranchesNestAndTheirLeavesFlattenInOrder) {
    struct Case {
        std::string path;
        Texts children;
        Texts leaves;
    };
    const Case cases[] = {
        {"plain", {}, {"plain"}},
        {"a>b;c<", {"b", "c"}, {"b", "c"}},
        {"a>b>x;y<;c<", {"b>x;y<", "c"}, {"x", "y", "c"}},
        {"a>;b;;c", {"b", "c"}, {"b", "c"}},
        {"a>b>x>p<<;c<", {"b>x>p<<", "c"}, {"p", "c"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CascadePath::Children(c.path), c.children) << c.path;
        EXPECT_EQ(CascadePath::Leaves(c.path), c.leaves) << c.path;
    }
}

class CascadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, wxS("cascade"), wxPoint(0, 0), wxSize(500, 400));
        auto* panel = new wxPanel(frame_);
        combo_ = new KvCascadeCB(panel, 1300, wxPoint(10, 10), wxSize(150, 24));
        // The numbers 9 and 10 stand for accepted and cancelled. Comparing the whole vector later
        // also shows that one closing sends just one of the two events.
        panel->Bind(MFC_Controls::CBN_SELENDOK, [this](wxCommandEvent&) { codes_.push_back(9); });
        panel->Bind(MFC_Controls::CBN_SELENDCANCEL,
                    [this](wxCommandEvent&) { codes_.push_back(10); });
        frame_->Show();
        varolis::testing::Shown(*frame_);
    }
    void TearDown() override {
        // A test may end with its lists still open, as the one that sets the selection in code
        // does, so they are closed before the frame goes.
        combo_->ShowDropDown(false);
        varolis::testing::CloseFrame(frame_);
    }
    // Gives the middle of a row in screen coordinates, 20 pixels in from the left. With rows 16
    // high, item 1 is hit at y = 16 + 8 = 24. This holds only for a list that is not scrolled and
    // whose rows are equally high.
    wxPoint ItemOf(const KvCascadeLB& list, int item) const {
        return list.ClientToScreen(
            wxPoint(20, item * list.GetItemHeight() + list.GetItemHeight() / 2));
    }
    void ClickAt(const wxPoint& at) {
        sim_.MouseMove(at);
        // The move has to be handled before the button goes down, so that the control already
        // knows what lies under the pointer.
        Pump();
        sim_.MouseClick();
        Pump();
    }
    void OpenByClick() {
        // The combo is 150 by 24, so this point is 10 pixels from its right edge at half height.
        ClickAt(combo_->ClientToScreen(wxPoint(140, 12)));
        ASSERT_TRUE(PumpUntil([&] { return combo_->GetDroppedState(); }));
    }

    wxFrame* frame_ = nullptr;
    KvCascadeCB* combo_ = nullptr;
    wxUIActionSimulator sim_;
    std::vector<int> codes_;
};

TEST_F(CascadeTest, HoveringABranchOpensItsLevelBesideItAndAClickChoosesTheLeaf) {
    combo_->AddString("first");
    combo_->AddString("a>b;c<");
    // The leaves are "first" 0, "b" 1 and "c" 2. The branch "a" has no index of its own.
    EXPECT_EQ(combo_->GetCount(), 3);
    EXPECT_EQ(combo_->GetLBText(2), "c");
    OpenByClick();
    KvCascadeLB* level0 = combo_->GetLevel(0);
    ASSERT_NE(level0, nullptr);
    EXPECT_EQ(level0->GetScreenRect().GetTopLeft(), combo_->ClientToScreen(wxPoint(0, 24)));
    sim_.MouseMove(ItemOf(*level0, 1));
    ASSERT_TRUE(PumpUntil([&] { return combo_->GetTopLevel() == 1; }));
    KvCascadeLB* level1 = combo_->GetLevel(1);
    EXPECT_EQ(level1->GetCount(), 2);
    // GetRight is the last column inside the rectangle, so one more means that the lists touch
    // without gap or overlap.
    EXPECT_EQ(level1->GetScreenRect().x, level0->GetScreenRect().GetRight() + 1);
    // The new list starts level with the row that opened it, here row 1, hence one row height
    // down.
    EXPECT_EQ(level1->GetScreenRect().y, level0->GetScreenRect().y + level0->GetItemHeight());
    sim_.MouseMove(ItemOf(*level1, 1));
    Pump();
    sim_.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return !combo_->GetDroppedState(); }));
    EXPECT_EQ(combo_->GetCurSel(), 2);
    EXPECT_EQ(codes_, std::vector<int>{9});
}

// "bb" is leaf 0 and "b" is leaf 1. A search for the first text beginning with "b" would stop at
// "bb" and give 0.
TEST_F(CascadeTest, ALeafIsChosenByItsIndexNotByTheFirstItemBeginningWithIt) {
    combo_->AddString("bb");
    combo_->AddString("a>b<");
    combo_->SetFocus();
    Pump();
    sim_.Char(WXK_DOWN);
    ASSERT_TRUE(PumpUntil([&] { return combo_->GetDroppedState(); }));
    // Nothing is highlighted yet: the first Down goes to "bb", the second to "a".
    sim_.Char(WXK_DOWN);
    Pump();
    sim_.Char(WXK_DOWN);
    Pump();
    sim_.Char(WXK_RIGHT);
    ASSERT_TRUE(PumpUntil([&] { return combo_->GetTopLevel() == 1; }));
    // Right does more than open the level: it also selects the first leaf there, before Return
    // confirms it.
    EXPECT_EQ(combo_->GetCurSel(), 1);
    sim_.Char(WXK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return !combo_->GetDroppedState(); }));
    EXPECT_EQ(combo_->GetCurSel(), 1);
    EXPECT_EQ(combo_->GetLBText(combo_->GetCurSel()), "b");
}

TEST_F(CascadeTest, SettingTheSelectionWhileOpenShowsThePathToTheLeaf) {
    combo_->AddString("a>b>x;y<;c<");
    EXPECT_EQ(combo_->GetLBText(0), "x");
    combo_->ShowDropDown(true);
    // Leaf 1 is "y", two branches deep, so both "a" and "b" must be opened to show it.
    combo_->SetCurSel(1);
    ASSERT_EQ(combo_->GetTopLevel(), 2);
    EXPECT_EQ(combo_->GetLevel(0)->GetCurSel(), 0);
    EXPECT_EQ(combo_->GetLevel(1)->GetCurSel(), 0);
    EXPECT_EQ(combo_->GetLevel(2)->GetText(combo_->GetLevel(2)->GetCurSel()), "y");
    EXPECT_EQ(combo_->GetCurSel(), 1);
    // "c" lies on level 1, so level 2 has to close again.
    combo_->SetCurSel(2);
    EXPECT_EQ(combo_->GetTopLevel(), 1);
    EXPECT_EQ(combo_->GetCurSel(), 2);
}

TEST_F(CascadeTest, AClickOutsideAllListsCancelsAndKeepsTheSelection) {
    combo_->AddString("one");
    combo_->AddString("two");
    combo_->SetCurSel(1);
    OpenByClick();
    // Hovering "one" moves the highlight off the selected "two". The cancel must then keep index 1
    // and not take the highlighted row.
    sim_.MouseMove(ItemOf(*combo_->GetLevel(0), 0));
    Pump();
    ClickAt(wxPoint(450, 350));
    ASSERT_TRUE(PumpUntil([&] { return !combo_->GetDroppedState(); }));
    EXPECT_EQ(combo_->GetCurSel(), 1);
    EXPECT_EQ(codes_, std::vector<int>{10});
}

TEST_F(CascadeTest, EscapeCancelsAndLeftClosesTheTopLevel) {
    combo_->AddString("a>b;c<");
    combo_->SetFocus();
    Pump();
    sim_.Char(WXK_DOWN);
    ASSERT_TRUE(PumpUntil([&] { return combo_->GetDroppedState(); }));
    sim_.Char(WXK_DOWN);
    Pump();
    sim_.Char(WXK_RIGHT);
    ASSERT_TRUE(PumpUntil([&] { return combo_->GetTopLevel() == 1; }));
    // Left goes back one level and leaves the drop-down open; only Escape closes it and sends the
    // cancel.
    sim_.Char(WXK_LEFT);
    ASSERT_TRUE(PumpUntil([&] { return combo_->GetTopLevel() == 0; }));
    sim_.Char(WXK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return !combo_->GetDroppedState(); }));
    EXPECT_EQ(codes_, std::vector<int>{10});
}

// The leaves are Apple 0, Avocado 1, Banana 2, apricot 3 and Cherry 4. Each search starts after
// the shown leaf: from Avocado, 'A' passes Banana and finds apricot, and the next 'a' runs past
// Cherry back to Apple. A letter with no match, 'z', leaves Banana shown.
TEST_F(CascadeTest, ALetterShowsTheNextLeafBeginningWithItAndWrapsAround) {
    combo_->AddString("Apple");
    combo_->AddString("Fruit>Avocado;Banana<");
    combo_->AddString("apricot");
    combo_->AddString("Cherry");
    combo_->SetFocus();
    Pump();
    sim_.Char(WXK_DOWN);
    ASSERT_TRUE(PumpUntil([&] { return combo_->GetDroppedState(); }));
    // The letters look at the leaves in their order, whatever their case and level.
    const std::pair<char, std::string> steps[] = {
        {'a', "Apple"}, {'a', "Avocado"}, {'A', "apricot"}, {'a', "Apple"}, {'b', "Banana"}, {'z', "Banana"}};
    for (const auto& step : steps) {
        sim_.Char(step.first);
        ASSERT_TRUE(PumpUntil([&] {
            // Before the first letter takes effect there may be no selection, so the index is
            // tested before its text is fetched.
            const int shown = combo_->GetCurSel();
            return shown >= 0 && combo_->GetLBText(shown) == step.second;
        })) << step.first << " " << step.second;
    }
    // A leaf inside the group is shown on the group's own level.
    EXPECT_EQ(combo_->GetTopLevel(), 1);
    // Banana is leaf 2, but its branch "Fruit" is row 1 of the first list.
    EXPECT_EQ(combo_->GetLevel(0)->GetCurSel(), 1);
}

TEST_F(CascadeTest, MovingBackToALowerLevelClosesTheLevelsAboveAndOpensTheNewBranch) {
    combo_->AddString("a>b>x;y<;c<");
    combo_->AddString("d>e;f<");
    OpenByClick();
    KvCascadeLB* level0 = combo_->GetLevel(0);
    sim_.MouseMove(ItemOf(*level0, 0));
    ASSERT_TRUE(PumpUntil([&] { return combo_->GetTopLevel() == 1; }));
    sim_.MouseMove(ItemOf(*combo_->GetLevel(1), 0));
    ASSERT_TRUE(PumpUntil([&] { return combo_->GetTopLevel() == 2; }));
    // Back onto level 0, on "d": after the delay levels 1 and 2 close and "d" is selected; its
    // own level follows.
    sim_.MouseMove(ItemOf(*level0, 1));
    ASSERT_TRUE(PumpUntil([&] { return level0->GetCurSel() == 1; }));
    ASSERT_TRUE(PumpUntil([&] { return combo_->GetTopLevel() == 1; }));
    // The number of levels alone can't tell the old branch from the new one, as both have a level
    // 1. The first row can: it is "e" only under "d". The list is fetched anew on each try and may
    // be absent in between.
    ASSERT_TRUE(PumpUntil([&] {
        const KvCascadeLB* level1 = combo_->GetLevel(1);
        return level1 && level1->GetText(0) == "e";
    }));
}

}  // namespace
