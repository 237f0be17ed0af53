// The result list's rows: a record's fields, the display texts by country, the multi-key sort
// with its padded numbers, stability and kept selection, and the header click refused while a
// search fills the list.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <memory>

#include "tests/ui/page/PageFixture.h"
#include "ui/controls/lists/ReverseListCtrl.h"

namespace {

using MFC_Controls::ListingFlags;
using MFC_Controls::ReverseListCtrl;
using Fields = ReverseListCtrl::Fields;

// Twelve fields as a record: each followed by '|', a CR at the end.
std::string Record(const Fields& fields) {
    std::string text;
    for (const std::string& field : fields) text += field + "|";
    return text + "\r";
}

// The fields run last name 0, first name 1, phone 2 to 4, house 5, direction 6, street 7, unit 8,
// city 9, state 10, zip 11. Phone, city and state are fixed here, so sorting on them meets equal
// keys and leaves the order alone.
Fields Listing(std::string last, std::string first, std::string house, std::string direction,
               std::string street, std::string unit, std::string zip = "30301") {
    return {std::move(last), std::move(first), "404", "555", "1234", std::move(house),
            std::move(direction), std::move(street), std::move(unit), "ATLANTA", "GA",
            std::move(zip)};
}

// When the separators run out, the last text is repeated in the field still to fill: "A|B" split
// into three gives "A", "B", "B".
TEST(ReverseListRows, SplittingARecordKeepsEmptyFieldsAndDropsTheCarriageReturn) {
    EXPECT_EQ(ReverseListCtrl::SplitRecord("A|B||D|\r", 4), (Fields{"A", "B", "", "D"}));
    EXPECT_EQ(ReverseListCtrl::SplitRecord("A|B\r", 3), (Fields{"A", "B", "B"}));
    EXPECT_EQ(ReverseListCtrl::SplitRecord("A|B", 3), (Fields{"A", "B", "B"}));
}

TEST(ReverseListRows, DisplayTextsFollowTheCountry) {
    struct Case {
        const char* house;
        const char* direction;
        const char* unit;
        const char* usa;
        const char* canada;
    };
    // The blank that ends a direction such as "N " is dropped from the text. With a direction but
    // no house number the text begins with a blank; with neither it does not.
    const Case cases[] = {
        {"123", "N ", "4", "123 N MAIN ST 4", "4 - 123 MAIN ST N"},
        {"123", "N ", "", "123 N MAIN ST", "123 MAIN ST N"},
        {"", "SW", "", " SW MAIN ST", " MAIN ST SW"},
        {"123", "", "4", "123 MAIN ST 4", "4 - 123 MAIN ST"},
        {"", "", "4", "MAIN ST 4", "4 - MAIN ST"},
        {"123", "", "", "123 MAIN ST", "123 MAIN ST"},
        {"", "", "", "MAIN ST", "MAIN ST"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.usa);
        Fields usa = Listing("SMITH", "JOHN", c.house, c.direction, "MAIN ST", c.unit);
        // FormatRow can change the record it is given, as the postal codes below show, so the two
        // countries get a copy each.
        Fields canada = usa;
        EXPECT_EQ(ReverseListCtrl::FormatRow(usa, "usa", false)[1], c.usa);
        EXPECT_EQ(ReverseListCtrl::FormatRow(canada, "canada", false)[1], c.canada);
    }
    Fields smith = Listing("SMITH", "JOHN", "123", "N ", "MAIN ST", "");
    EXPECT_EQ(ReverseListCtrl::FormatRow(smith, "usa", false),
              (Fields{"SMITH, JOHN", "123 N MAIN ST", "ATLANTA", "GA", "30301", "(404) 555-1234"}));
    Fields noFirst = Listing("SMITH", "", "1", "", "MAIN ST", "");
    EXPECT_EQ(ReverseListCtrl::FormatRow(noFirst, "usa", false)[0], "SMITH, ");
    EXPECT_EQ(ReverseListCtrl::FormatRow(noFirst, "usa", true)[0], "SMITH");
    // A six-character code gets a blank after its third character; five or seven characters stay
    // as they are.
    for (const auto& [zip, shown] : {std::pair{"H9H9H9", "H9H 9H9"}, {"H9H9H", "H9H9H"},
                                     {"H9H9H9H", "H9H9H9H"}}) {
        Fields fields = Listing("SMITH", "JOHN", "1", "", "MAIN ST", "", zip);
        EXPECT_EQ(ReverseListCtrl::FormatRow(fields, "canada", false)[4], shown);
        EXPECT_EQ(fields[11], shown) << "the data list keeps the changed code";
    }
}

class ReverseListSort : public ::testing::Test {
protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, wxS("list"));
        results_ = new ReverseListCtrl(frame_, 1109, flags_);
        data_ = new ReverseListCtrl(frame_, 1043, flags_);
        // Records are added through the result list, which hands their fields on to this one;
        // tests read display texts there and raw fields here.
        results_->SetDataList(data_);
        results_->SetUpResultColumns(600);
        data_->SetUpDataColumns();
        frame_->Show();
    }
    void TearDown() override {
        // Destroy only queues a top-level window for deletion, so the events are settled before
        // the fixture and its flags go away. The lists are the frame's children and are deleted
        // with it.
        frame_->Destroy();
        page_testing::PageFrame::Settle();
    }
    void Add(const std::vector<Fields>& rows) {
        for (const Fields& row : rows) results_->AddRecordRow(Record(row), results_->GetRowCount());
    }
    std::vector<std::string> Column(int column) {
        std::vector<std::string> texts;
        for (long row = 0; row < results_->GetItemCount(); ++row)
            texts.push_back(results_->GetItemText(row, column).utf8_string());
        return texts;
    }

    // Tests change these after the lists are made and expect the lists to follow.
    ListingFlags flags_;
    wxFrame* frame_ = nullptr;
    ReverseListCtrl* results_ = nullptr;
    ReverseListCtrl* data_ = nullptr;
};

