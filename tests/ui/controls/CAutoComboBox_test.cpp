/*
 * Checks a combo box that completes typed text from its own items, driven by simulated keys in a
 * real frame. Each key is pumped through the event loop before the next, so a completion has
 * replaced the text and selected its tail by the time the following key types over it.
 */
#include "ui/controls/lists/CAutoComboBox.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include "tests/ui/controls/TestSkin.h"

namespace {

using MFC_Controls::CAutoComboBox;
using varolis::testing::Pump;
using varolis::testing::PumpUntil;

class AutoComboTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, wxS("combo"), wxPoint(0, 0), wxSize(400, 200));
        auto* panel = new wxPanel(frame_);
        combo_ = new CAutoComboBox(panel, 1200, wxPoint(10, 10), wxSize(250, -1));
        // The order matters: "Al" begins both this item and "Alphabet", and the first match wins.
        combo_->Append(wxS("Alpha"));
        combo_->Append(wxS("Alphabet"));
        combo_->Append(wxS("Beta"));
        frame_->Show();
        varolis::testing::Shown(*frame_);
        // Simulated keys go to the window with the focus.
        combo_->SetFocus();
        Pump();
    }
    void TearDown() override { varolis::testing::CloseFrame(frame_); }
    void Type(const char* text) {
        for (const char* c = text; *c; ++c) {
            sim_.Char(*c);
            Pump();
        }
    }
    // Gives an empty string when nothing is selected, as both ends are then equal.
    wxString Selected() const {
        long from = 0;
        long to = 0;
        combo_->GetSelection(&from, &to);
        return combo_->GetValue().Mid(static_cast<size_t>(from), static_cast<size_t>(to - from));
    }

    wxFrame* frame_ = nullptr;
    CAutoComboBox* combo_ = nullptr;
    wxUIActionSimulator sim_;
};

TEST_F(AutoComboTest, TypingCompletesWithTheFirstItemAndSelectsTheTail) {
    Type("Al");
    ASSERT_TRUE(PumpUntil([&] { return combo_->GetValue() == wxS("Alpha"); }));
    EXPECT_EQ(Selected(), wxS("pha"));
    // The letters replace the selected tail one by one; "Alphab" no longer fits "Alpha", so the
    // completion moves on to "Alphabet".
    Type("phab");
    ASSERT_TRUE(PumpUntil([&] { return combo_->GetValue() == wxS("Alphabet"); }));
    EXPECT_EQ(Selected(), wxS("et"));
}

TEST_F(AutoComboTest, ATextNoItemBeginsWithStaysAsTyped) {
    Type("gam");
    Pump();
    EXPECT_EQ(combo_->GetValue(), wxS("gam"));
    EXPECT_EQ(combo_->GetInsertionPoint(), 3);
}

TEST_F(AutoComboTest, BackspaceRemovesTheCompletedTailWithoutCompletingAgain) {
    Type("Be");
    ASSERT_TRUE(PumpUntil([&] { return combo_->GetValue() == wxS("Beta"); }));
    // Deletes the selected "ta".
    sim_.Char(WXK_BACK);
    Pump();
    EXPECT_EQ(combo_->GetValue(), wxS("Be"));
}

}  // namespace
