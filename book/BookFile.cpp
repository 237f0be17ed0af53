// The book file of a book: its reader and its writer.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <system_error>

#include "book/AtomicTextFile.h"
#include "book/Book.h"
#include "book/GroupStack.h"
#include "book/NewFolders.h"
#include "book/SectionRecords.h"
#include "book/TextRecords.h"
#include "support/core/Ascii.h"
#include "support/core/FieldList.h"
#include "support/core/NumberText.h"
#include "support/core/Paths.h"
#include "support/core/V5R_Exception.h"

namespace Kv {

namespace {

// Takes its own copy of the text so that it can upper-case it. An unknown word gives 0, a style
// for which WriteBookFile writes no record.
std::int32_t LinkStyleOf(std::string text) {
    v5r::ToAsciiUpper(text);
    if (text == "INVISIBLE") return 1;
    if (text == "UNDERLINE") return 2;
    if (text == "BOX") return 3;
    return 0;
}

// A record with fewer fields than expected reads as if the absent ones were empty.
std::string FieldOr(const v5r::FieldList& fields, std::size_t i) {
    return i < fields.size() ? fields[i] : std::string();
}

std::string ColourText(const std::array<std::uint8_t, 3>& colour) {
    return "RGB(" + std::to_string(colour[0]) + "," + std::to_string(colour[1]) + "," +
           std::to_string(colour[2]) + ")";
}

}  // namespace

void Book::ReadLinkStyle(std::istream& in, std::int32_t& style) {
    std::string line;
    ReadRecordLine(in, line);
    style = LinkStyleOf(line);
}

void Book::ReadSelectionRGB(std::istream& in) {
    std::string line;
    ReadRecordLine(in, line);
    int values[3] = {0, 0, 0};
    // All three numbers must be read, otherwise the colour the book already has stays.
    if (std::sscanf(line.c_str(), "RGB(%d,%d,%d)", &values[0], &values[1], &values[2]) != 3) return;
    for (int i = 0; i < 3; ++i) {
        // Out-of-range parts are clamped, not cut to their low byte: 300 becomes 255 and -5
        // becomes 0.
        selectionColour_[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(values[i] < 0     ? 0
                                      : values[i] > 255 ? 255
                                                        : values[i]);
    }
}

void Book::ReadBookType(std::istream& in) {
    static const std::map<std::string, std::int32_t> kinds = {
        {"PHONEBOOK", 1}, {"CATALOG", 2}, {"TEXTBOOK", 3}, {"MAGAZINE", 4}};
    std::string line;
    while (NextIsRecord(in) && ReadRecordLine(in, line)) {
        auto kind = kinds.find(v5r::AsciiUpperCopy(line));
        // The last line read here wins. WriteBookFile stores the type as a number, so a text
        // outside the table, such as "3", goes through the number parser instead.
        bookType_ = kind != kinds.end() ? kind->second : v5r::ParseLeadingInt(line);
    }
}

// Works by dispatch: a line that equals a header in the map runs its reader, which consumes the
// lines that follow from the same stream. Other lines are offered to the section records along
// with the book and the open groups. Bad lines do not make it fail; they show in the flag and the
// load messages.
bool Book::ReadBookFile(std::istream& in) {
    using Reader = std::function<void()>;
    std::string line;
    // Overwrites the shared line buffer, which held the header. That is harmless because the map
    // lookup is finished before a reader runs.
    const auto one = [&in, &line] {
        ReadRecordLine(in, line);
        return line;
    };
    const std::map<std::string, Reader> readers = {
        {"** LinkStyle **", [&] { ReadLinkStyle(in, linkStyle_); }},
        {"** LinkStyleOutsideArticles **", [&] { ReadLinkStyle(in, linkStyleOutsideArticles_); }},
        {"** SelectionRGB **", [&] { ReadSelectionRGB(in); }},
        {"** MinimumAppVersion **", [&] { minimumAppVersion_ = v5r::Version(one()); }},
        {"** CompanyCode **", [&] { companyCode_ = v5r::AsciiUpperCopy(one()); }},
        {"** IYPBookInfo **",
         [&] {
             const v5r::FieldList fields(one(), "|");
             iypInfo1_ = FieldOr(fields, 0);
             iypInfo2_ = FieldOr(fields, 1);
         }},
        {"** NextAutoSectionCode **", [&] { nextAutoSectionCode_ = one(); }},
        {"** BookType **", [&] { ReadBookType(in); }},
        {"** ProductionMode **",
         [&] {
             const v5r::FieldList fields(one(), "|");
             productionMode_ = v5r::AsciiUpperCopy(FieldOr(fields, 0));
             productionFile2_ = FieldOr(fields, 1);
             productionFile3_ = FieldOr(fields, 2);
             productionFile4_ = FieldOr(fields, 3);
         }},
    };
    const std::shared_ptr<SectionRecords> sectionRecords = SectionRecords::Require("Book::Load()");
    // The stack starts from the book itself, the root of the group tree into which PlaceSection
    // puts the sections.
    GroupStack groups(*this);
    while (ReadRecordLine(in, line)) {
        auto reader = readers.find(line);
        if (reader != readers.end()) {
            reader->second();
        } else if (!sectionRecords->Read(line, in, *this, groups) && IsGarbled(line)) {
            // Reached only when nobody took the line and it is garbled; an unknown but readable
            // line is skipped without a message.
            unreadableRecords_ = true;
            AddLoadMessage("Book::Load(). Unreadable line in " + fileName_);
        }
        // Ends the loop when the last line had no line break, or when a reader has already used up
        // the stream.
        if (in.eof()) break;
    }
    return true;
}

void Book::CheckTexts() const {
    CheckRecordText(GetTitle(), "Book::Save(). Title", false);
    CheckRecordText(companyCode_, "Book::Save(). Company code", false);
    CheckRecordText(nextAutoSectionCode_, "Book::Save(). Next section code", false);
    // These six are joined with '|' in the file and split on it when read, so a '|' inside one
    // would shift the rest: "a|b" as the first info would come back as "a" and "b".
    for (const std::string* field : {&iypInfo1_, &iypInfo2_, &productionMode_, &productionFile2_,
                                     &productionFile3_, &productionFile4_}) {
        CheckRecordText(*field, "Book::Save(). Field", true);
    }
}

// Each header must match a key in ReadBookFile letter for letter, or the setting is lost on the
// next load. Values equal to a new book's defaults, such as link style 0 and book type 1, are left
// out.
void Book::WriteBookFile(AtomicTextFile& file) const {
    file.WriteLine("** Title **");
    file.WriteLine(GetTitle());
    static const char* const kStyles[] = {"INVISIBLE", "UNDERLINE", "BOX"};
    if (linkStyle_ >= 1 && linkStyle_ <= 3) {
        file.WriteLine("** LinkStyle **");
        // Styles count from 1 and the array from 0: style 2 writes "UNDERLINE", which LinkStyleOf
        // turns back into 2.
        file.WriteLine(kStyles[linkStyle_ - 1]);
    }
    // The settings below are written too, so that a saved book reads back whole.
    if (linkStyleOutsideArticles_ >= 1 && linkStyleOutsideArticles_ <= 3) {
        file.WriteLine("** LinkStyleOutsideArticles **");
        file.WriteLine(kStyles[linkStyleOutsideArticles_ - 1]);
    }
    if (bookType_ != 1) {
        file.WriteLine("** BookType **");
        file.WriteLine(std::to_string(bookType_));
    }
    // One filled field is enough to write both, because position tells them apart: an empty first
    // and "x" second give "|x".
    if (!iypInfo1_.empty() || !iypInfo2_.empty()) {
        file.WriteLine("** IYPBookInfo **");
        file.WriteLine(iypInfo1_ + "|" + iypInfo2_);
    }
    if (!productionMode_.empty() || !productionFile2_.empty() || !productionFile3_.empty() ||
        !productionFile4_.empty()) {
        file.WriteLine("** ProductionMode **");
        file.WriteLine(productionMode_ + "|" + productionFile2_ + "|" + productionFile3_ + "|" +
                       productionFile4_);
    }
    file.WriteLine("** MinimumAppVersion **");
    file.WriteLine(std::to_string(minimumAppVersion_.major) + "." +
                   std::to_string(minimumAppVersion_.minor) + "." +
                   std::to_string(minimumAppVersion_.build));
    file.WriteLine("** CompanyCode **");
    file.WriteLine(companyCode_);
    file.WriteLine("** SelectionRGB **");
    file.WriteLine(ColourText(selectionColour_));
}

void Book::WriteNextSectionCode(AtomicTextFile& file) const {
    // This is the code a new book starts with, so leaving the record out loses nothing.
    if (nextAutoSectionCode_ == "AAAAAAAA") return;
    file.WriteLine("** NextAutoSectionCode **");
    file.WriteLine(nextAutoSectionCode_);
}

// The order matters: texts are checked before the path changes or a file is opened, so a refused
// text leaves both alone. A book that is not loaded has no content in memory to write and counts
// as saved.
bool Book::Save(const v5r::Version& appVersion, const std::string& newPath) {
    if (!loaded_) return true;
    // A book that left out sections it could not read would write its file without them.
    if (!sectionFaults_.empty()) return false;
    CheckTexts();
    if (!newPath.empty()) {
        SetPath(newPath);
    } else if (folder_.empty()) {
        return false;
    }
    // Tested after SetPath, so it covers a new path as well as the book's present folder.
    if (v5r::IsUrl(folder_)) return false;
    NewFolders folders(v5r::ResolvePathNoCase(folder_));
    // Must come before WriteBookFile, which writes this version into the file.
    minimumAppVersion_ = appVersion;
    // No separator is added between folder and name, so the resolved folder has to end in one.
    AtomicTextFile file(v5r::ResolvePathNoCase(folder_) + fileName_);
    const std::shared_ptr<SectionRecords> records = SectionRecords::Require("Book::Save()");
    if (!file.IsOpen()) return false;
    WriteBookFile(file);
    records->Write(*this, file);
    // Writing the section records names new sections' files and advances the code.
    WriteNextSectionCode(file);
    if (!file.Commit()) return false;
    // Reached only once the file is committed; each earlier return or exception leaves without
    // keeping the new folders.
    folders.Keep();
    return true;
}

}  // namespace Kv
