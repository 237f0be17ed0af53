/*
 * Builds small PDFs with outlines, edits them through PdfOutlineItem, and checks the result twice:
 * in the open document and, for saved cases, in what qpdf reads from the file. Cases that start
 * from an existing outline share OutlineFixture, whose object numbers 10 to 14 are how the tests
 * reach items through Item(). NewItem() makes a titled item that stays out of the tree until a
 * link call places it. Shown() recomputes from the links what /Count should say, and
 * ExpectCountsAgree() compares that with the stored numbers over the whole tree.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfOutlineItem.h"
#include "tests/pdf/document/OpenedFixture.h"
#include "tests/pdf/document/SavedFileChecks.h"
#include "tests/testing/Thrown.h"

namespace {

using varolis::testing::OpenedFixture;
using varolis::testing::PdfFixture;
using varolis::testing::QpdfChecks;
using varolis::testing::QpdfOutlines;
using varolis::testing::ThrownText;

// Root 10 with A (11, open, child A1 13) and B (12, closed, child B1 14): the root shows A,
// A1 and B.
PdfFixture OutlineFixture() {
    // The tests rely on objects 3, 4 and 5 being the three pages in order, so the outline's own
    // objects start at 10.
    PdfFixture f = varolis::testing::ThreePageFixture("/Outlines 10 0 R");
    f.Add(10, "<< /Type /Outlines /First 11 0 R /Last 12 0 R /Count 3 >>");
    f.Add(11, "<< /Title (A) /Parent 10 0 R /Next 12 0 R /First 13 0 R /Last 13 0 R /Count 1 "
              "/Dest [3 0 R /XYZ 0 792 null] >>");
    // The -1 marks B as closed over one item, so B1 is left out of the root's 3. A1 and B1 carry
    // no /Count because nothing hangs below them.
    f.Add(12, "<< /Title (B) /Parent 10 0 R /Prev 11 0 R /First 14 0 R /Last 14 0 R /Count -1 >>");
    f.Add(13, "<< /Title (A1) /Parent 11 0 R >>");
    f.Add(14, "<< /Title (B1) /Parent 12 0 R >>");
    return f;
}

// A missing or non-numeric /Count reads as 0, so a leaf needs no special case in the comparisons
// below.
std::int32_t CountOf(PdfDirectObj* item) {
    PdfDirectObj* count = item->Get("/Count");
    return count && count->IsNumber() ? count->GetInteger() : 0;
}

// The entries an item shows when it is open: each child and what each open child shows.
std::int32_t Shown(PdfOutlineItem item) {
    // The item's own sign is not looked at, only those of its children. For the fixture root, A
    // gives 1 + 1 and B gives 1 + 0, making 3; for closed B the result is 1, what it would show
    // once opened.
    std::int32_t shown = 0;
    if (!item.GetObject()->Get("/First")) return 0;
    for (PdfOutlineItem child = item.GetFirstOrLast(true); child.IsValid(); child = child.GetNext()) {
        const std::int32_t count = CountOf(child.GetObject());
        shown += 1 + (count > 0 ? Shown(child) : 0);
        if (child.IsLast()) break;
    }
    return shown;
}

// Every /Count of the tree agrees with what its items show: the root and open items count
// what they show, closed items minus what they would show.
void ExpectCountsAgree(PdfOutlineItem item, bool root) {
    const std::int32_t shown = Shown(item);
    const std::int32_t count = CountOf(item.GetObject());
    // The root is never treated as closed, so a negative count there fails. A leaf passes here as
    // 0 against 0, while an item that has children but a count of 0 fails, since it shows at least
    // one.
    if (root || count >= 0) {
        EXPECT_EQ(count, shown) << item.GetTitle();
    } else {
        EXPECT_EQ(count, -shown) << item.GetTitle();
    }
    if (!item.GetObject()->Get("/First")) return;
    for (PdfOutlineItem child = item.GetFirstOrLast(true); child.IsValid(); child = child.GetNext()) {
        ExpectCountsAgree(child, false);
        if (child.IsLast()) break;
    }
}

// One edit and the tree it must leave. In outlines, + is an open item, - a closed one, no sign a
// leaf, and brackets hold the children; rootCount is the root's /Count afterwards.
struct Edit {
    const char* name;
    std::function<void(PdfDocument&)> apply;
    std::int32_t rootCount;
    const char* outlines;
};

PdfOutlineItem Item(PdfDocument& document, int number) {
    return PdfOutlineItem(document.GetXrefTable().FetchObject(number, 0));
}

// The title has to come after NewOutlineItem(), because SetTitle() throws on an item that has no
// object yet.
PdfOutlineItem NewItem(PdfDocument& document, const char* title) {
    PdfOutlineItem item;
    document.NewOutlineItem(item);
    item.SetTitle(title);
    return item;
}

// Each edit is saved and read back by qpdf, whose outline tree must show it; the counts of
// the tree must agree with its items after each.
TEST(PdfOutlineItem, EditsKeepTheCountsOfOpenAndClosedItems) {
    const std::vector<Edit> edits = {
        {"nothing", [](PdfDocument&) {}, 3, "A+[A1] B-[B1]"},
        {"after a child of an open item",
         [](PdfDocument& d) {
             // N joins A1 under open A, so both A and the root gain one: A goes from 1 to 2, the
             // root from 3 to 4.
             PdfOutlineItem a1 = Item(d, 13);
             NewItem(d, "N").InsertAfter(a1);
         }, 4,
         "A+[A1 N] B-[B1]"},
        {"before a child of a closed item",
         [](PdfDocument& d) {
             // B is closed, so its count moves from -1 to -2 and the change stops there; the root
             // still shows 3.
             PdfOutlineItem b1 = Item(d, 14);
             NewItem(d, "N").InsertBefore(b1);
         },
         3, "A+[A1] B-[N B1]"},
        {"three levels deep under open items",
         [](PdfDocument& d) {
             // A1 was a leaf and becomes an open item with count 1, so N is visible and adds one
             // at each level: A1 1, A 2, root 4.
             PdfOutlineItem a1 = Item(d, 13);
             NewItem(d, "N").MakeChildOf(a1);
         },
         4, "A+[A1+[N]] B-[B1]"},
        {"below a closed item",
         [](PdfDocument& d) {
             // B1 opens with count 1, but closed B hides both, so B reads -2 and the root keeps 3.
             PdfOutlineItem b1 = Item(d, 14);
             NewItem(d, "N").MakeChildOf(b1);
         },
         3, "A+[A1] B-[B1+[N]]"},
        {"the only child of an open item removed",
         [](PdfDocument& d) { Item(d, 13).Remove(); }, 2, "A B-[B1]"},
        {"the only child of a closed item removed",
         [](PdfDocument& d) { Item(d, 14).Remove(); }, 3, "A+[A1] B"},
        {"an open item with its child removed", [](PdfDocument& d) { Item(d, 11).Remove(); }, 1,
         "B-[B1]"},
        {"a closed item removed", [](PdfDocument& d) { Item(d, 12).Remove(); }, 2, "A+[A1]"},
        {"an open item moved under a closed one",
         [](PdfDocument& d) {
             // A leaves with A1 still below it, taking the root from 3 to 1. Put back after B1,
             // the pair counts in closed B, which goes from -1 to -3, and the root stays at 1.
             PdfOutlineItem a = Item(d, 11);
             a.Remove();
             PdfOutlineItem b1 = Item(d, 14);
             a.InsertAfter(b1);
         },
         1, "B-[B1 A+[A1]]"},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        // Each edit gets a fresh file, so the expected counts and trees start from the same
        // fixture.
        PdfFixture fixture = OutlineFixture();
        OpenedFixture opened(fixture);
        PdfDocument& document = opened.document();
        edit.apply(document);
        const auto saved = opened.scratch() / "saved.pdf";
        document.SaveAs(saved.string(), false);
        ASSERT_TRUE(document.HasOutline());
        PdfOutlineItem* root = document.GetOutlineRoot();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(CountOf(root->GetObject()), edit.rootCount);
        ExpectCountsAgree(*root, true);
        EXPECT_TRUE(QpdfChecks(saved));
        EXPECT_EQ(QpdfOutlines(saved), edit.outlines);
    }
}

// Titles are stored as the bytes given: nothing in them is read as PDF syntax, and the writer
// escapes what a literal string needs.
TEST(PdfOutlineItem, TitlesAreStoredAsGiven) {
    // The second title holds a backslash and the letter n, which must not turn into a line break.
    // The third would end the string early and add a /Dest of its own if written unescaped. The
    // last needs its explicit length of 8, or the std::string would stop at the zero byte.
    const std::vector<std::string> titles = {
        "plain", "a\\nb", "close) /Dest [9 0 R] (", "(balanced)", "back\\", "tab\tline\nend\r",
        std::string("nul\0byte", 8)};
    for (const std::string& title : titles) {
        SCOPED_TRACE(title);
        PdfFixture fixture = OutlineFixture();
        OpenedFixture opened(fixture);
        PdfDocument& document = opened.document();
        PdfOutlineItem a = Item(document, 11);
        a.SetTitle(title);
        EXPECT_EQ(a.GetTitle(), title);
        EXPECT_TRUE(document.GetXrefTable().IsModified(11));
        const auto saved = opened.scratch() / "saved.pdf";
        document.SaveAs(saved.string(), false);
        EXPECT_TRUE(QpdfChecks(saved));
        EXPECT_EQ(Item(document, 11).GetTitle(), title);
        // Five elements are the fixture's own destination: page, /XYZ, 0, 792 and null. The /Dest
        // text inside the third title would give an array of one.
        EXPECT_EQ(Item(document, 11).GetObject()->Get("/Dest")->GetElementCount(), 5u);
    }
}

TEST(PdfOutlineItem, WalksTheTree) {
    PdfFixture fixture = OutlineFixture();
    OpenedFixture opened(fixture);
    PdfOutlineItem* root = opened.document().GetOutlineRoot();
    ASSERT_NE(root, nullptr);
    PdfOutlineItem a = root->GetFirstOrLast(true);
    EXPECT_EQ(a.GetTitle(), "A");
    EXPECT_TRUE(a.HasChildren());
    EXPECT_FALSE(a.IsLast());
    PdfOutlineItem b = a.GetNext();
    EXPECT_EQ(b.GetTitle(), "B");
    EXPECT_TRUE(b.IsLast());
    // Comparing object pointers shows that both routes, /Next from A and the root's last entry,
    // reach the same object and not just equal titles.
    EXPECT_EQ(root->GetFirstOrLast(false).GetObject(), b.GetObject());
    EXPECT_FALSE(b.GetNext().IsValid());
    PdfOutlineItem a1 = a.GetFirstOrLast(true);
    EXPECT_FALSE(a1.HasChildren());
    EXPECT_FALSE(a1.GetFirstOrLast(true).IsValid());
    // Starting at -1 makes sure the 0 checked below was written by the call; page indexes count
    // from zero, and A's destination names the first page.
    std::int32_t page = -1;
    v5r::Rect rect;
    EXPECT_TRUE(a.GetLink().GetDestPageIndex(page, rect));
    EXPECT_EQ(page, 0);
}

// A new outline on a document without one: a root, two items and destinations, agreed on by
// qpdf.
TEST(PdfOutlineItem, NewOutlineWithDestinations) {
    PdfFixture fixture = varolis::testing::ThreePageFixture();
    OpenedFixture opened(fixture);
    PdfDocument& document = opened.document();
    EXPECT_FALSE(document.HasOutline());
    EXPECT_EQ(document.GetOutlineRoot(), nullptr);
    PdfOutlineItem root;
    document.CreateOutlineRoot(root);
    // The first item must hang from the root before the others can be placed, since InsertAfter()
    // and InsertBefore() take their position from a sibling already in the tree.
    PdfOutlineItem first = NewItem(document, "First");
    first.MakeChildOf(root);
    first.SetDestPage(*opened.Object(4), v5r::Rect(0, 0, 612, 792));
    PdfOutlineItem second = NewItem(document, "Second");
    second.InsertAfter(first);
    second.SetDestPoint(*opened.Object(5), 10, 20);
    PdfOutlineItem zeroth = NewItem(document, "Zeroth");
    zeroth.InsertBefore(first);
    const auto saved = opened.scratch() / "saved.pdf";
    document.SaveAs(saved.string(), false);
    EXPECT_TRUE(QpdfChecks(saved));
    EXPECT_EQ(QpdfOutlines(saved), "Zeroth First Second");
    const std::string json = varolis::testing::RunTool(
        "qpdf --json --json-key=outlines " + varolis::testing::ShellQuote(saved.string()));
    // qpdf counts pages from one: object 4 is page 2, the target of First, and object 5 is page 3,
    // the target of Second. Zeroth has no destination.
    EXPECT_NE(json.find("\"destpageposfrom1\": 2"), std::string::npos);
    EXPECT_NE(json.find("\"destpageposfrom1\": 3"), std::string::npos);
    EXPECT_NE(json.find("793"), std::string::npos);
    ASSERT_NE(document.GetOutlineRoot(), nullptr);
    EXPECT_EQ(CountOf(document.GetOutlineRoot()->GetObject()), 3);
}

TEST(PdfOutlineItem, RefusesEditsThatCannotLink) {
    PdfFixture fixture = OutlineFixture();
    OpenedFixture opened(fixture);
    PdfDocument& document = opened.document();
    PdfOutlineItem root = Item(document, 10);
    // The root has no parent, so it can take no sibling and cannot be unlinked. The exception text
    // is the name of the refusing method, which also proves that NewItem() in the same lambda was
    // not what threw.
    EXPECT_EQ(ThrownText([&] { NewItem(document, "N").InsertAfter(root); }),
              "PdfOutlineItem::InsertAfter()");
    EXPECT_EQ(ThrownText([&] { root.Remove(); }), "PdfOutlineItem::Remove()");
    // A default-constructed item has no object behind it until the document gives it one, so there
    // is nowhere to store a title.
    PdfOutlineItem none;
    EXPECT_EQ(ThrownText([&] { none.SetTitle("x"); }), "PdfOutlineItem::SetTitle()");
}

}  // namespace
