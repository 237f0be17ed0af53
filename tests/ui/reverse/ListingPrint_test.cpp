// The listing printing as a user runs it: rows chosen with the mouse in the result
// list (the toolbar's print and export buttons and the selected count follow the selection),
// the "Print Layout" dialog filled in and confirmed, the job printed to a PDF file in which
// pdftotext finds each chosen listing at its label's place; an addressee text outside ISO 8859-1
// and accented names print as they are.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/testing/Peers.h"
#include "tests/testing/Process.h"
#include "tests/ui/reverse/ReverseFixture.h"
#include "tests/ui/testing/PrintToFile.h"
#include "ui/dialogs/CDlgPrintSetDlg.h"
#include "ui/listings/ListingLabels.h"

namespace varolis::testing {
namespace {

namespace fs = std::filesystem;

// Only the left and top edges are kept, since the checks compare where a word starts. y0 grows
// down the page, so a greater y0 means a lower line.
struct Word {
    std::string text;
    double x0, y0;
};

// The words pdftotext finds on each page, in points from the page's top-left corner.
std::vector<std::vector<Word>> PrintedWords(const fs::path& pdf, const fs::path& folder) {
    // Each call writes the same words.html over the last one, so the words must be read before the
    // next call.
    const fs::path out = folder / "words.html";
    EXPECT_EQ(RunProgram({"pdftotext", "-bbox", pdf.string(), out.string()}), 0);
    std::ifstream in(out);
    std::stringstream html;
    html << in.rdbuf();
    const std::string text = html.str();
    // One pattern matches either a page's start or a word, so the matches come in document order
    // and each word belongs to the page opened last. The raw string needs its own delimiter
    // because the pattern itself holds a bracket followed by a quote, which would end a plain one.
    static const std::regex item(
        R"re(<page |<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="[0-9.]+">([^<]*)</word>)re");
    std::vector<std::vector<Word>> pages;
    for (std::sregex_iterator it(text.begin(), text.end(), item), end; it != end; ++it) {
        // The first group takes part in the word alternative only, so an unmatched group means a
        // page starts. A page without words still gets its entry, which lets callers take the
        // number of entries as the number of sheets.
        if (!(*it)[1].matched) {
            pages.emplace_back();
            continue;
        }
        // A word ahead of the first page is dropped, as back() on an empty vector is undefined.
        if (!pages.empty()) pages.back().push_back({(*it)[3].str(), std::stod((*it)[1].str()), std::stod((*it)[2].str())});
    }
    return pages;
}

// Splits at white space, so that a listing's text can be compared word by word with what was
// printed. Blank text gives an empty vector; callers taking front() or back() need at least one
// word.
std::vector<std::string> WordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

constexpr int kDpi = 300;
// Label places are in twips and pdftotext answers in points: 1440 twips / 20 = 72 points, one
// inch.
constexpr double kTwipsAPoint = 20;

class ListingPrintRun : public ReverseFixture {
protected:
    void SetUp() override {
        // The override replaces the fixture's set-up, so it is called here; without it there is no
        // frame and pane stays null.
        ReverseFixture::SetUp();
        VAROLIS_REQUIRE_PROGRAMS("pdftotext");
    }

    wxWindow& ToolbarButton(int id) { return *view().FindWindow(id); }
    wxString SelectedCount() { return view().GetToolbar().GetCountLabel(1)->GetLabel(); }
    void ClickInDialog(wxDialog& dialog, int id) {
        wxWindow& control = *dialog.FindWindow(id);
        const wxRect rect = control.GetScreenRect();
        // Aims near the left edge instead of the middle: a control at left 100, top 40 and height
        // 20 is clicked at (106, 50).
        ClickAt(wxPoint(rect.GetLeft() + 6, rect.GetTop() + rect.GetHeight() / 2));
    }
    static wxString Text(wxDialog& dialog, int id) { return dialog.FindWindow(id)->GetLabel(); }

