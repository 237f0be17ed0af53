/*
 * Turns the section records of a book file into sections with their indexes, banners and
 * attributes, and writes the book's PDF sections back as "** Section4.0 **" records. Reading picks
 * a record reader by header, builds a section from the opening lines, places it in the group tree
 * through the GroupStack and then applies the attribute lines that follow; headers of no section
 * kind go on to BookImageRecords. A bad record or file is refused with a load message and reading
 * goes on, while writing throws for what it cannot store. Group nesting lives in '>' and '<'
 * markers inside the titles, so a refused section must still close its groups. Paths are kept
 * twice, resolved for use and as written for saving.
 */
#include "book/sections/BookSectionRecords.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <utility>

#include "book/AtomicTextFile.h"
#include "book/Book.h"
#include "book/BookPaths.h"
#include "book/GroupStack.h"
#include "book/TextRecords.h"
#include "book/sections/BookImageRecords.h"
#include "book/sections/BookImages.h"
#include "book/sections/RecordedIndex.h"
#include "book/sections/kvf/SectionKVF.h"
#include "book/sections/SectionPDF.h"
#include "support/core/Ascii.h"
#include "support/core/FileFault.h"
#include "support/core/Paths.h"
#include "support/core/V5R_Exception.h"

namespace Kv {

namespace {

constexpr const char* kReadContext = "Kv::Book::ReadSections(). ";

// A field past the end reads as empty, so callers need no length check on short lines. Together
// with ParseNumber this makes a missing number count as 0.
std::string Field(const v5r::FieldList& fields, std::size_t i) {
    return i < fields.size() ? fields[i] : std::string();
}

// A decimal integer field; an empty field is 0. False for anything else.
bool ParseNumber(const std::string& text, std::int32_t& out) {
    // Set first because from_chars leaves its output alone when nothing converts or the number
    // does not fit.
    out = 0;
    if (text.empty()) return true;
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, out);
    // Both tests are needed: "12x" converts to 12 without an error but stops before the end, so it
    // is refused. Blanks and a leading '+' are refused too, as from_chars skips neither.
    return error == std::errc() && last == end;
}

// The file's full path inside the book's folder; false, with a load message, when the file
// is missing or would lie outside the folder.
bool FullPath(Book& book, const std::string& file, std::string& out) {
    if (ResolveInsideFolder(book.GetFolder() + book.GetSeparator(), file, out)) return true;
    book.AddLoadMessage(std::string(kReadContext) + "File outside the book folder: \"" + file +
                        "\"");
    return false;
}

// True when the code names a file or folder of the book folder or the first folder of a
// section's file, whatever the letter case: a new section's file must not land on another's.
bool SectionCodeTaken(Book& book, const std::string& code) {
    // With an error code passed, exists() returns false on a file system error instead of
    // throwing, so the check goes on to the sections.
    std::error_code error;
    if (std::filesystem::exists(
            v5r::ResolvePathNoCase(book.GetFolder() + book.GetSeparator() + code), error)) {
        return true;
    }
    // The disk alone is not enough, since a section may name a folder that does not exist there.
    // For the code "AB" a section file "ab/x.kvp" gives the first folder "ab", which matches once
    // both are in upper case. A file name without a separator is compared whole.
    for (std::size_t i = 0; i < book.GetSectionCount(); ++i) {
        const auto* pdf = dynamic_cast<const SectionPDF*>(book.GetSection(i));
        if (!pdf) continue;
        const std::string& file = pdf->GetPdfFileName();
        const std::string first = file.substr(0, file.find_first_of("/\\"));
        if (v5r::AsciiUpperCopy(first) == v5r::AsciiUpperCopy(code)) return true;
    }
    return false;
}

// The book's next section code that no file, folder or section uses yet; the book's counter
// is moved past it. A code read from the file that is not letters A to Z names no folder.
std::string TakeFreeSectionCode(Book& book) {
    // Kept to notice when the counter has come round to where it began.
    const std::string start = book.GetNextAutoSectionCode();
    if (start.empty() ||
        start.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos) {
        throw V5R_EXCEPTION("Kv::Book::WriteSection40(). Next section code: \"" + start + "\"");
    }
    // The counter itself is the candidate, so every code found taken is passed for good. Coming
    // back to the start means that each code tried was taken, and without that test the loop would
    // not end.
    while (SectionCodeTaken(book, book.GetNextAutoSectionCode())) {
        book.IncrementAutoSectionCode();
        if (book.GetNextAutoSectionCode() == start) {
            throw V5R_EXCEPTION("Kv::Book::WriteSection40(). No free section code");
        }
    }
    std::string code = book.GetNextAutoSectionCode();
    // Moved on here as well, so the next new section of the same save starts its search behind
    // this code.
    book.IncrementAutoSectionCode();
    return code;
}

// The common way to turn something down while reading: the book gets a message with the offending
// text in quotes, and the caller carries on with the next line or record.
void Refuse(Book& book, const std::string& why, const std::string& text) {
    book.AddLoadMessage(std::string(kReadContext) + why + ": \"" + text + "\"");
}

// Accepts several spellings of the word, in either letter case; any other text means not
// aggregate.
bool IsAggregateWord(const std::string& text) {
    const std::string word = v5r::AsciiUpperCopy(text);
    return word == "AGGREGATE" || word == "AGGREGGATE" || word == "AGREGGATE" || word == "AGREGATE";
}

// Gathers the arguments into one RecordedIndex record. The owner is given for indexes made without
// files and is null for those that rest on a map or other file. The language is "enu" unless the
// caller passes one, even an empty one.
std::unique_ptr<Index> MakeRecordedIndex(std::string name, std::int32_t role, std::int32_t type,
                                         std::int32_t kind, RecordedIndex::Files files,
                                         bool aggregate, Section* owner,
                                         std::string language = "enu") {
    return RecordedIndex::Make({std::move(name), role, type, std::move(language), kind,
                                std::move(files), aggregate, owner});
}

// The default index of a section whose type the reader decided.
void AddDefaultIndex(Section& section) {
    // Types other than 4, 1 and 3 get no default index. Both the role and the index kind depend on
    // the type: "Table of Contents" is an outline in role 3 for type 1, but an article index in
    // role 2 for type 3.
    const std::int32_t type = section.GetSectionType();
    if (type == 4) {
        section.AddIndex(
            MakeRecordedIndex("Business Heading", 2, type, Index::kArticle, {}, false, &section));
    } else if (type == 1) {
        section.AddIndex(
            MakeRecordedIndex("Table of Contents", 3, type, Index::kOutline, {}, false, &section));
    } else if (type == 3) {
        section.AddIndex(
            MakeRecordedIndex("Table of Contents", 2, type, Index::kArticle, {}, false, &section));
    }
}

bool ParseColour(const std::string& text, std::array<int, 3>& colour) {
    return std::sscanf(text.c_str(), "RGB(%d,%d,%d)", &colour[0], &colour[1], &colour[2]) == 3;
}

// Clamps to 0 to 255, so 300 becomes 255 and -5 becomes 0; a bare cast would wrap 300 to 44.
std::uint8_t ColourByte(int value) {
    return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// The overlay colour of a "** Section0 **" record: white (none) for an empty text and for a
// near-white grey. False, leaving white, for a text that is not "RGB(r,g,b)".
bool OverlayColour(const std::string& text, std::array<std::uint8_t, 3>& colour) {
    colour = {255, 255, 255};
    if (text.empty()) return true;
    std::array<int, 3> rgb{};
    if (!ParseColour(text, rgb)) return false;
    // Equal parts above 200 count as no overlay: RGB(201,201,201) stays white, while
    // RGB(200,200,200) is kept as a grey.
    if (rgb[0] == rgb[1] && rgb[1] == rgb[2] && rgb[0] > 200) return true;
    colour = {ColourByte(rgb[0]), ColourByte(rgb[1]), ColourByte(rgb[2])};
    return true;
}

// The font list of the section whose "** Section0 **" header had this many before it.
std::string DefaultFontList(std::int32_t headersBefore) {
    // Two digits at least: 3 headers before give "s03\wp.fnt" and 12 give "s12\wp.fnt". The path
    // is relative to the book folder and still has to go through FullPath.
    char path[32];
    std::snprintf(path, sizeof path, "s%02d\\wp.fnt", headersBefore);
    return path;
}

// to_chars writes the shortest text that reads back as the same float, such as 1.5 as "1.5", and
// uses a '.' whatever the locale. It adds no terminating zero, so the string is cut at the
// returned pointer.
std::string RealText(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// A numeric attribute: the setter gets field 2, or the attribute is refused.
void SetNumber(const v5r::FieldList& fields, Book& book,
               const std::function<void(std::int32_t)>& set) {
    // An empty or missing field passes as 0, so the setter is then called with 0 rather than the
    // attribute being refused.
    std::int32_t number = 0;
    if (!ParseNumber(Field(fields, 1), number)) {
        return Refuse(book, "Attribute with a bad number", fields.empty() ? "" : fields[0]);
    }
    set(number);
}

// A file attribute: the setter gets the full path, or the attribute is refused.
void SetFile(const v5r::FieldList& fields, Book& book,
             const std::function<void(const std::string&)>& set) {
    std::string path;
    if (FullPath(book, Field(fields, 1), path)) set(path);
}

// Anything but "ON", a missing field included, switches the attribute off.
bool IsOn(const v5r::FieldList& fields) { return v5r::AsciiUpperCopy(Field(fields, 1)) == "ON"; }

// Unlike OverlayColour, this keeps near-white greys as given: RGB(220,220,220) is set, not taken
// for white. A bad text leaves the section's colour as it was.
void SetOverlay(const v5r::FieldList& fields, Book& book, Section& section) {
    std::array<int, 3> colour{};
    if (!ParseColour(Field(fields, 1), colour)) return Refuse(book, "Bad colour", Field(fields, 1));
    section.SetOverlayRGB(ColourByte(colour[0]), ColourByte(colour[1]), ColourByte(colour[2]));
}

void AddSmartBookmark(const v5r::FieldList& fields, Book& book, Section& section) {
    const std::string label = Field(fields, 1);
    const std::string text = Field(fields, 3);
    // All three parts are required. The number is tested here because ParseNumber would otherwise
    // take an empty one for 0.
    if (label.empty() || Field(fields, 2).empty() || text.empty()) return;
    // SetNumber reads its number from field 1, but here it stands in field 2, so a two-field line
    // is built for it. The name in front serves the refusal message. The setter runs before
    // SetNumber returns, so capturing the locals by reference is sound.
    SetNumber(v5r::FieldList(Field(fields, 0) + "|" + Field(fields, 2), "|"), book,
              [&](std::int32_t number) {
                  section.AddSmartBookmark({label, number, text});
              });
}

// Null for a section of another kind; the PDF-only attributes then do nothing.
SectionPDF* AsPdf(Section& section) { return dynamic_cast<SectionPDF*>(&section); }

using Attribute = std::function<void(const v5r::FieldList&, Book&, Section&)>;

// The attribute lines of "** Section4.0 **" records other than banners and indexes.
const std::map<std::string, Attribute>& Section40Attributes() {
    // Built on the first call and shared from then on. The names are matched exactly, letter case
    // included, and a handler must not keep references to the line's fields, which last only for
    // the call.
    static const std::map<std::string, Attribute> attributes = {
        {"NumberOfColumns",
         [](const v5r::FieldList& f, Book& b, Section& s) {
             SetNumber(f, b, [&s](std::int32_t n) { s.SetColumnCount(n); });
         }},
        {"AlternateRenderFlags",
         [](const v5r::FieldList& f, Book& b, Section& s) {
             SetNumber(f, b, [&s](std::int32_t n) { s.SetAlternateRenderFlags(n); });
         }},
        {"SectionGroupType",
         [](const v5r::FieldList& f, Book& b, Section& s) {
             SetNumber(f, b, [&s](std::int32_t n) { s.SetGroupType(n); });
         }},
        {"DefaultColumnsToDisplay",
         [](const v5r::FieldList& f, Book&, Section& s) {
             s.SetColumnsToDisplay(static_cast<float>(f.GetReal(1)));
         }},
        {"SectionImage",
         [](const v5r::FieldList& f, Book& b, Section& s) {
             // The setter gets both paths: the resolved one to read from and the field as written,
             // which is what WriteSection40 puts back into the book file.
             SetFile(f, b, [&](const std::string& path) { s.ReadSectionImage(path, f[1]); });
         }},
        {"PopularHeading4.0",
         [](const v5r::FieldList& f, Book& b, Section& s) {
             SetFile(f, b, [&](const std::string& path) { s.SetPopularHeading(path, f[1]); });
         }},
        {"AlternateProductionFile",
         [](const v5r::FieldList& f, Book& b, Section& s) {
             SetFile(f, b, [&](const std::string& path) { s.SetAlternateProductionFile(path); });
         }},
        {"DefaultSection",
         [](const v5r::FieldList&, Book&, Section& s) {
             if (SectionPDF* pdf = AsPdf(s)) pdf->SetDefaultSection(true);
         }},
        {"DisableIncrementalAccess",
         [](const v5r::FieldList&, Book&, Section& s) {
             if (SectionPDF* pdf = AsPdf(s)) pdf->SetIncrementalAccess(false);
         }},
        {"UpperCaseKVView",
         [](const v5r::FieldList&, Book&, Section& s) { s.SetUpperCaseKvView(true); }},
        {"DisableFacingPages",
         [](const v5r::FieldList&, Book&, Section& s) { s.SetFacingPagesAllowed(false); }},
        {"FacingModeFlipped",
         [](const v5r::FieldList&, Book&, Section& s) { s.SetFacingModeFlipped(true); }},
        {"Interactivity",
         [](const v5r::FieldList& f, Book&, Section& s) { s.SetInteractivity(IsOn(f)); }},
        {"StripPageLabel",
         [](const v5r::FieldList& f, Book&, Section& s) { s.SetStripPageLabel(IsOn(f)); }},
        {"OverlayRGB", SetOverlay},
        {"SmartBookmark", AddSmartBookmark},
    };
    return attributes;
}

// A section of the group tree with its title and the group markers it is written with.
struct ListedSection {
    Section* section;
    std::string title;
};

// Lists the sections below the group in child order: a group's name and '>' go in front of
// its first section's title, and a '<' after its last one.
void ListSections(SectionGroup& group, std::string& openers, std::vector<ListedSection>& out) {
    // For a group G that holds A and B, the titles become "G>A" and "B<". With G holding only a
    // group H, and H only A, the single title is "G>H>A<<". The openers are shared down the
    // recursion so that outer names reach the first section however deep it lies.
    for (std::size_t i = 0; i < group.GetChildCount(); ++i) {
        SectionGroup* child = group.GetChild(i);
        if (auto* section = dynamic_cast<Section*>(child)) {
            out.push_back({section, openers + section->GetName()});
            openers.clear();
            continue;
        }
        // The closer goes on only when the group itself listed a section; otherwise it would land
        // on a section outside the group, or on the back of an empty list.
        const std::size_t before = out.size();
        openers += child->GetName() + ">";
        ListSections(*child, openers, out);
        if (out.size() > before) out.back().title += '<';
    }
}

}  // namespace

void BookSectionRecords::Install() {
    SectionRecords::Install(std::make_shared<BookSectionRecords>());
}

// The whole title is compared, in either letter case; the readers make no section for such a
// record.
bool BookSectionRecords::IsHelpSection(const std::string& title) {
    return v5r::AsciiUpperCopy(title) == "HELP";
}

// Decides the type for records that do not state one, and the order of the tests matters. Title
// "Government" in group "White Pages" is 3 only because the pairs come before the general "White
// Pages" test, which would give 7. In group "Yellow Pages" the same title is 4. A title that
// matches nothing, such as "Guide", is 4 with a map index file and 1 without. Names are compared
// with their letter case.
std::int32_t BookSectionRecords::ClassifySectionType(const std::string& title,
                                                     const std::string& group,
                                                     const std::string& mapIndexFile) {
    const bool whitePages = group == "White Pages";
    if (whitePages && title == "Residence") return 5;
    if (whitePages && title == "Business") return 6;
    if (whitePages && title == "Residence/Business") return 7;
    if (whitePages && title == "Government") return 3;
    const auto either = [&](const char* name) { return title == name || group == name; };
    if (either("White Pages")) return 7;
    if (either("Yellow Pages")) return 4;
    if (either("Government")) return 3;
    for (const char* word : {"Outlying", "Surrounding"}) {
        if (title.find(word) != std::string::npos || group.find(word) != std::string::npos) {
            return 7;
        }
    }
    return mapIndexFile.empty() ? 1 : 4;
}

// True means the header was known and its lines were consumed, even when the section was refused;
// refusals show only as load messages.
bool BookSectionRecords::Read(const std::string& header, std::istream& in, Book& book,
                              GroupStack& groups) {
    if (header == "** SectionKVP **" || header == "** SectionPDF **") {
        ReadPdfRecord(Kind::kPdf, in, book, groups);
    } else if (header == "** Section7 **") {
        ReadPdfRecord(Kind::kSection7, in, book, groups);
    } else if (header == "** Section4.0 **") {
        ReadPdfRecord(Kind::kSection40, in, book, groups);
    } else if (header == "** Section0 **") {
        ReadSection0(in, book, groups);
    } else {
        return BookImageRecords::Read(header, in, book);
    }
    return true;
}

// Strips the group markers from the title, then builds the section and hands it to the book, which
// places it and works off the closers. The returned pointer does not own the section; null means
// that it was refused and a load message was left.
SectionPDF* BookSectionRecords::MakeSectionPDF(Book& book, GroupStack& groups, PdfRecord record) {
    bool closersPresent = false;
    std::string closers;
    const std::string written = record.title;
    groups.ParseGroupMarkers(record.title, closersPresent, closers);
    std::string path;
    // The writer refuses a section without a title, so the reader does too.
    if (record.title.empty()) Refuse(book, "Section without a title", written);
    if (record.title.empty() || !FullPath(book, record.file, path)) {
        // The refused section's title may have ended groups. Closing them here keeps later
        // sections from being placed one level too deep.
        for (char c : closers) {
            if (c == '<') groups.Close();
        }
        return nullptr;
    }
    // The group name is taken from the stack after the markers were parsed, so it is the group the
    // section is about to go into.
    const std::int32_t type =
        record.typeGiven
            ? record.type
            : ClassifySectionType(record.title, groups.Top().GetName(), record.mapIndexFile);
    auto section = std::make_unique<SectionPDF>(record.title, type, &book, path, record.file,
                                                record.recordNumber, record.aggregate);
    std::string mapPath;
    // A map file outside the book folder costs the section only this index, not its place in the
    // book.
    if (!record.mapIndexFile.empty() && FullPath(book, record.mapIndexFile, mapPath)) {
        section->AddIndex(MakeRecordedIndex("Business Name", 1, type, Index::kMapFile,
                                            {mapPath, {}, {}, record.mapIndexFile, {}, {}}, false,
                                            nullptr));
    }
    // Records that state their type bring their own "Index4.0" lines, so a default index would
    // come on top of those. For the others it follows the map index: a type 4 section with a map
    // file gets "Business Name" and then "Business Heading".
    if (!record.typeGiven) AddDefaultIndex(*section);
    return static_cast<SectionPDF*>(book.PlaceSection(groups, std::move(section), closers));
}

// The first line holds the section and its fields depend on the header. "** Section4.0 **" has
// title, type, file, record number and aggregate word; the others have title and file, and
// Kind::kPdf also a map index file in field 4.
void BookSectionRecords::ReadPdfRecord(Kind kind, std::istream& in, Book& book,
                                       GroupStack& groups) {
    std::string line;
    ReadRecordLine(in, line);
    const v5r::FieldList fields(line, "|");
    PdfRecord record;
    record.title = Field(fields, 0);
    Section* section = nullptr;
    bool usable = !IsHelpSection(record.title);
    if (kind == Kind::kSection40) {
        record.typeGiven = true;
        record.file = Field(fields, 2);
        record.aggregate = IsAggregateWord(Field(fields, 4));
        if (!ParseNumber(Field(fields, 1), record.type) ||
            !ParseNumber(Field(fields, 3), record.recordNumber)) {
            Refuse(book, "Section record with a bad number", line);
            usable = false;
        }
    } else {
        record.file = Field(fields, 1);
        if (kind == Kind::kPdf) record.mapIndexFile = Field(fields, 4);
    }
    if (usable) section = MakeSectionPDF(book, groups, std::move(record));
    // Called even without a section, because the attribute lines must be consumed before the next
    // header can be read.
    ReadAttributes(kind, in, book, section);
}

void BookSectionRecords::ReadSection0(std::istream& in, Book& book, GroupStack& groups) {
    // Counted before anything can be refused, since the default font list depends on the record's
    // position: a skipped or help record still uses up its number.
    const std::int32_t headersBefore = groups.CountSection0Header();
    // Five lines are fixed: title, kind, file, one that is not used here, and overlay colour. Up
    // to two more may follow, the first being the font list; lines after those are attributes.
    std::vector<std::string> lines(5);
    for (std::string& line : lines) ReadRecordLine(in, line);
    for (int optional = 0; optional < 2 && NextIsRecord(in); ++optional) {
        ReadRecordLine(in, lines.emplace_back());
    }
    Section* section = nullptr;
    std::int32_t kind = 0;
    if (IsHelpSection(lines[0])) {
        // Help sections make nothing.
    } else if (!ParseNumber(lines[1], kind) || kind < 2 || kind > 5) {
        Refuse(book, "Section kind not available", lines[1]);
    } else if (kind >= 4) {
        PdfRecord record;
        record.title = lines[0];
        record.file = lines[2];
        section = MakeSectionPDF(book, groups, std::move(record));
    } else {
        KvfRecord record;
        record.title = lines[0];
        // Kind 2 makes a section of type 5 and kind 3 one of type 3, the government case. Kinds 4
        // and 5 were taken above as PDF sections, whose type is worked out from title and group.
        record.type = kind == 3 ? 3 : 5;
        record.indexFile = lines[2];
        record.fontList = lines.size() > 5 ? lines[5] : std::string();
        if (record.fontList.empty()) record.fontList = DefaultFontList(headersBefore);
        // A bad colour is only reported; the section is still made, with white.
        if (!OverlayColour(lines[4], record.colour)) Refuse(book, "Bad colour", lines[4]);
        section = MakeSectionKVF(book, groups, std::move(record));
    }
    ReadAttributes(Kind::kSection0, in, book, section);
}

// Builds the index before the section, because the first page, the page count and, outside
// government lists, the section type all come from the list file. As in MakeSectionPDF, the book
// takes ownership and null means refused.
SectionKVF* BookSectionRecords::MakeSectionKVF(Book& book, GroupStack& groups, KvfRecord record) {
    bool closersPresent = false;
    std::string closers;
    const std::string written = record.title;
    groups.ParseGroupMarkers(record.title, closersPresent, closers);
    // Every way out without a section goes through here so that its groups are closed. An empty
    // reason adds no message, for the case where FullPath has already left one.
    const auto refuse = [&](const std::string& why, const std::string& text) -> SectionKVF* {
        if (!why.empty()) Refuse(book, why, text);
        for (char c : closers) {
            if (c == '<') groups.Close();
        }
        return nullptr;
    };
    if (record.title.empty()) return refuse("Section without a title", written);
    std::string fontList;
    std::string indexPath;
    if (!FullPath(book, record.fontList, fontList) ||
        !FullPath(book, record.indexFile, indexPath)) {
        return refuse({}, {});
    }
    const bool government = record.type == 3;
    RecordedIndex::Record list;
    list.name = government ? "Government" : "Name";
    list.roleId = government ? 3 : 1;
    list.sectionType = record.type;
    list.kind = government ? Index::kGovernment : Index::kPageRange;
    list.files.main = indexPath;
    list.files.writtenMain = record.indexFile;
    std::unique_ptr<RecordedIndex> index = RecordedIndex::Make(std::move(list));
    std::optional<RecordedIndex::ListedPages> pages;
    // A list that cannot be read costs only its own section: the fault is recorded on the book and
    // the remaining records are still read.
    try {
        pages = index->GetListedPages();
    } catch (const v5r::FileFault& fault) {
        book.AddSectionFault(fault);
        return refuse("Section list that cannot be read", record.indexFile);
    }
    if (!pages || pages->pageCount <= 0) {
        return refuse("Section list without pages", record.indexFile);
    }
    // A government section stays type 3; for others the type found in the list replaces the 5
    // given by the record.
    const std::int32_t type = government ? record.type : pages->sectionType;
    const std::string base = book.GetFolder() + book.GetSeparator();
    // Keeps the trailing slash: "/book/s03/wp.fnt" gives "/book/s03/". Without a '/' rfind returns
    // npos, which wraps to 0 with the 1 added, and the folder is empty.
    const std::string pageFolder = fontList.substr(0, fontList.rfind('/') + 1);
    const auto [red, green, blue] = record.colour;
    auto section = std::make_unique<SectionKVF>(record.title, pageFolder, type, pages->firstPage,
                                                pages->pageCount, &book, fontList, base + "xtr/",
                                                KVF::RgbColour{red, green, blue});
    // The index was made without an owner, as the section did not exist yet. The pointer stays
    // good through the moves below, which pass on ownership but leave the object where it is.
    if (!government) index->SetSection(section.get());
    section->AddIndex(std::move(index));
    return static_cast<SectionKVF*>(book.PlaceSection(groups, std::move(section), closers));
}

void BookSectionRecords::ReadAttributes(Kind kind, std::istream& in, Book& book, Section* section) {
    // The banners of one section's lines share one HTML page.
    const std::shared_ptr<v5r::TempFile> htmlPage =
        section ? BookImageRecords::NewHtmlPage() : nullptr;
    std::string line;
    // The test comes first so that the line opening the next record stays in the stream for the
    // caller.
    while (NextIsRecord(in) && ReadRecordLine(in, line)) {
        if (section) ReadAttribute(kind, v5r::FieldList(line, "|"), book, htmlPage, *section);
    }
}

void BookSectionRecords::ReadAttribute(Kind kind, const v5r::FieldList& fields, Book& book,
                                       const std::shared_ptr<v5r::TempFile>& htmlPage,
                                       Section& section) {
    const std::string first = Field(fields, 0);
    // "General" is a banner line under every header, "Banner" only under the two named here.
    if (first == "General" ||
        (first == "Banner" && (kind == Kind::kSection7 || kind == Kind::kSection40))) {
        AddBannerLine(fields, book, section, htmlPage);
        return;
    }
    if (kind == Kind::kSection7 && first == "Index") {
        std::string path;
        if (!FullPath(book, Field(fields, 2), path)) return;
        section.AddIndex(MakeRecordedIndex("", 1, section.GetSectionType(), Index::kMapFile,
                                           {path, {}, {}, Field(fields, 2), {}, {}}, false,
                                           nullptr));
        return;
    }
    // The other headers know no further attributes, so their remaining lines are passed over.
    // Under "** Section4.0 **" an unknown name is likewise ignored without a message.
    if (kind != Kind::kSection40) return;
    if (first == "Index4.0") return AddIndex40(fields, book, section);
    const auto& attributes = Section40Attributes();
    const auto attribute = attributes.find(first);
    if (attribute != attributes.end()) attribute->second(fields, book, section);
}

// The line's fields are name, role, format, main file, language, flat file and compressed flat
// file, counted from 1. Article and outline indexes are made from the section itself and need no
// files. For the rest the main file must resolve, and so must each optional file that is named, or
// the whole index is dropped.
void BookSectionRecords::AddIndex40(const v5r::FieldList& fields, Book& book, Section& section) {
    std::int32_t role = 0;
    std::int32_t format = 0;
    if (!ParseNumber(Field(fields, 2), role) || !ParseNumber(Field(fields, 3), format)) {
        return Refuse(book, "Index record with a bad number", Field(fields, 1));
    }
    const std::string name = Field(fields, 1);
    const std::string language = Field(fields, 5);
    const std::int32_t type = section.GetSectionType();
    if (format == Index::kArticle || format == Index::kOutline) {
        section.AddIndex(
            MakeRecordedIndex(name, role, type, format, {}, false, &section, language));
        return;
    }
    RecordedIndex::Files files;
    if (!FullPath(book, Field(fields, 4), files.main)) return;
    files.writtenMain = Field(fields, 4);
    files.writtenFlat = Field(fields, 6);
    files.writtenCompressedFlat = Field(fields, 7);
    if (!files.writtenFlat.empty() && !FullPath(book, files.writtenFlat, files.flat)) return;
    if (!files.writtenCompressedFlat.empty() &&
        !FullPath(book, files.writtenCompressedFlat, files.compressedFlat)) {
        return;
    }
    // Tested on the format as written, before FileIndexKind changes it: a kPageRange line also
    // becomes a map file index, but never an aggregate one.
    const bool aggregate = format == Index::kMapFile && section.IsAggregate();
    section.AddIndex(MakeRecordedIndex(name, role, type, FileIndexKind(format), std::move(files),
                                       aggregate, nullptr, language));
}

// Free text keeps its kind; every other format, unknown numbers included, is opened as a map file.
std::int32_t BookSectionRecords::FileIndexKind(std::int32_t format) {
    switch (format) {
    case Index::kFreeText:
        return Index::kFreeText;
    case Index::kMapFile:
    case Index::kPageRange:
    case Index::kGovernment:
    case Index::kPowerSearch:
    default:
        return Index::kMapFile;
    }
}

void BookSectionRecords::AddBannerLine(const v5r::FieldList& fields, Book& book, Section& section,
                                       const std::shared_ptr<v5r::TempFile>& htmlPage) {
    std::int32_t seconds = 0;
    // An empty or missing time counts as 0 seconds; only text that is not a number refuses the
    // banner.
    if (!ParseNumber(Field(fields, 4), seconds)) {
        return Refuse(book, "Banner with a bad number", Field(fields, 1));
    }
    std::optional<Banner> banner = BookImageRecords::BannerOfLine(fields, book, seconds, htmlPage);
    if (banner) section.AddBanner(std::move(*banner));
}

// Drops the banners, logos and databases but leaves the cover, brochure insert and brand in place.
// A book without images is left as it is.
void BookSectionRecords::Unload(Book& book) {
    const std::shared_ptr<BookImages> images = book.PeekImages();
    if (!images) return;
    images->globalBanners.clear();
    images->logos.clear();
    images->databases.clear();
}

void BookSectionRecords::Write(Book& book, AtomicTextFile& file) {
    BookImageRecords::Write(book, file);
    std::vector<ListedSection> listed;
    std::string openers;
    // Markers are worked out over the whole tree before any section is written, as a title depends
    // on its neighbours in the group.
    ListSections(book, openers, listed);
    for (ListedSection& entry : listed) {
        // Sections for which TestAll holds get no record, and neither do sections other than PDF
        // ones.
        if (entry.section->TestAll()) continue;
        if (auto* pdf = dynamic_cast<SectionPDF*>(entry.section)) {
            WriteSection40(file, book, *pdf, entry.title);
        }
    }
}

// Saves the section's document and then writes its record and attribute lines in the form that
// ReadPdfRecord and ReadAttribute take apart again.
void BookSectionRecords::WriteSection40(AtomicTextFile& file, Book& book, SectionPDF& section,
                                        const std::string& title) {
    CheckRecordText(section.GetName(), "Kv::Book::WriteSection40(). Title", true, false);
    // The plain name is checked, not the title passed in, which carries markers on purpose. A '<'
    // or '>' in the name would be read back as group structure.
    if (section.GetName().find_first_of("<>") != std::string::npos) {
        throw V5R_EXCEPTION("Kv::Book::WriteSection40(). Title with a group marker: \"" +
                            section.GetName() + "\"");
    }
    // A section without a file gets a new folder and file named by a free code: with code "AB" and
    // separator '/', "AB/AB.KVP". Saving must come before the record is put together, since the
    // record takes its file name from the section.
    if (section.GetPdfFileName().empty()) {
        const std::string code = TakeFreeSectionCode(book);
        const std::string separator = book.GetSeparator();
        const std::string name = code + separator + code + ".KVP";
        section.SaveDocument(book.GetFolder() + separator + name, name);
    } else {
        section.SaveDocument({}, {});
    }
    file.WriteLine("** Section4.0 **");
    std::string record =
        title + "|" + std::to_string(section.GetSectionType()) + "|" + section.GetPdfFileName();
    // Left out when 0, which is what the reader makes of a missing field. A full line looks like
    // "G>A|4|AB/AB.KVP|7".
    if (section.GetRecordNumber() != 0) record += "|" + std::to_string(section.GetRecordNumber());
    file.WriteLine(record);
    for (std::size_t i = 0; i < section.GetIndexCount(); ++i) {
        const Index* index = section.GetIndex(i);
        // Recorded indexes keep their language code and files, so a saved book reads back whole.
        if (const auto* recorded = dynamic_cast<const RecordedIndex*>(index)) {
            file.WriteLine("Index4.0|" + recorded->RecordText());
            continue;
        }
        std::ostringstream descriptor;
        index->WriteDescriptor(descriptor);
        file.WriteLine("Index4.0|" + descriptor.str());
    }
    // Zero columns and, below, a display width of zero or less are not written; reading then
    // leaves the section's own defaults.
    if (section.GetColumnCount() != 0) {
        file.WriteLine("NumberOfColumns|" + std::to_string(section.GetColumnCount()));
    }
    if (section.GetColumnsToDisplay() > 0) {
        file.WriteLine("DefaultColumnsToDisplay|" + RealText(section.GetColumnsToDisplay()));
    }
    if (section.GetSectionImage()) file.WriteLine("SectionImage|" + section.GetSectionImageName());
    for (const Banner& banner : section.GetSortedBanners()) {
        file.WriteLine(BookImageRecords::BannerLine(banner));
    }
    if (!section.GetPopularHeadingName().empty()) {
        file.WriteLine("PopularHeading4.0|" + section.GetPopularHeadingName());
    }
    if (section.IsDefaultSection()) file.WriteLine("DefaultSection");
}

}  // namespace Kv
