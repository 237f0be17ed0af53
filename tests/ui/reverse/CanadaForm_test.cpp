// The reverse search pane with the country setting Canada: the street name stands in the left
// column with the street direction beside it, both inside the pane, the labels above them; the
// name box starts under the label of the search kind chosen and ends at the right margin.
#include "tests/ui/reverse/ReverseFixture.h"

namespace {

using varolis::testing::Pane;

class CanadaForm : public varolis::testing::ReverseFixture {
protected:
    std::string Country() const override { return "Canada"; }
    wxRect Rect(int id) { return pane->FindWindow(id)->GetRect(); }
};

TEST_F(CanadaForm, TheStreetDirectionStandsBesideTheStreetNameInsideThePane) {
    const int width = pane->GetClientSize().GetWidth();
    const int column = Rect(Pane::kFirstName).GetLeft();
    const wxRect street = Rect(Pane::kStreetName);
    const wxRect direction = Rect(Pane::kDirection);
    EXPECT_EQ(street.GetLeft(), column);
    EXPECT_EQ(direction.GetTop(), street.GetTop());
    EXPECT_EQ(direction.GetLeft(),
              street.GetRight() + 1 + pane->ConvertDialogToPixels(wxSize(10, 0)).x);
    EXPECT_LE(direction.GetRight(), width - column) << "the direction box runs past the pane";
    EXPECT_EQ(Rect(Pane::kStreetNameLabel).GetLeft(), column);
    EXPECT_EQ(Rect(Pane::kDirectionLabel).GetLeft(), direction.GetLeft());
    EXPECT_LT(Rect(Pane::kDirectionLabel).GetBottom(), direction.GetTop());
    EXPECT_TRUE(pane->FindWindow(Pane::kDirection)->IsShownOnScreen());
}

TEST_F(CanadaForm, TheNameBoxFollowsTheSearchKind) {
    const int right = pane->GetClientSize().GetWidth() - Rect(Pane::kFirstName).GetLeft();
    const struct {
        int button;
        int label;
    } kinds[] = {{Pane::kBusiness, Pane::kFirstNameLabel},
                 {Pane::kResidence, Pane::kLastNameLabel}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.button);
        ClickId(kind.button);
        const wxRect name = Rect(Pane::kLastName);
        EXPECT_EQ(name.GetLeft(), Rect(kind.label).GetLeft());
        EXPECT_EQ(name.GetRight() + 1, right);
    }
}

}  // namespace