    // The listing's expected words on the page, at its label's place: the name's first word
    // where the label's first line starts, the city's first word on a later line at the same x.
    void ExpectAtItsLabel(const std::vector<Word>& page, const ListingLabels::Place& place, const std::string& name,
                          const std::string& city) {
        const double x = place.x / kTwipsAPoint;
        const double top = place.top / kTwipsAPoint;
        // The lower limit keeps a word of the label below from passing for one of this label.
        const double bottom = top + ListingLabels::kLabelHeight / kTwipsAPoint;
        const auto find = [&](const std::string& text, double above) -> const Word* {
            for (const Word& word : page) {
                // The word must start within 2 points of the label's left edge, so the same word
                // further along a line or in another column does not count.
                if (word.text == text && std::abs(word.x0 - x) < 2 && word.y0 > above && word.y0 < bottom) return &word;
            }
            return nullptr;
        };
        // The ASSERT below ends this helper when the name is not found, before first is
        // dereferenced.
        const Word* first = find(WordsOf(name).front(), top);
        ASSERT_NE(first, nullptr) << name << " at x " << x << ", below " << top;
        EXPECT_LT(first->y0, top + 2 * 12) << "the name is the label's first line";
        // The search starts one point below the name, so a city whose first word equals the name's
        // first word is not satisfied by the name itself.
        EXPECT_NE(find(WordsOf(city).front(), first->y0 + 1), nullptr) << city << " below " << name;
    }

