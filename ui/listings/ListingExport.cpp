#include "ui/listings/ListingExport.h"

#include <string_view>

#include "book/AtomicTextFile.h"
#include "ui/controls/CFileExportDialog.h"
#include "ui/controls/UiResources.h"
#include "ui/listings/ListingText.h"

namespace {

constexpr int kAddress = 220;
constexpr int kCity = 221;
constexpr int kState = 222;
constexpr int kProvince = 223;
constexpr int kZip = 224;
constexpr int kPostalCode = 225;
constexpr int kPhone = 226;
constexpr int kFirstName = 227;
constexpr int kSurname = 228;
constexpr int kAddresseeOption = 229;
constexpr int kBusinessName = 230;
constexpr std::size_t kBusinessFields = 6;
constexpr std::size_t kResidentialFields = 7;

}  // namespace

std::vector<std::string> ListingExport::SplitListing(const std::string& line, std::size_t count) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (fields.size() + 1 < count) {
        const std::size_t bar = line.find('|', start);
        if (bar == std::string::npos) break;
        fields.push_back(line.substr(start, bar - start));
        start = bar + 1;
    }
    fields.push_back(start <= line.size() ? line.substr(start) : std::string());
    fields.resize(count);
    return fields;
}

std::string ListingExport::WithExtension(const std::string& path, const std::string& delimiter) {
    using MFC_Controls::CFileExportDialog;
    static const std::vector<CFileExportDialog::FileType> types =
        CFileExportDialog::ParseTypes("CSV Files (*.csv)|Text Files (*.txt)");
    return CFileExportDialog::NameWithExtension(path, types, delimiter == "," ? ".csv" : ".txt");
}

std::string ListingExport::ListingLine(const std::vector<std::string>& columns, bool business) {
    std::vector<std::string> fields;
    const std::string& name = columns.at(0);
    if (business) {
        fields.push_back(name);
    } else {
        const std::size_t comma = name.find(',');
        fields.push_back(comma == std::string::npos ? name : name.substr(0, comma));
        fields.push_back(comma == std::string::npos ? " " : name.substr(comma + 1));
    }
    fields.insert(fields.end(), columns.begin() + 1, columns.begin() + 6);
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) line += (i ? "|" : "") + fields[i];
    return line;
}

std::vector<std::string> ListingExport::HeadingRow() const {
    const bool canada = country == "canada";
    if (!headingRow || (country != "usa" && !canada)) return {};
    std::vector<int> ids;
    if (addressee == Addressee::kSeparate) ids.push_back(kAddresseeOption);
    if (business) {
        ids.push_back(kBusinessName);
    } else {
        ids.insert(ids.end(), {kSurname, kFirstName});
    }
    ids.insert(ids.end(), {kAddress, kCity, canada ? kProvince : kState,
                           canada ? kPostalCode : kZip, kPhone});
    std::vector<std::string> names;
    for (int id : ids) names.push_back(UiResources::LoadString(id));
    return names;
}

std::vector<std::string> ListingExport::DataRow(const std::string& line) const {
    std::vector<std::string> fields =
        SplitListing(line, business ? kBusinessFields : kResidentialFields);
    for (std::string& field : fields) field = ListingTextUtf8(field);
    if (!business && !fields[1].empty() && fields[1].front() == ' ') fields[1].erase(0, 1);
    if (addressee == Addressee::kAppend) fields[0] += " " + addresseeText;
    if (addressee == Addressee::kSeparate) fields.insert(fields.begin(), addresseeText);
    return fields;
}

