// The delimited file of the selected listings: its name's extension, the fields a spreadsheet
// would read as formulas guarded, the fields a reader could split quoted, and each listing's
// line; Python's csv module reads the written file as a spreadsheet would.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"
#include "ui/listings/ListingExport.h"

namespace varolis::testing {
namespace {

namespace fs = std::filesystem;

TEST(ListingExportFile, TheExtensionRuleReplacesOnlyTheExportsOwnAndLeavesFolderNamesAlone) {
    const struct {
        const char* path;
        const char* delimiter;
        const char* renamed;
    } cases[] = {
        {"/home/a/export.csv", "|", "/home/a/export.txt"},
        {"/home/a/export.txt", ",", "/home/a/export.csv"},
        {"/home/a.b/export", ",", "/home/a.b/export.csv"},
        {"/home/a/.hidden", ",", "/home/a/.hidden.csv"},
        {"export", ";", "export.txt"},
        {"C:\\lists.d\\export", ",", "C:\\lists.d\\export.csv"},
        // A dot inside a name is no extension: only the export's own are replaced.
        {"/home/a/Dr. Smith", ",", "/home/a/Dr. Smith.csv"},
        {"/home/a/1.5 km", "|", "/home/a/1.5 km.txt"},
        {"/home/a/list.CSV", ";", "/home/a/list.txt"},
        {"/home/a/list.TXT", ",", "/home/a/list.csv"},
        {"/home/a/list.pdf", ",", "/home/a/list.pdf.csv"},
    };
    for (const auto& c : cases) EXPECT_EQ(ListingExport::WithExtension(c.path, c.delimiter), c.renamed);
}

// Listing data may hold what a spreadsheet reads as a formula; such a field is written as text.
TEST(ListingExportFile, FieldsThatWouldBeFormulasStartWithAnApostrophe) {
    ListingExport file;
    EXPECT_EQ(file.Joined({"=HYPERLINK(\"http://x\")", "+1", "-2", "@SUM(A1)", "\tT", "A=B", "",
                           "(5) 1-2"}),
              "\"'=HYPERLINK(\"\"http://x\"\")\",'+1,'-2,'@SUM(A1),\"'\tT\",A=B,,(5) 1-2");
    file.delimiter = ";";
    EXPECT_EQ(file.Joined({"=1;2", "x"}), "\"'=1;2\";x");
}

// A spreadsheet whose list separator is not the file's delimiter (a semicolon, a tab) would split
// a field that holds it: such a field is quoted whatever the delimiter, and every cell a reader
// could split off is guarded as a field's start is.
TEST(ListingExportFile, AFieldAReaderCouldSplitIsQuotedAndEachPieceGuarded) {
    const struct {
        const char* delimiter;
        const char* field;
        const char* written;
    } cases[] = {
        {",", "555-0102;=cmd|' /C calc'!A0", "\"555-0102;'=cmd|' /C calc'!A0\""},
        {"|", "555-0102;=cmd|' /C calc'!A0", "\"555-0102;'=cmd|' /C calc'!A0\""},
        {":", "1 MAIN ST\t@SUM(A1)", "\"1 MAIN ST\t'@SUM(A1)\""},
        {"|", "BAKER; -2", "\"BAKER; '-2\""},
        {"|", "ACME, INC", "\"ACME, INC\""},
        {":", "LOT\r\n+1", "\"LOT\r\n'+1\""},
        {"::", "A::=1", "\"A::'=1\""},
        {",", "  =1", "  '=1"},
        {",", "555-0102", "555-0102"},
        {"|", "A=B;C", "\"A=B;C\""},
    };
    for (const auto& c : cases) {
        ListingExport file;
        file.delimiter = c.delimiter;
        EXPECT_EQ(file.Joined({c.field}), c.written) << c.field << " with " << c.delimiter;
    }
}

// Blanks of every kind before a formula are passed over as spreadsheets pass them, and the
// full-width forms of the formula characters start a formula as theirs do.
TEST(ListingExportFile, AFormulaAfterBlanksOfAnyKindIsGuarded) {
    const struct {
        const char* delimiter;
        const char* field;
        const char* written;
    } cases[] = {
        {",", "\xC2\xA0=1", "\xC2\xA0'=1"},
        {",", "\xA0+1", "\xA0'+1"},
        {",", "\v=1", "\v'=1"},
        {",", "\f-2", "\f'-2"},
        {",", " \v\xC2\xA0\f @SUM(A1)", " \v\xC2\xA0\f '@SUM(A1)"},
        {",", "\xE3\x80\x80=1", "\xE3\x80\x80'=1"},
        {",", "\xE2\x80\x8B=1", "\xE2\x80\x8B'=1"},
        {",", "\xEF\xBB\xBF=1", "\xEF\xBB\xBF'=1"},
        {",", "\xE2\x80\xAF+1", "\xE2\x80\xAF'+1"},
        {",", "\xEF\xBC\x9D" "1+1", "'\xEF\xBC\x9D" "1+1"},
        {",", "\xC2\xA0\xEF\xBC\x9D" "1", "\xC2\xA0'\xEF\xBC\x9D" "1"},
        {",", "\xEF\xBC\x8B" "1", "'\xEF\xBC\x8B" "1"},
        {",", "\xEF\xBC\x8D" "1", "'\xEF\xBC\x8D" "1"},
        {",", "\xEF\xBC\xA0" "A1", "'\xEF\xBC\xA0" "A1"},
        {"|", "555-0102;\xC2\xA0=cmd", "\"555-0102;\xC2\xA0'=cmd\""},
        {"|", "LOT\n\v+1", "\"LOT\n\v'+1\""},
        {"|", "A;\xEF\xBC\x9D" "1", "\"A;'\xEF\xBC\x9D" "1\""},
        {",", "\xC2\xA0" "A=1", "\xC2\xA0" "A=1"},
        {",", "A\xC2\xA0=1", "A\xC2\xA0=1"},
        {",", "\xEF\xBC\xA1\xEF\xBC\x9D", "\xEF\xBC\xA1\xEF\xBC\x9D"},
        {",", "caf\xC3\xA9 -1", "caf\xC3\xA9 -1"},
        {"\xA0", "X\xC2\xA0=1", "\"X\xC2\xA0'=1\""},
    };
    for (const auto& c : cases) {
        ListingExport file;
        file.delimiter = c.delimiter;
        EXPECT_EQ(file.Joined({c.field}), c.written) << c.field << " with " << c.delimiter;
    }
}

// The file read by Python's csv module with each separator a spreadsheet may use, quotes
// honoured or not: no cell it makes begins with a formula.
TEST(ListingExportFile, NoReaderFindsAFormulaInAnyCell) {
    const char* script =
        "import csv, sys\n"
        "for delimiter in set([',', ';', '\\t', sys.argv[2]]):\n"
        "    for quoting in [csv.QUOTE_MINIMAL, csv.QUOTE_NONE]:\n"
        "        with open(sys.argv[1], newline='', encoding='latin-1') as f:\n"
        "            for row in csv.reader(f, delimiter=delimiter, quoting=quoting):\n"
        "                for cell in row:\n"
        "                    if cell.lstrip(' \"')[:1] in ('=', '+', '-', '@'):\n"
        "                        print(repr(delimiter), quoting, repr(cell))\n";
    varolis::testing::ScratchDir scratch;
    for (const char* delimiter : {",", "|", ";", ":", "\t"}) {
        SCOPED_TRACE(delimiter);
        ListingExport file;
        file.delimiter = delimiter;
        const fs::path written = scratch.path() / "listings.txt";
        ASSERT_TRUE(
            file.Write(written.string(), {"O'BRIEN;=cmd(' /C calc')!A0|ANN,+1|12 MAIN ST\t@SUM(A1)|"
                                          "HARBOUR CITY|WA; -2|98100|555-0102\n=2"}));
        const fs::path found = scratch.path() / "found.txt";
        fs::remove(found);
        ASSERT_EQ(RunProgram({"python3", "-c", script, written.string(), delimiter}, found), 0);
        EXPECT_EQ(ScratchDir::Read(found), "");
    }
}

TEST(ListingExportFile, ListingLinesSplitTheNameAtItsFirstComma) {
    EXPECT_EQ(ListingExport::ListingLine({"BAKER, TOM", "1 A ST", "X", "WA", "98100", "(5) 1-2"}, false),
              "BAKER| TOM|1 A ST|X|WA|98100|(5) 1-2");
    EXPECT_EQ(ListingExport::ListingLine({"BAKER", "1 A ST", "X", "WA", "98100", "(5) 1-2"}, false),
              "BAKER| |1 A ST|X|WA|98100|(5) 1-2");
    ListingExport file;
    EXPECT_EQ(file.DataRow("BAKER| TOM|1 A ST|X|WA|98100|P")[1], "TOM");
    EXPECT_EQ(file.DataRow("BAKER| |1 A ST|X|WA|98100|P")[1], "");
}

}  // namespace
}  // namespace varolis::testing