    ScratchDir scratch;
};

TEST_F(ListingPrintRun, ChosenRowsEnablePrintAndExportAndPrintAtTheirLabels) {
    Type(Pane::kLastName, "b");
    Search();
    const long count = results().GetItemCount();
    // One row is taken out of the selection below: 32 rows leave 31 listings, one more than a
    // sheet of 30 holds.
    ASSERT_GE(count, 32) << "the sample lists enough B names for two sheets";
    view().OnIdleStep();
    EXPECT_FALSE(ToolbarButton(KvView::kPrint).IsEnabled()) << "nothing chosen yet";
    EXPECT_FALSE(ToolbarButton(KvView::kListingExport).IsEnabled());
    EXPECT_EQ(SelectedCount(), wxS("0"));

    // The shift click selects the whole range and the control click takes row 1 out again. The gap
    // makes a listing's place in the print differ from its row: listing 1 is row 2.
    ClickRow(0);
    ClickRow(count - 1, WXK_SHIFT);
    ClickRow(1, WXK_CONTROL);
    const std::vector<long> chosen = results().GetSelectedRows();
    ASSERT_EQ(static_cast<long>(chosen.size()), count - 1) << "all but the second row";
    EXPECT_EQ(SelectedCount(), wxString::FromUTF8(std::to_string(count - 1)));
    EXPECT_TRUE(ToolbarButton(KvView::kPrint).IsEnabled());
    EXPECT_TRUE(ToolbarButton(KvView::kListingExport).IsEnabled());

    const fs::path printed = scratch.path() / "labels.pdf";
    bool dialogRan = false;
    // Queued ahead of the click on the print button, because these steps run while that click has
    // the dialog open.
    ModalAnswers::Instance().ExpectShown([&](wxDialog& dialog) {
        dialogRan = true;
        auto& print = dynamic_cast<CDlgPrintSetDlg&>(dialog);
        EXPECT_EQ(Text(dialog, CDlgPrintSetDlg::kTotalListings), wxString::FromUTF8(std::to_string(count - 1)));
        // Rounds up to whole sheets of 30 labels: 44 listings give 73 / 30 = 2 pages, while 20 to
        // a sheet, as checked further down, give 63 / 20 = 3.
        const long pages = (count - 1 + 29) / 30;
        EXPECT_EQ(Text(dialog, CDlgPrintSetDlg::kTotalPages), wxString::FromUTF8(std::to_string(pages)));
        auto& formats = dynamic_cast<wxChoice&>(*dialog.FindWindow(CDlgPrintSetDlg::kLabelFormat));
        EXPECT_EQ(formats.GetCount(), 22u);
        EXPECT_EQ(formats.GetStringSelection(), wxS("Avery(R)  5160 Address Labels"));
        EXPECT_TRUE(dynamic_cast<wxCheckBox&>(*dialog.FindWindow(CDlgPrintSetDlg::kLastNameFirst)).GetValue());
        EXPECT_FALSE(dialog.FindWindow(CDlgPrintSetDlg::kAddressee)->IsEnabled());
        // Two labels a row: more sheets.
        formats.SetSelection(1);
        // SetSelection sends no event of its own, so the change is sent by hand for the dialog to
        // count its pages anew.
        wxCommandEvent changed(wxEVT_CHOICE, CDlgPrintSetDlg::kLabelFormat);
        changed.SetEventObject(&formats);
        formats.ProcessWindowEvent(changed);
        EXPECT_EQ(Text(dialog, CDlgPrintSetDlg::kTotalPages), wxString::FromUTF8(std::to_string((count - 1 + 19) / 20)));
        // Back to the first format, as the places checked after printing are those of that layout.
        formats.SetSelection(0);
        formats.ProcessWindowEvent(changed);
        // The names as listed, the addressee text after them.
        ClickInDialog(dialog, CDlgPrintSetDlg::kAppendToName);
        EXPECT_TRUE(dialog.FindWindow(CDlgPrintSetDlg::kAddressee)->IsEnabled());
        EXPECT_EQ(dynamic_cast<wxComboBox&>(*dialog.FindWindow(CDlgPrintSetDlg::kAddressee)).GetValue(),
                  wxS("Or Current Occupant"));
        // Must be set before Print is clicked: the job then goes to the PDF file.
        print.SetPrintJob([&](wxPrintout& job) { return PrintToFile(job, printed, kDpi); });
        ClickInDialog(dialog, CDlgPrintSetDlg::kPrint);
    });
    Click(ToolbarButton(KvView::kPrint));
    EXPECT_TRUE(dialogRan);
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
    ASSERT_TRUE(fs::exists(printed));

    const std::vector<std::vector<Word>> pages = PrintedWords(printed, scratch.path());
    // The expected places come from the program's own layout class, so the test shows that the
    // print agrees with it, not that the layout fits a real label sheet.
    const ListingLabels layout(3, false, 100);
    // Equal page counts are asserted first because place.page indexes pages below.
    ASSERT_EQ(static_cast<std::int32_t>(pages.size()), layout.PageCount(static_cast<std::int32_t>(chosen.size())));
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        const ReverseListCtrl::Fields& row = results().GetRow(chosen[i]);
        SCOPED_TRACE("listing " + std::to_string(i) + ": " + row[0]);
        const ListingLabels::Place place = layout.PlaceOf(static_cast<std::int32_t>(i));
        ExpectAtItsLabel(pages[static_cast<std::size_t>(place.page)], place, row[0], row[2]);
    }
    std::size_t occupants = 0;
    for (const auto& page : pages) {
        // Each comparison adds 0 or 1; the total over the sheets must equal the number of
        // listings.
        for (const Word& word : page) occupants += word.text == "Occupant";
    }
    EXPECT_EQ(occupants, chosen.size()) << "every label names the occupant";
}

TEST_F(ListingPrintRun, TheReportPutsFirstNamesFirstAndAddsThePhone) {
    Type(Pane::kLastName, "b");
    Search();
    ClickRow(2);
    ClickRow(4, WXK_CONTROL);
    const std::vector<long> chosen = results().GetSelectedRows();
    ASSERT_EQ(chosen, (std::vector<long>{2, 4}));
    const fs::path printed = scratch.path() / "report.pdf";
    ModalAnswers::Instance().ExpectShown([&](wxDialog& dialog) {
        // Ticked first so that choosing the report has something to clear: the box must end up
        // both disabled and unticked.
        ClickInDialog(dialog, CDlgPrintSetDlg::kAppendToName);
        ClickInDialog(dialog, CDlgPrintSetDlg::kReport);
        EXPECT_FALSE(dialog.FindWindow(CDlgPrintSetDlg::kLabelFormat)->IsEnabled());
        EXPECT_FALSE(dialog.FindWindow(CDlgPrintSetDlg::kAppendToName)->IsEnabled());
        EXPECT_FALSE(dynamic_cast<wxCheckBox&>(*dialog.FindWindow(CDlgPrintSetDlg::kAppendToName)).GetValue());
        EXPECT_EQ(Text(dialog, CDlgPrintSetDlg::kTotalPages), wxS("1"));
        // The box starts ticked, so this click clears it and the names print first name first.
        ClickInDialog(dialog, CDlgPrintSetDlg::kLastNameFirst);
        dynamic_cast<CDlgPrintSetDlg&>(dialog).SetPrintJob(
            [&](wxPrintout& job) { return PrintToFile(job, printed, kDpi); });
        ClickInDialog(dialog, CDlgPrintSetDlg::kPrint);
    });
    Click(ToolbarButton(KvView::kPrint));
    ASSERT_EQ(ModalAnswers::Instance().Pending(), 0u);
    const std::vector<std::vector<Word>> pages = PrintedWords(printed, scratch.path());
    ASSERT_EQ(pages.size(), 1u);
    const ListingLabels layout(2, true, 100);
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        const ReverseListCtrl::Fields& row = results().GetRow(chosen[i]);
        SCOPED_TRACE(row[0]);
        const std::string turned = ListingLabels::LabelName(row[0], false, "");
        // A name that turning leaves unchanged would let the test pass without showing that the
        // order was changed.
        ASSERT_NE(turned, row[0]) << "a residential name has a comma";
        ExpectAtItsLabel(pages[0], layout.PlaceOf(static_cast<std::int32_t>(i)), turned, row[2]);
        // Printed words are split at blanks, so only the phone's last part is looked for, anywhere
        // on the page: "555 123-4567" would be sought as "123-4567".
        const std::string phone = WordsOf(row[5]).back();
        EXPECT_NE(std::find_if(pages[0].begin(), pages[0].end(), [&](const Word& w) { return w.text == phone; }),
                  pages[0].end())
            << "the phone " << row[5];
    }
}

