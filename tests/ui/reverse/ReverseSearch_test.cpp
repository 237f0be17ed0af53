// The reverse search pane on the sample's residence pages, driven as a user drives it: the
// rows listed for name, address and phone queries are those the database answers; each
// column header sorts by its keys, stable and keeping the selection; Escape stops a fill.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "indexes/ListingAbbreviations.h"
#include "support/core/MachineInfo.h"
#include "tests/ui/reverse/ReverseFixture.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "ui/controls/skin/KvLabel.h"
#include "ui/dialogs/KvSkinDlg.h"

namespace varolis::testing {
namespace {

// The first record of the sample's residence table whose fields pass the test.
template <typename Test>
ReverseListCtrl::Fields SampleRecord(Test test) {
    // Binary mode leaves the bytes as they are and getline strips just the line feed, so a CR
    // stays at the line's end for SplitRecord to drop. An unopened file or a table without a match
    // gives an empty record, which callers must check before indexing it.
    std::ifstream flat(
        std::filesystem::path(VAROLIS_SAMPLE_DIR) / "books" / "KVF26" / "power" / "residence.txt",
        std::ios::binary);
    for (std::string line; std::getline(flat, line);) {
        ReverseListCtrl::Fields fields = ReverseListCtrl::SplitRecord(line, 12);
        if (test(fields)) return fields;
    }
    return {};
}

struct Query {
    const char* what;
    // The boxes typed into, and the criteria they give.
    std::vector<std::pair<int, int>> boxes;  // box id, field number
};

class ReverseSearch : public ReverseFixture {};

TEST_F(ReverseSearch, NameAddressAndPhoneQueriesListTheRowsTheDatabaseAnswers) {
    // The record needs a first name of one word and a street name of several words.
    const ReverseListCtrl::Fields record = SampleRecord([](const ReverseListCtrl::Fields& f) {
        return f[1].find(' ') == std::string::npos && !f[1].empty() &&
               f[7].find(' ') != std::string::npos;
    });
    ASSERT_FALSE(record.empty());
    const Query queries[] = {
        {"last name", {{Pane::kLastName, 0}}},
        {"last and first name", {{Pane::kLastName, 0}, {Pane::kFirstName, 1}}},
        {"street name", {{Pane::kStreetName, 7}}},
        {"house number and street", {{Pane::kHouseNumber, 5}, {Pane::kStreetName, 7}}},
        {"area code and exchange", {{Pane::kAreaCode, 2}, {Pane::kExchange, 3}}},
        {"whole phone number", {{Pane::kAreaCode, 2}, {Pane::kExchange, 3}, {Pane::kLine, 4}}},
        {"name, street and phone",
         {{Pane::kLastName, 0}, {Pane::kStreetName, 7}, {Pane::kExchange, 3}}},
    };
    for (const Query& query : queries) {
        SCOPED_TRACE(query.what);
        // Texts left from the query before would narrow this one.
        ClickId(Pane::kClear);
        Criteria criteria;
        for (const auto& [box, field] : query.boxes) {
            // The box gets the value in lower case while the criteria keep the record's own
            // spelling, so the rows agree only if the pane's search does not depend on the case
            // typed.
            std::string typed = record[static_cast<std::size_t>(field)];
            std::transform(typed.begin(), typed.end(), typed.begin(), ::tolower);
            Type(box, typed);
            criteria.push_back({field, record[static_cast<std::size_t>(field)]});
        }
        // The pane keeps the boxes' order; the database's answer does not depend on it.
        std::sort(criteria.begin(), criteria.end(),
                  [](const auto& a, const auto& b) { return a.field < b.field; });
        const std::vector<ReverseListCtrl::Fields> expected = Expected(criteria);
        ASSERT_FALSE(expected.empty()) << "the record itself matches";
        // From 1000 rows on, a dialog comes up during the search. Its answer has to be registered
        // before Search, because the dialog is modal and nothing after the call runs until it
        // closes.
        if (expected.size() >= 1000) ModalAnswers::Instance().ExpectAnswered(KvSkinDlg::IDOK);
        Search();
        // This compares the order of the rows as well as their content.
        EXPECT_EQ(Rows(data()), expected);
        // A fatal check, since the first row is read below. The count is a plain number when the
        // list is complete, unlike the "shown of found" form after a stop.
        ASSERT_EQ(results().GetItemCount(), static_cast<long>(expected.size()));
        EXPECT_EQ(view().GetListings().GetResultCountText(),
                  wxString::Format(wxS("%zu"), expected.size()));
        const std::vector<std::string> first = Shown(0);
        // Columns do not match field numbers: the name in column 0 joins fields 0 and 1, the phone
        // in column 5 joins fields 2 to 4, and the city in column 2 is field 9.
        EXPECT_EQ(first[0], expected[0][0] + ", " + expected[0][1]);
        EXPECT_EQ(first[5], "(" + expected[0][2] + ") " + expected[0][3] + "-" + expected[0][4]);
        EXPECT_EQ(first[2], expected[0][9]);
    }
}

// Return in a box of the pane runs the search, as the Search button does.
TEST_F(ReverseSearch, ReturnInANameStreetOrPhoneBoxSearches) {
    const ReverseListCtrl::Fields record = SampleRecord([](const ReverseListCtrl::Fields& f) {
        return !f[0].empty() && f[7].find(' ') != std::string::npos && f[4].size() == 4;
    });
    ASSERT_FALSE(record.empty());
    const struct {
        int box;
        int field;
    } boxes[] = {{Pane::kLastName, 0}, {Pane::kStreetName, 7}, {Pane::kLine, 4}};
    for (const auto& [box, field] : boxes) {
        SCOPED_TRACE(box);
        ClickId(Pane::kClear);
        const std::string& value = record[static_cast<std::size_t>(field)];
        const std::vector<ReverseListCtrl::Fields> expected = Expected({{field, value}});
        ASSERT_FALSE(expected.empty()) << "the record itself matches";
        Type(box, value);
        // If the list already held the expected rows, the wait below would succeed at once without
        // any search having run.
        ASSERT_NE(Rows(data()), expected) << "the list shows other rows before";
        if (expected.size() >= 1000) ModalAnswers::Instance().ExpectAnswered(KvSkinDlg::IDOK);
        mouse.Char(WXK_RETURN);
        // The key press is simulated and handled later by the event loop. IsFilling is also false
        // before the search starts, so the wait asks for the rows as well.
        EXPECT_TRUE(PumpUntil([&] { return !pane->IsFilling() && Rows(data()) == expected; },
                              "the rows the search finds"));
    }
}

// A street typed as the pages print it ("Anchor Rd") finds its listings: the database holds
// the streets in the form the pane's street normaliser brings the typed street to.
TEST_F(ReverseSearch, AStreetTypedAsThePagesPrintItFindsItsListings) {
    std::ifstream printed(SourceDir() / "tools" / "sample" / "streets.txt");
    ASSERT_TRUE(printed.is_open());
    const Kv::ListingAbbreviations abbreviations;
    std::size_t searched = 0;
    // The limit is tested before the next line is read, so the loop ends after three searches or
    // at the end of the file.
    for (std::string street; searched < 3 && std::getline(printed, street);) {
        std::string normalised = street;
        std::transform(normalised.begin(), normalised.end(), normalised.begin(), ::toupper);
        // NormaliseStreet rewrites the upper-case copy in place, and a street for which it returns
        // false is passed over. The printed spelling is kept for typing, so the pane has to do its
        // own normalising.
        if (street.starts_with('#') || !abbreviations.NormaliseStreet(normalised)) continue;
        // The small sample's listings lie on some of the streets only.
        const std::vector<ReverseListCtrl::Fields> expected = Expected({{7, normalised}});
        if (expected.empty()) continue;
        SCOPED_TRACE(street);
        ClickId(Pane::kClear);
        Type(Pane::kStreetName, street);
        Search();
        EXPECT_EQ(Rows(data()), expected);
        ++searched;
    }
    // Without this count the test would pass when the loop had skipped every street.
    EXPECT_EQ(searched, 3u) << "three printed streets whose suffix is written out have listings";
}

// The phone boxes are wide enough for the digits they take: "555", not "55".
TEST_F(ReverseSearch, ThePhoneBoxesShowAllTheirDigits) {
    const struct {
        int id;
        const char* digits;
    } boxes[] = {{Pane::kAreaCode, "555"}, {Pane::kExchange, "200"}, {Pane::kLine, "1050"}};
    for (const auto& [id, digits] : boxes) {
        SCOPED_TRACE(digits);
        Type(id, digits);
        // The cast to a reference throws if the control is not a text box, which fails the test.
        auto& box = dynamic_cast<wxTextCtrl&>(*pane->FindWindow(id));
        EXPECT_EQ(box.GetValue(), wxString::FromAscii(digits));
        // GetSizeFromTextSize turns the text's extent into the size of a whole control, borders
        // included, so it can be compared with the box's own width.
        const wxSize needed =
            box.GetSizeFromTextSize(box.GetTextExtent(wxString::FromAscii(digits)));
        EXPECT_GE(box.GetSize().GetWidth(), needed.GetWidth());
    }
    SaveForInspection(GrabWindow(*frame), "reverse-search-phone");
}

TEST_F(ReverseSearch, BusinessRowsShowTheBusinessNameAloneAndHideTheFirstNameBox) {
    ClickId(Pane::kBusiness);
    EXPECT_FALSE(pane->FindWindow(Pane::kFirstName)->IsShown());
    // In business mode the visible caption is the first name's label with a new text, yet the name
    // is still typed into the last name's box.
    EXPECT_EQ(pane->FindWindow(Pane::kFirstNameLabel)->GetLabel(), wxS("Business Name:"));
    const std::vector<ReverseListCtrl::Fields> expected = Expected({{0, "A"}}, true);
    ASSERT_FALSE(expected.empty());
    Type(Pane::kLastName, "a");
    Search();
    ASSERT_EQ(Rows(data()), expected);
    // The name stands without the ", " that a residence row has after the last name, even when the
    // first name is empty.
    EXPECT_EQ(Shown(0)[0], expected[0][0]);
    EXPECT_TRUE(view().GetListings().GetFlags().businessRows);
}

TEST_F(ReverseSearch, EmptyBoxesListNothingAndBlankTheCount) {
    Search();
    EXPECT_EQ(results().GetItemCount(), 0);
    // A search without criteria leaves a single blank here, while one that finds nothing shows "0
    // of 0".
    EXPECT_EQ(view().GetListings().GetResultCountText(), wxS(" "));
}

TEST_F(ReverseSearch, ANameNoListingHasToldNoMatch) {
    std::string told;
    // The handler runs while Search is waiting on the modal dialog: it copies the label's text
    // first, then clicks the button that lets the search go on. The captured string must therefore
    // outlive the call to Search.
    ModalAnswers::Instance().ExpectShown([&told](wxDialog& dialog) {
        told = dynamic_cast<MFC_Controls::KvLabel&>(*dialog.FindWindow(1096)).GetText();
        ModalAnswers::Click(dialog, 1);
    });
    Type(Pane::kLastName, "zzqx");
    Search();
    EXPECT_EQ(told, "No Match Found");
    EXPECT_EQ(view().GetListings().GetResultCountText(), wxS("0 of 0"));
    // Nothing pending means the expected dialog really came up.
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
}

TEST_F(ReverseSearch, EscapeStopsTheFillAndKeepsTheRowsAdded) {
    const std::vector<ReverseListCtrl::Fields> expected = Expected({{10, "WA"}});
    // With no more than one block of rows the fill could finish in its first step, leaving nothing
    // for Escape to stop.
    ASSERT_GT(expected.size(), Pane::kBlock) << "more rows than one step adds";
    ModalAnswers::Instance().ExpectAnswered(KvSkinDlg::IDOK);
    Type(Pane::kState, "wa");
    // The click handled at once, then one step of the fill, then Escape.
    wxCommandEvent click(wxEVT_BUTTON, Pane::kSearch);
    // ProcessWindowEvent runs the button's handler before it returns, so the state right after the
    // click can be checked with no row added yet. A simulated click would go through the event
    // loop and could let the fill run on.
    pane->FindWindow(Pane::kSearch)->ProcessWindowEvent(click);
    ASSERT_TRUE(pane->IsFilling());
    EXPECT_FALSE(view().GetListings().GetFlags().searchIdle);
    EXPECT_FALSE(pane->FindWindow(Pane::kSearch)->IsEnabled());
    // Runs the pane's queued events, and with them a step of the fill. The cast is needed because
    // wxWindow narrows this wxEvtHandler method to protected.
    static_cast<wxEvtHandler*>(pane)->ProcessPendingEvents();
    ASSERT_GT(results().GetRowCount(), 0);
    // The key state is static and so outlasts this test. It stays down until the fill has ended
    // and is then released, or later fills would stop too.
    v5r::MachineInfo_for_Windows::SetEscapeDown(true);
    WaitForFill();
    v5r::MachineInfo_for_Windows::SetEscapeDown(false);
    const long added = results().GetRowCount();
    EXPECT_LT(added, static_cast<long>(expected.size()));
    EXPECT_EQ(results().GetItemCount(), added);
    // The search itself gives way in steps too: on a slow machine Escape may stop it before it
    // found every listing, and the count then tells of those it found.
    long shown = -1;
    unsigned long found = 0;
    // The result 2 means both numbers were read; anything else is a count text in another form.
    // What must hold is added <= found <= expected.
    ASSERT_EQ(std::sscanf(view().GetListings().GetResultCountText().utf8_string().c_str(),
                          "%ld of %lu", &shown, &found),
              2)
        << view().GetListings().GetResultCountText().utf8_string();
    EXPECT_EQ(shown, added);
    EXPECT_GE(found, static_cast<unsigned long>(added));
    EXPECT_LE(found, expected.size());
    EXPECT_TRUE(view().GetListings().GetFlags().searchIdle);
    EXPECT_TRUE(pane->FindWindow(Pane::kSearch)->IsEnabled());
}

class ReverseSearchIn : public ReverseFixture, public ::testing::WithParamInterface<const char*> {
protected:
    // The fixture asks for the country through this override, so the suite's parameter decides
    // which form of the pane is opened.
    std::string Country() const override { return GetParam(); }
};

// The rows ordered by one stable pass per key in the order given (the last key decides first).
std::vector<ReverseListCtrl::Fields> SortedBy(std::vector<ReverseListCtrl::Fields> rows,
                                              const std::vector<int>& keys) {
    for (int key : keys) {
        const auto k = static_cast<std::size_t>(key);
        // House number and unit are compared by value: padded to 15 digits, "9" becomes
        // "000000000000009" and sorts before "000000000000010", while as plain text "10" would
        // come first. A text of 15 characters or more is left as it is.
        const bool number = key == 5 || key == 8;
        const auto padded = [&](const std::string& text) {
            return number && text.size() < 15 ? std::string(15 - text.size(), '0') + text : text;
        };
        // Stability is what makes the passes add up: rows equal in this key keep the order the
        // earlier passes gave them.
        std::stable_sort(rows.begin(), rows.end(),
                         [&](const auto& a, const auto& b) { return padded(a[k]) < padded(b[k]); });
    }
    return rows;
}

TEST_P(ReverseSearchIn, EachColumnHeaderSortsByItsKeysAndKeepsTheSelection) {
    const bool canada = std::string(GetParam()) == "Canada";
    EXPECT_EQ(results().GetColumnCount(), 6);
    wxListItem column;
    // GetColumn fills in just what the mask asks for; without it the text would stay empty.
    column.SetMask(wxLIST_MASK_TEXT);
    results().GetColumn(3, column);
    EXPECT_EQ(column.GetText(), canada ? wxS("Province") : wxS("State"));
    results().GetColumn(4, column);
    EXPECT_EQ(column.GetText(), canada ? wxS("Postal Code") : wxS("Zip"));
    EXPECT_EQ(pane->FindWindow(Pane::kStateLabel)->GetLabel(),
              canada ? wxS("Province:") : wxS("State:"));

    const std::vector<ReverseListCtrl::Fields> found = Expected({{0, "B"}});
    // Rows 3 and 7 are selected below and must exist.
    ASSERT_GT(found.size(), 20u);
    if (found.size() >= 1000) ModalAnswers::Instance().ExpectAnswered(KvSkinDlg::IDOK);
    Type(Pane::kLastName, "b");
    Search();
    ASSERT_EQ(Rows(data()), found);
    results().SetFocus();
    const std::vector<long> chosen = {3, 7};
    for (long row : chosen)
        results().SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // The selection is remembered by content, since row numbers change with each sort.
    std::vector<ReverseListCtrl::Fields> selected;
    for (long row : chosen) selected.push_back(data().GetRow(row));

    // The expected order is carried from one click to the next, because a stable sort depends on
    // the order it starts from.
    std::vector<ReverseListCtrl::Fields> expected = Rows(data());
    // The first click falls on the current sort column and must change nothing; the last returns
    // to Name from another column and does sort.
    const int order[] = {0, 1, 2, 3, 4, 5, 0};
    for (int clicked : order) {
        SCOPED_TRACE("column " + std::to_string(clicked));
        // Read before the click, which moves the sort column.
        const bool current = clicked == results().GetSortColumn();
        ClickHeader(clicked);
        if (!current) expected = SortedBy(expected, ReverseListCtrl::SortKeys(clicked, false));
        ASSERT_EQ(Rows(data()), expected);
        std::vector<ReverseListCtrl::Fields> nowSelected;
        for (long row : results().GetSelectedRows()) nowSelected.push_back(data().GetRow(row));
        // The equal size rules out extra selected rows, and the search below rules out lost ones.
        EXPECT_EQ(nowSelected.size(), selected.size());
        for (const auto& fields : selected)
            EXPECT_NE(std::find(nowSelected.begin(), nowSelected.end(), fields), nowSelected.end());
    }
    // A row with a direction and a unit shows the country's address form.
    for (long row = 0; row < data().GetRowCount(); ++row) {
        const ReverseListCtrl::Fields& f = data().GetRow(row);
        if (f[6].empty() || f[8].empty() || f[5].empty()) continue;
        // The direction's trailing blank is dropped, as the list does. House 123, direction "N ",
        // street MAIN ST and unit 4 give "123 N MAIN ST 4" for the USA and "4 - 123 MAIN ST N" for
        // Canada.
        std::string direction = f[6];
        while (!direction.empty() && direction.back() == ' ') direction.pop_back();
        const std::string address = canada ? f[8] + " - " + f[5] + " " + f[7] + " " + direction
                                           : f[5] + " " + direction + " " + f[7] + " " + f[8];
        EXPECT_EQ(Shown(row)[1], address);
        return;
    }
    // Reached when no listed row has a house number, a direction and a unit together, so the
    // address check cannot be skipped unnoticed.
    ADD_FAILURE() << "the sample gives some listings a direction and a unit";
}

INSTANTIATE_TEST_SUITE_P(Countries, ReverseSearchIn, ::testing::Values("USA", "Canada"));

}  // namespace
}  // namespace varolis::testing
