// The listing export as a user runs it: rows chosen in the result list, the export dialog
// filled in and confirmed; the file read back by Python's csv module holds the chosen rows field
// for field, with the heading row and addressee options, and a value holding the delimiter, a
// quote and a line break comes back whole. Accented names are written in UTF-8 with CR LF line
// ends; the name typed is written as typed, whatever files of other letter cases the folder
// holds, a dot inside it kept; Browse takes the name saved in the toolkit's own chooser.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/testing/Peers.h"
#include "tests/testing/Process.h"
#include "tests/ui/reverse/ReverseFixture.h"
#include "tests/ui/testing/GtkChooser.h"
#include "ui/dialogs/CDlgExport.h"

namespace varolis::testing {
namespace {

namespace fs = std::filesystem;
using Table = std::vector<std::vector<std::string>>;

// Python's csv module reads the file; its rows come back joined by record and unit separators.
Table ReadWithPython(const fs::path& file, const std::string& delimiter, const fs::path& out) {
    const char* script =
        "import csv, sys\n"
        "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
        "    rows = list(csv.reader(f, delimiter=sys.argv[2]))\n"
        "with open(sys.argv[3], 'w', encoding='utf-8', newline='') as f:\n"
        "    f.write('\\x1e'.join('\\x1f'.join(row) for row in rows))\n";
    EXPECT_EQ(RunProgram({"python3", "-c", script, file.string(), delimiter, out.string()}), 0);
    std::ifstream in(out, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Table rows;
    std::stringstream records(text);
    for (std::string record; std::getline(records, record, '\x1e');) {
        std::vector<std::string> fields;
        std::stringstream units(record);
        for (std::string field; std::getline(units, field, '\x1f');) fields.push_back(field);
        if (!record.empty() && record.back() == '\x1f') fields.emplace_back();
        rows.push_back(fields);
    }
    return rows;
}

// The radio button chosen as a click chooses it.
void Choose(wxDialog& dialog, int id) {
    auto& radio = dynamic_cast<wxRadioButton&>(*dialog.FindWindow(id));
    radio.SetValue(true);
    wxCommandEvent chosen(wxEVT_RADIOBUTTON, id);
    chosen.SetEventObject(&radio);
    chosen.SetInt(1);
    radio.ProcessWindowEvent(chosen);
}

struct Choice {
    const char* what;
    int delimiter;  // radio id
    const char* delimiterText;
    int addressee;  // radio id
    bool heading;
};

class ListingExportRun : public ReverseFixture {
protected:
    // Runs the export command with the dialog filled in as the choice says; answers the
    // message the dialog ended with.
    std::string Export(const Choice& choice, const fs::path& file) {
        std::string told;
        ModalAnswers::Instance().ExpectShown([&](wxDialog& dialog) {
            dynamic_cast<wxTextCtrl&>(*dialog.FindWindow(CDlgExport::kFileName))
                .SetValue(wxString::FromUTF8(file.string()));
            dynamic_cast<wxCheckBox&>(*dialog.FindWindow(CDlgExport::kHeadings)).SetValue(choice.heading);
            for (int id : {choice.delimiter, choice.addressee}) Choose(dialog, id);
            ModalAnswers::Click(dialog, 1);
        });
        ModalAnswers::Instance().ExpectAnswered(wxID_OK, [&told](wxDialog& message) {
            told = dynamic_cast<wxMessageDialog&>(message).GetMessage().utf8_string();
        });
        view().OnExportListings();
        EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
        return told;
    }
    // Types the text into the dialog's box with the keys, over what it holds.
    void TypeInto(wxDialog& dialog, int id, const std::string& text) {
        Click(*dialog.FindWindow(id));
        mouse.Char('a', wxMOD_CONTROL);
        mouse.Text(text.c_str());
        page_testing::PageFrame::Settle();
    }
    // Exports the selected rows with the toolbar's button under the name typed, the dialog's
    // defaults kept; the message the dialog told. A dialog left open is cancelled.
    std::string ExportTyped(const fs::path& file) {
        std::string told;
        ModalAnswers::Instance().ExpectShown([&](wxDialog& dialog) {
            TypeInto(dialog, CDlgExport::kFileName, file.string());
            ClickMiddleOf(*dialog.FindWindow(1));
            if (dialog.IsModal()) ModalAnswers::Click(dialog, 2);
        });
        ModalAnswers::Instance().ExpectAnswered(wxID_OK, [&told](wxDialog& message) {
            told = dynamic_cast<wxMessageDialog&>(message).GetMessage().utf8_string();
        });
        Click(*view().FindWindow(KvView::kListingExport));
        EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
        ModalAnswers::Instance().Clear();
        return told;
    }
    ScratchDir scratch;
};

TEST_F(ListingExportRun, TheFileReadBackHoldsTheSelectedRowsWithHeadingAndAddressee) {
    const Criteria criteria = {{0, "B"}};
    ASSERT_FALSE(Expected(criteria).empty());
    Type(Pane::kLastName, "b");
    Search();
    ASSERT_GT(results().GetItemCount(), 5);
    // One more row whose street holds the delimiter, a quote and a line break.
    results().AddRecordRow("O'BRIEN|ANN|555|123|4567|12||MAIN ST, \"REAR\"\nLOT||HARBOUR CITY|WA|98100|\r",
                           results().GetRowCount());
    const long crafted = results().GetRowCount() - 1;
    const std::vector<long> chosen = {1, 4, crafted};
    for (long row : chosen) results().SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);

    const Choice choices[] = {
        {"comma, no heading, no addressee", CDlgExport::kComma, ",", CDlgExport::kNone, false},
        {"pipe, heading, appended addressee", CDlgExport::kPipe, "|", CDlgExport::kAppend, true},
        {"colon, heading, addressee column", CDlgExport::kColon, ":", CDlgExport::kSeparate, true},
    };
    for (const Choice& choice : choices) {
        SCOPED_TRACE(choice.what);
        const std::string told = Export(choice, scratch.path() / "listings.csv");
        EXPECT_EQ(told, "3 listings have been exported.");
        const bool csv = std::string(choice.delimiterText) == ",";
        const fs::path written = scratch.path() / (csv ? "listings.csv" : "listings.txt");
        ASSERT_TRUE(fs::exists(written)) << "the extension follows the delimiter";
        Table expected;
        const bool separate = choice.addressee == CDlgExport::kSeparate;
        const bool append = choice.addressee == CDlgExport::kAppend;
        if (choice.heading) {
            expected.push_back({"Surname", "First Name", "Address", "City", "State", "Zip", "Phone"});
            if (separate) expected.back().insert(expected.back().begin(), "Addressee Option");
        }
        for (long row : chosen) {
            const ReverseListCtrl::Fields& f = data().GetRow(row);
            std::vector<std::string> fields = {f[0], f[1], Shown(row)[1], f[9], f[10], f[11],
                                               Shown(row)[5]};
            if (append) fields[0] += " Or Current Occupant";
            if (separate) fields.insert(fields.begin(), "Or Current Occupant");
            expected.push_back(fields);
        }
        EXPECT_EQ(ReadWithPython(written, choice.delimiterText, scratch.path() / "read.txt"), expected);
        fs::remove(written);
    }
}

TEST_F(ListingExportRun, AFileThatCannotBeWrittenIsReportedAndTheDialogStaysOpen) {
    Type(Pane::kLastName, "b");
    Search();
    results().SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    const fs::path missing = scratch.path() / "no such folder" / "listings.csv";
    std::string told;
    int result = 0;
    ModalAnswers::Instance().ExpectShown([&](wxDialog& dialog) {
        dynamic_cast<wxTextCtrl&>(*dialog.FindWindow(CDlgExport::kFileName))
            .SetValue(wxString::FromUTF8(missing.string()));
        ModalAnswers::Click(dialog, 1);
        result = dialog.IsModal() ? 0 : dialog.GetReturnCode();
        ModalAnswers::Click(dialog, 2);
    });
    ModalAnswers::Instance().ExpectAnswered(wxID_OK, [&told](wxDialog& message) {
        told = dynamic_cast<wxMessageDialog&>(message).GetMessage().utf8_string();
    });
    view().OnExportListings();
    EXPECT_EQ(told, missing.string() + " could not be written.");
    EXPECT_EQ(result, 0) << "still open after OK";
    EXPECT_FALSE(fs::exists(missing));
}

// A name in the book's listings with letters outside ASCII (the index holds ISO 8859-1) is
// written in UTF-8, beside the headings and the addressee text, each line ending in CR LF.
TEST_F(ListingExportRun, AccentedNamesAreWrittenInUtf8) {
    Type(Pane::kLastName, "b");
    Search();
    results().AddRecordRow("GARC\xCD" "A|JOS\xC9|555|123|4567|7||PE\xD1" "A AVE||HARBOUR CITY|WA|98100|\r",
                           results().GetRowCount());
    const long added = results().GetRowCount() - 1;
    results().SetItemState(added, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    const fs::path file = scratch.path() / "accents.csv";
    const Choice choice{"comma, heading, appended addressee", CDlgExport::kComma, ",",
                        CDlgExport::kAppend, true};
    EXPECT_EQ(Export(choice, file), "1 listings have been exported.");
    const std::string bytes = ScratchDir::Read(file);
    EXPECT_EQ(bytes.substr(0, bytes.find('\n') + 1),
              "Surname,First Name,Address,City,State,Zip,Phone\r\n");
    EXPECT_NE(bytes.find("GARC\xC3\x8D" "A Or Current Occupant,JOS\xC3\x89,7 PE\xC3\x91" "A AVE,"),
              std::string::npos)
        << bytes;
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    EXPECT_EQ(ReadWithPython(file, ",", scratch.path() / "read.txt").at(1).at(1), "JOS\xC3\x89")
        << "the file reads as UTF-8";
}

// The name typed is the file written: a file whose name differs only in letter case stays as
// it was and is not asked about, and a folder typed in another letter case than the one on the
// disk is not written into.
TEST_F(ListingExportRun, TheFileTypedIsWrittenWhateverNamesOfOtherCasesExist) {
    Type(Pane::kLastName, "b");
    Search();
    ClickRow(0);
    const fs::path other = scratch.Write("Export.CSV", "kept");
    fs::create_directories(scratch.path() / "out");
    const fs::path typed = scratch.path() / "export.csv";
    EXPECT_EQ(ExportTyped(typed), "1 listings have been exported.");
    EXPECT_EQ(ScratchDir::Read(other), "kept");
    ASSERT_TRUE(fs::exists(typed));
    EXPECT_NE(ScratchDir::Read(typed), "kept");

    const fs::path elsewhere = scratch.path() / "OUT" / "listings.csv";
    EXPECT_EQ(ExportTyped(elsewhere), elsewhere.string() + " could not be written.");
    EXPECT_TRUE(fs::is_empty(scratch.path() / "out")) << "written into the folder of another case";
}

// A dot inside the name typed is no extension: the delimiter's extension is added to the whole
// name, as the save chooser adds it.
TEST_F(ListingExportRun, ANameTypedWithADotKeepsWhatFollowsTheDot) {
    Type(Pane::kLastName, "b");
    Search();
    ClickRow(0);
    EXPECT_EQ(ExportTyped(scratch.path() / "Dr. Smith"), "1 listings have been exported.");
    EXPECT_TRUE(fs::exists(scratch.path() / "Dr. Smith.csv"));
    EXPECT_FALSE(fs::exists(scratch.path() / "Dr.csv"));
}

// Browse opens the toolkit's save chooser, without file types; the name typed there and saved
// comes back into the dialog's box with the delimiter's extension, and no toolkit assertion
// is raised on the way.
TEST_F(ListingExportRun, BrowseTakesTheNameSavedInTheToolkitsChooser) {
    namespace chooser = gtk_chooser;
    Type(Pane::kLastName, "b");
    Search();
    ClickRow(0);
    std::string named;
    bool closed = false;
    ModalAnswers::Instance().ExpectShown([&](wxDialog& dialog) {
        Click(*dialog.FindWindow(CDlgExport::kBrowse));
        PumpUntil([&] { return closed; }, "the chooser to close");
        named = dynamic_cast<wxTextCtrl&>(*dialog.FindWindow(CDlgExport::kFileName)).GetValue().utf8_string();
        ModalAnswers::Click(dialog, 2);
    });
    ModalAnswers::Instance().ExpectShown([&](wxDialog& dialog) {
        auto& files = dynamic_cast<wxFileDialog&>(dialog);
        EXPECT_TRUE(files.GetWildcard().empty());
        chooser::ShowFolder(dialog, scratch.path().string());
        mouse.Char('a', wxMOD_CONTROL);
        mouse.Text("harbour listings");
        PumpUntil([&] { return chooser::CurrentName(dialog) == "harbour listings"; },
                  "the typed name");
        chooser::Click(chooser::OkButton(dialog));
        PumpUntil([&] { return !dialog.IsModal(); }, "the chooser to close");
        if (dialog.IsModal()) dialog.EndModal(wxID_CANCEL);
        closed = true;
    });
    // The toolkit's file dialog on GTK passes the modal hook twice.
    ModalAnswers::Instance().ExpectShown([](wxDialog&) {});
    Click(*view().FindWindow(KvView::kListingExport));
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
    EXPECT_EQ(named, (scratch.path() / "harbour listings.csv").string());
}

}  // namespace
}  // namespace varolis::testing