namespace {

// Where a reader may split a field whatever the file's delimiter: at the list separators a
// spreadsheet may be set to use, and at line ends.
constexpr std::string_view kSplitters = ",;\t\r\n";

// What starts a formula in a cell that follows a split, after any blanks: '=', '+', '-' and
// '@', and their full-width forms (U+FF1D, U+FF0B, U+FF0D, U+FF20), which spreadsheets read
// as the same. At the start of a field a tab or a carriage return as well, which spreadsheets
// drop before they read on.
constexpr std::string_view kFormulaStarts = "=+-@";
constexpr std::string_view kFieldFormulaStarts = "=+-@\t\r";
constexpr std::string_view kFullWidthFormulaStarts[] = {"\xEF\xBC\x9D", "\xEF\xBC\x8B",
                                                        "\xEF\xBC\x8D", "\xEF\xBC\xA0"};

// Blanks that spreadsheets pass over before a formula: space, vertical tab and form feed, the
// no-break space of Latin-1 (0xA0), and in UTF-8 the no-break space, the other spaces of
// Unicode (U+1680, U+2000 to U+200A, U+202F, U+205F, U+3000) and the zero-width ones (U+180E,
// U+200B, U+2060, U+FEFF).
constexpr std::string_view kUtf8Blanks[] = {
    "\xC2\xA0",     "\xE1\x9A\x80", "\xE1\xA0\x8E", "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
    "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\x8B",
    "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE2\x81\xA0", "\xE3\x80\x80", "\xEF\xBB\xBF"};

// The length of the form the text begins with; 0 for none.
template <std::size_t N>
std::size_t MatchedLength(std::string_view text, const std::string_view (&forms)[N]) {
    for (std::string_view form : forms) {
        if (text.substr(0, form.size()) == form) return form.size();
    }
    return 0;
}

// The length of the blank that the text begins with; 0 for none.
std::size_t BlankAt(std::string_view text) {
    if (const std::size_t length = MatchedLength(text, kUtf8Blanks)) return length;
    const char c = text.front();
    return c == ' ' || c == '\v' || c == '\f' || c == '\xA0' ? 1 : 0;
}

bool FormulaAt(std::string_view text, bool fieldStart) {
    const std::string_view starts = fieldStart ? kFieldFormulaStarts : kFormulaStarts;
    return starts.find(text.front()) != std::string_view::npos ||
           MatchedLength(text, kFullWidthFormulaStarts) > 0;
}

// The length of the split that begins at the place: the delimiter's, one for a splitter, 0 for
// none.
std::size_t SplitAt(const std::string& field, std::size_t at, const std::string& delimiter) {
    if (!delimiter.empty() && field.compare(at, delimiter.size(), delimiter) == 0)
        return delimiter.size();
    return kSplitters.find(field[at]) != std::string_view::npos ? 1 : 0;
}

// The field with an apostrophe before each formula a cell could begin with, after the blanks
// of any kind that open it: at the field's start and after every place where a reader may
// split it.
std::string Guarded(const std::string& field, const std::string& delimiter) {
    std::string guarded;
    bool cellStart = true;
    for (std::size_t i = 0; i < field.size();) {
        const std::string_view rest = std::string_view(field).substr(i);
        if (cellStart && FormulaAt(rest, i == 0)) guarded += '\'';
        const std::size_t split = SplitAt(field, i, delimiter);
        if (split > 0) {
            guarded.append(field, i, split);
            i += split;
            cellStart = true;
            continue;
        }
        // A cell's opening blanks are passed whole, the rest a byte at a time so that no split
        // is passed over (one inside an opening blank starts a cell that is still guarded).
        const std::size_t blank = cellStart ? BlankAt(rest) : 0;
        cellStart = blank > 0;
        const std::size_t step = blank > 0 ? blank : 1;
        guarded.append(field, i, step);
        i += step;
    }
    return guarded;
}

bool NeedsQuotes(const std::string& field, const std::string& delimiter) {
    return field.find(delimiter) != std::string::npos ||
           field.find_first_of(kSplitters) != std::string::npos ||
           field.find('"') != std::string::npos;
}

}  // namespace

std::string ListingExport::Joined(const std::vector<std::string>& fields) const {
    std::string row;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) row += delimiter;
        const std::string field = Guarded(fields[i], delimiter);
        if (!NeedsQuotes(field, delimiter)) {
            row += field;
            continue;
        }
        row += '"';
        for (char c : field) row += c == '"' ? std::string("\"\"") : std::string(1, c);
        row += '"';
    }
    return row;
}

bool ListingExport::Write(const std::string& path, const std::vector<std::string>& lines) const {
    // Binary, so that a line break inside a quoted field stays as it was given; the name is the
    // user's, taken as typed.
    Kv::AtomicTextFile file(path, true, Kv::AtomicTextFile::Naming::kExact);
    if (!file.IsOpen()) return false;
    const std::vector<std::string> heading = HeadingRow();
    if (!heading.empty()) file.WriteLine(Joined(heading) + "\r");
    for (const std::string& line : lines) file.WriteLine(Joined(DataRow(line)) + "\r");
    return file.Commit();
}