TEST_F(ReverseListSort, AddressSortsByStreetThenHouseNumberByValueThenUnitThenDirection) {
    // Compared as text, house "10" would precede "9" and unit "12" would precede "3". B leads D
    // because an empty unit sorts before 3; were the direction compared before the unit, B would
    // come after C.
    Add({Listing("A", "X", "10", "", "OAK ST", ""), Listing("B", "X", "9", "N ", "OAK ST", ""),
         Listing("C", "X", "9", "", "OAK ST", "12"), Listing("D", "X", "9", "", "OAK ST", "3"),
         Listing("E", "X", "100", "", "ELM ST", "")});
    results_->SortByColumn(1);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"E, X", "B, X", "D, X", "C, X", "A, X"}));
    EXPECT_EQ(data_->GetRow(0)[0], "E") << "the data list is sorted with it";
    EXPECT_EQ(results_->GetSortColumn(), 1);
}

TEST_F(ReverseListSort, NameSortIsStableAndBusinessRowsSortByTheNameAlone) {
    Add({Listing("SMITH", "ZOE", "1", "", "A", ""), Listing("JONES", "ZOE", "2", "", "A", ""),
         Listing("SMITH", "ANN", "3", "", "A", "")});
    // Name is the sort column from the start and sorting by the current column does nothing, so
    // another column goes first. The cities are equal, which leaves the rows in place.
    results_->SortByColumn(2);
    results_->SortByColumn(0);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"JONES, ZOE", "SMITH, ANN", "SMITH, ZOE"}));
    results_->DeleteAllRows();
    data_->DeleteAllRows();
    flags_.businessRows = true;
    Add({Listing("B CO", "", "1", "", "A", ""), Listing("A CO", "Z", "2", "", "A", ""),
         Listing("A CO", "A", "3", "", "A", "")});
    // The phone numbers are equal, so this too just moves the sort column off Name.
    results_->SortByColumn(5);
    results_->SortByColumn(0);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"2 A", "3 A", "1 A"}))
        << "equal names keep their order: the first name is no key";
}

TEST_F(ReverseListSort, SelectedRowsStaySelectedAtTheirNewPlaces) {
    Add({Listing("C", "X", "1", "", "A", ""), Listing("B", "X", "2", "", "B", ""),
         Listing("A", "X", "3", "", "C", "")});
    results_->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // The streets already run A, B, C, so the rows stay put here; the name sort then takes C from
    // row 0 to row 2.
    results_->SortByColumn(1);
    results_->SortByColumn(0);
    EXPECT_EQ(results_->GetSelectedRows(), (std::vector<long>{2}));
    EXPECT_EQ(results_->GetItemText(2, 0), wxS("C, X"));
}

TEST_F(ReverseListSort, AHeaderClickWhileASearchFillsTheListChangesNothing) {
    Add({Listing("B", "X", "1", "", "A", ""), Listing("A", "X", "2", "", "B", "")});
    flags_.searchIdle = false;
    // Neither column would reorder these two rows, so the unchanged sort column is what shows that
    // the clicks were refused.
    results_->SortByColumn(2);
    results_->SortByColumn(1);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"B, X", "A, X"}));
    EXPECT_EQ(results_->GetSortColumn(), 0);
    flags_.searchIdle = true;
    results_->SortByColumn(0);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"B, X", "A, X"})) << "Name is the sort column";
    EXPECT_TRUE(results_->ResetSort());
}

}  // namespace
