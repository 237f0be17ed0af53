// The reverse search on the sample's white pages, as a user meets it: a last name, or a phone
// number the View tab's phone search finds, lists the listings the book prints; "No Match
// Found" (a dialog nobody expects) fails the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/ui/reverse/ReverseFixture.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "tests/ui/testing/WindowWaits.h"

namespace varolis::testing {
namespace {

// The first residence record of the white pages' reverse-search table.
ReverseListCtrl::Fields FirstResidence() {
    std::ifstream flat(
        std::filesystem::path(VAROLIS_SAMPLE_DIR) / "books" / "WHP26" / "power" / "reverse.txt",
        std::ios::binary);
    std::string line;
    std::getline(flat, line);
    return ReverseListCtrl::SplitRecord(line, 12);
}

class WhitePagesReverseSearch : public ReverseFixture {
protected:
    std::string Book() const override { return "WHP"; }
};

TEST_F(WhitePagesReverseSearch, ALastNameOrAPhoneNumberListsTheBooksListings) {
    const ReverseListCtrl::Fields record = FirstResidence();
    ASSERT_EQ(record.size(), 12u);
    Type(Pane::kLastName, record[0]);
    Search();
    const std::vector<ReverseListCtrl::Fields> byName = Rows(data());
    ASSERT_FALSE(byName.empty()) << "a name the book prints is found";
    EXPECT_EQ(byName, Expected({{0, record[0]}}));
    for (const ReverseListCtrl::Fields& row : byName) EXPECT_EQ(row[0].rfind(record[0], 0), 0u);

    ClickId(Pane::kClear);
    Type(Pane::kAreaCode, record[2]);
    Type(Pane::kExchange, record[3]);
    Type(Pane::kLine, record[4]);
    Search();
    const std::vector<ReverseListCtrl::Fields> byPhone = Rows(data());
    ASSERT_EQ(byPhone.size(), 1u) << "the number is the listing's";
    EXPECT_EQ(byPhone[0], record);
    EXPECT_EQ(Shown(0)[0], record[0] + ", " + record[1]);
}

TEST_F(WhitePagesReverseSearch, AWholeNumberTypedInOneGoFillsTheThreePhoneBoxes) {
    const ReverseListCtrl::Fields record = FirstResidence();
    ASSERT_EQ(record.size(), 12u);
    Type(Pane::kAreaCode, record[2] + record[3] + record[4]);
    const auto text = [this](int id) {
        return dynamic_cast<wxTextCtrl*>(pane->FindWindow(id))->GetValue().utf8_string();
    };
    EXPECT_EQ(text(Pane::kAreaCode), record[2]);
    EXPECT_EQ(text(Pane::kExchange), record[3]);
    EXPECT_EQ(text(Pane::kLine), record[4]);
}

// Every box, label and button of the form lies whole inside the pane, for residences and for
// businesses.
TEST_F(WhitePagesReverseSearch, TheFormsControlsLieInsideThePane) {
    const auto expectInside = [this](const char* kind) {
        Pump();
        const wxRect pane(wxPoint(0, 0), this->pane->GetClientSize());
        for (wxWindow* control : this->pane->GetChildren()) {
            if (!control->IsShown()) continue;
            EXPECT_TRUE(pane.Contains(control->GetRect()))
                << kind << ": control " << control->GetId() << " at "
                << control->GetRect().GetLeft() << "," << control->GetRect().GetTop() << " "
                << control->GetRect().GetWidth() << "x" << control->GetRect().GetHeight()
                << " outside the pane's " << pane.GetWidth() << "x" << pane.GetHeight();
        }
        for (const int id : {Pane::kCity, Pane::kZip, Pane::kClear})
            EXPECT_TRUE(this->pane->FindWindow(id)->IsShownOnScreen()) << kind << " " << id;
    };
    ClickId(Pane::kBusiness);
    expectInside("business");
    ClickId(Pane::kResidence);
    expectInside("residence");
    SaveForInspection(GrabWindow(*pane), "reverse-form");
}

}  // namespace
}  // namespace varolis::testing