TEST_F(ListingPrintRun, NothingChosenIsToldAndCancelPrintsNothing) {
    Type(Pane::kLastName, "b");
    Search();
    std::string told;
    ModalAnswers::Instance().ExpectAnswered(wxID_OK, [&told](wxDialog& message) {
        told = dynamic_cast<wxMessageDialog&>(message).GetMessage().utf8_string();
    });
    // Called directly, since the toolbar's button is disabled while nothing is chosen.
    view().OnPrint();
    EXPECT_EQ(told, "You must choose at least one listing first.");

    ClickRow(0);
    bool printed = false;
    ModalAnswers::Instance().ExpectShown([&](wxDialog& dialog) {
        // The assignment both records that a job was started and gives the true that the job
        // answers.
        dynamic_cast<CDlgPrintSetDlg&>(dialog).SetPrintJob([&](wxPrintout&) { return printed = true; });
        ClickInDialog(dialog, CDlgPrintSetDlg::kCancel);
    });
    Click(ToolbarButton(KvView::kPrint));
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
    EXPECT_FALSE(printed);
    EXPECT_EQ(results().GetSelectedRows(), std::vector<long>{0}) << "the choice stays";
}

// The addressee text prints as typed, also a character outside ISO 8859-1, after an accented
// name from the book's listings.
TEST_F(ListingPrintRun, TheAddresseePrintsAsTypedAfterAnAccentedName) {
    Type(Pane::kLastName, "b");
    Search();
    // The record is in ISO 8859-1 bytes. The literals are split after \xCD because the A that
    // follows is a hex digit and would be read into the escape.
    results().AddRecordRow("GARC\xCD" "A|JOS\xC9|555|123|4567|7||OCEAN AVE||HARBOUR CITY|WA|98100|\r",
                           results().GetRowCount());
    ClickRow(results().GetRowCount() - 1);
    ASSERT_EQ(results().GetSelectedRows().size(), 1u);
    const fs::path printed = scratch.path() / "euro.pdf";
    ModalAnswers::Instance().ExpectShown([&](wxDialog& dialog) {
        ClickInDialog(dialog, CDlgPrintSetDlg::kAppendToName);
        auto& addressee = dynamic_cast<wxComboBox&>(*dialog.FindWindow(CDlgPrintSetDlg::kAddressee));
        // The toolkit's key simulation types no character outside ASCII: the text is put in
        // the box as typing it would leave it.
        addressee.SetValue(wxString::FromUTF8("Or Tenant \xE2\x82\xAC" "5"));
        dynamic_cast<CDlgPrintSetDlg&>(dialog).SetPrintJob(
            [&](wxPrintout& job) { return PrintToFile(job, printed, kDpi); });
        ClickInDialog(dialog, CDlgPrintSetDlg::kPrint);
    });
    Click(ToolbarButton(KvView::kPrint));
    ASSERT_EQ(ModalAnswers::Instance().Pending(), 0u);
    // The words of all pages are pooled, as only their presence matters here, not their place.
    std::vector<std::string> words;
    for (const auto& page : PrintedWords(printed, scratch.path())) {
        for (const Word& word : page) words.push_back(word.text);
    }
    // The same letters are expected as UTF-8: the byte CD of the record comes back as C3 8D. The
    // comma stays on the surname because the dialog's last-name-first default is kept.
    for (const char* expected : {"GARC\xC3\x8D" "A,", "JOS\xC3\x89", "Tenant", "\xE2\x82\xAC" "5"}) {
        EXPECT_NE(std::find(words.begin(), words.end(), expected), words.end())
            << expected << " among the printed words";
    }
}

}  // namespace
}  // namespace varolis::testing
