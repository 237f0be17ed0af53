// Page locations, section groups and their markers, view states, the skin manager's country
// codes and the automatic codes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "book/Book.h"
#include "book/BookFactory.h"
#include "book/GroupStack.h"
#include "book/PageLocation.h"
#include "book/StateItem.h"

namespace {

using Kv::GroupStack;
using Kv::PageLocation;
using Kv::SectionGroup;

// A location counts as empty until it is given page numbers or a rectangle: an empty rectangle
// list leaves it empty, while explicit zeros already make it a place.
TEST(PageLocation, EmptyOnlyUntilSomethingIsSet) {
    PageLocation empty;
    EXPECT_TRUE(empty.IsEmpty());
    empty.SetRectangles({});
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_FALSE(PageLocation(0, 0, 0).IsEmpty());

    PageLocation moved;
    moved.SetRectangles({v5r::Rect(10, 20, 5, 7)});
    EXPECT_FALSE(moved.IsEmpty());
    // The point follows the rectangle just set or added, at its x and its y plus height: 20 + 7
    // gives 27 here, and 2 + 4 gives 6 after the next call.
    EXPECT_EQ(moved.GetX(), 10);
    EXPECT_EQ(moved.GetY(), 27);
    moved.AddRectangle(v5r::Rect(1, 2, 3, 4));
    EXPECT_EQ(moved.GetY(), 6);

    PageLocation other(3, 9, 9, {v5r::Rect(0, 0, 1, 1), v5r::Rect(2, 2, 1, 1)});
    PageLocation copy = moved;
    copy.AppendRectangles(other);
    EXPECT_EQ(copy.GetRectangles().size(), 4u);
    // Appending gathers the other location's rectangles but leaves the point alone, so x is still
    // 1 from the rectangle added last, not 0 or 2 from the appended ones.
    EXPECT_EQ(copy.GetX(), 1);
    copy.SetBookCode("ABC");
    EXPECT_EQ(moved.GetBookCode(), "");
}

TEST(SectionGroup, IteratesRemovesAndTestsItsChildren) {
    SectionGroup group("G");
    EXPECT_TRUE(group.TestAll());
    EXPECT_EQ(group.FirstChild(), nullptr);
    group.AddChild(std::make_unique<SectionGroup>("A"));
    group.AddChild(std::make_unique<SectionGroup>("B"));
    EXPECT_EQ(group.FirstChild()->GetName(), "A");
    EXPECT_EQ(group.NextChild()->GetName(), "B");
    // Past the last child the walk keeps returning null however often it is asked; FirstChild
    // starts it again.
    EXPECT_EQ(group.NextChild(), nullptr);
    EXPECT_EQ(group.NextChild(), nullptr);
    // Index 2 is one past the two children and is ignored, while index 0 removes A and moves B to
    // the front.
    group.RemoveChild(2);
    EXPECT_EQ(group.GetChildCount(), 2u);
    group.RemoveChild(0);
    EXPECT_EQ(group.FirstChild()->GetName(), "B");
}

struct MarkerCase {
    // Titles in file order with their markers: the name before each ">" opens a group, and each
    // "<" at the end closes one.
    std::vector<std::string> titles;
    std::string tree;  // the book's tree: groups as Name(children), sections by name
};

// The walk uses the position kept in the group itself, so the recursion works only because each
// child has a position of its own.
std::string Tree(SectionGroup& group) {
    std::string text;
    for (SectionGroup* child = group.FirstChild(); child; child = group.NextChild()) {
        if (!text.empty()) text += ",";
        text += child->GetName();
        if (child->GetChildCount() > 0) text += "(" + Tree(*child) + ")";
    }
    return text;
}

class GroupMarkers : public ::testing::TestWithParam<MarkerCase> {};

// Sections are placed as the book reader places them: markers parsed, the section added to the
// top group, then the closers applied.
TEST_P(GroupMarkers, NestSectionsAndNeverCloseTheBook) {
    SectionGroup book("book");
    {
        GroupStack stack(book);
        // The title is taken by value because parsing strips the markers from it in place, and
        // what is left names the section.
        for (std::string title : GetParam().titles) {
            bool closersPresent = false;
            std::string closers;
            stack.ParseGroupMarkers(title, closersPresent, closers);
            stack.PlaceSection(std::make_unique<SectionGroup>(title), closers);
        }
    }
    EXPECT_EQ(Tree(book), GetParam().tree);
}

// In the second case x opens A and B, y joins x in B, its two closers lead back to the book, and z
// lands beside A.
INSTANTIATE_TEST_SUITE_P(
    Titles, GroupMarkers,
    ::testing::Values(MarkerCase{{"Yellow Pages>Plumbers", "Roofers<"},
                                 "Yellow Pages(Plumbers,Roofers)"},
                      MarkerCase{{"A>B>x", "y<<", "z"}, "A(B(x,y)),z"},
                      // More closers than open groups stop at the book.
                      MarkerCase{{"G>a<<<", "b"}, "G(a),b"},
                      MarkerCase{{"<<<first", "second<"}, "first,second"},
                      // A group left open at the end of the file is closed there.
                      MarkerCase{{"Open>a"}, "Open(a)"}));

TEST(StateItem, DestroyingTheCurrentItemLeavesNoneCurrent) {
    auto current = std::make_unique<Kv::StateItem>();
    Kv::StateItem other;
    // The current item is a shared pointer that owns nothing: destroying another item must leave
    // it, and destroying the current one must clear it, or it would dangle.
    Kv::StateItem::SetCurrent(current.get());
    { Kv::StateItem passing; }
    EXPECT_EQ(Kv::StateItem::GetCurrent(), current.get());
    current.reset();
    EXPECT_EQ(Kv::StateItem::GetCurrent(), nullptr);
}

// Known names are matched in any letter case, and others come back in lower case. Blanks are not
// trimmed, so " USA" is not recognised and becomes " usa".
TEST(SkinMgr, CountryCodes) {
    const std::pair<const char*, const char*> cases[] = {
        {"canada", "ca"},     {"Usa", "us"}, {"US", "us"},    {"nz", "nz"},
        {"France", "france"}, {"", ""},      {" USA", " usa"}};
    for (const auto& [name, code] : cases) EXPECT_EQ(Kv::SkinMgr::CountryCode(name), code) << name;
    Kv::SkinMgr_for_Windows skin;
    EXPECT_EQ(skin.GetDefaultColor(), (std::array<std::uint8_t, 3>{100, 145, 204}));
    EXPECT_EQ(skin.GetImageFitMode(), "SHRINK");
    EXPECT_EQ(skin.GetCountryCode(), "us");
}

// The last character is raised in place, and a Z turns to A and carries to the left. A code of Zs
// only starts again at As with the same length, and digits count up too.
TEST(AutomaticCodes, CarryAndWrapWithoutGrowing) {
    const std::pair<const char*, const char*> cases[] = {
        {"AAAAAZ", "AAAABA"},     {"AZZZZZ", "BAAAAA"},     {"ZZZZZZ", "AAAAAA"},
        {"AAAAAAAZ", "AAAAAABA"}, {"ZZZZZZZZ", "AAAAAAAA"}, {"A1", "A2"}};
    for (const auto& [from, to] : cases) {
        std::string code = from;
        Kv::IncrementCode(code);
        EXPECT_EQ(code, to) << from;
    }
}

}  // namespace
