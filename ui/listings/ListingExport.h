#pragma once
// The rows of the listing export file: from the listing lines of the selected result rows (their
// columns joined with '|'), with the heading row by the country, the addressee text appended to
// the name or given a column of its own, and the delimiter chosen. A field that holds the
// delimiter, a comma, a semicolon, a tab, a double quote or a line break is quoted as RFC 4180
// quotes it, whatever the delimiter, so the file reads back with the fields it was given and a
// spreadsheet whose list separator is another splits no field. So that no spreadsheet runs a
// formula, an apostrophe goes before every cell a reader could make of a field that begins with
// '=', '+', '-' or '@' or their full-width forms (after blanks of any kind, no-break and
// zero-width spaces included): the field's start (or a tab or carriage return there) and each
// piece after a delimiter, comma, semicolon, tab or line break inside it. The file is UTF-8
// (the listing lines come in ISO 8859-1, the headings and the addressee text in UTF-8), written
// under a temporary name and renamed over the file of exactly the name given.

#include <string>
#include <vector>

class ListingExport {
public:
    enum class Addressee { kNone, kAppend, kSeparate };

    bool business = false;
    Addressee addressee = Addressee::kNone;
    std::string addresseeText;
    std::string delimiter = ",";
    bool headingRow = false;
    // Lower-cased: "usa" and "canada" have heading names; other countries write no heading row.
    std::string country = "usa";

    // The listing line's fields: six for business listings, seven for residential ones; the last
    // field is the rest of the line, a missing field is empty.
    static std::vector<std::string> SplitListing(const std::string& line, std::size_t count);
    // The export file name for the delimiter: ".csv" for a single comma, else ".txt", by the
    // save chooser's rule (CFileExportDialog::NameWithExtension): in place of a ".csv" or
    // ".txt" ending in any letter case, else added, so a dot inside a name keeps what follows.
    static std::string WithExtension(const std::string& path, const std::string& delimiter);
    // The listing line as a residential or business listing line, from the result list's six
    // columns (the name column splits at its first comma).
    static std::string ListingLine(const std::vector<std::string>& columns, bool business);

    // The heading row's fields; empty when no heading row is written.
    std::vector<std::string> HeadingRow() const;
    // The fields of the listing line (ISO 8859-1), in UTF-8, with the addressee text.
    std::vector<std::string> DataRow(const std::string& line) const;
    // The fields joined by the delimiter, each quoted where it must be.
    std::string Joined(const std::vector<std::string>& fields) const;
    // Writes the file with CR LF line ends; false, with the target untouched, when it cannot.
    bool Write(const std::string& path, const std::vector<std::string>& lines) const;
};
