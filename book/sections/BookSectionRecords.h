#pragma once
// The book file's section and index records: the reader that makes PDF sections with their
// indexes, banners and attributes from "** SectionKVP **", "** SectionPDF **", "** Section7 **",
// "** Section4.0 **" and "** Section0 **" records and page-description sections from
// "** Section0 **" records of kinds 2 and 3, nesting them into groups by the title's
// markers, and the writer of "** Section4.0 **" records.
//
// A record that cannot be used (an unknown section kind, a file that is missing or lies outside
// the book's folder, a number that is not one) makes nothing; its text goes to the book's load
// messages and the records after it are read as usual.

#include <array>
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "book/SectionRecords.h"
#include "support/core/FieldList.h"
#include "support/core/TempFile.h"

namespace Kv {

class Book;
class GroupStack;
class Section;
class SectionKVF;
class SectionPDF;

class BookSectionRecords : public SectionRecords {
public:
    // Installs the reader for every book of the process.
    static void Install();

    bool Read(const std::string& header, std::istream& in, Book& book, GroupStack& groups) override;
    void Write(Book& book, AtomicTextFile& file) override;
    // Empties the global banners, the logos and the databases; the cover, the brochure insert
    // and the brand stay until the next load replaces them.
    void Unload(Book& book) override;

    // The section type that a title and the name of its group give.
    static std::int32_t ClassifySectionType(const std::string& title, const std::string& group,
                                            const std::string& mapIndexFile);
    static bool IsHelpSection(const std::string& title);

    // The arguments of a PDF section made from a record.
    struct PdfRecord {
        std::string title;
        std::string file;
        std::int32_t type = 0;
        bool typeGiven = false;
        std::string mapIndexFile;
        std::int32_t recordNumber = 0;
        bool aggregate = false;
    };
    // Null, with a load message, when the record is refused.
    static SectionPDF* MakeSectionPDF(Book& book, GroupStack& groups, PdfRecord record);

    // The arguments of a page-description section made from a "** Section0 **" record.
    struct KvfRecord {
        std::string title;
        // 5 (residence, the list file may give another) or 3 (government).
        std::int32_t type = 5;
        // The header file ("wp.fnt"); its folder holds the pages.
        std::string fontList;
        // The page-range name list, or the government list for type 3.
        std::string indexFile;
        std::array<std::uint8_t, 3> colour{255, 255, 255};
    };
    // Null, with a load message, when the record is refused: a file outside the book's folder,
    // or a list that gives no pages.
    static SectionKVF* MakeSectionKVF(Book& book, GroupStack& groups, KvfRecord record);

private:
    enum class Kind { kPdf, kSection7, kSection40, kSection0 };

    static void ReadPdfRecord(Kind kind, std::istream& in, Book& book, GroupStack& groups);
    static void ReadSection0(std::istream& in, Book& book, GroupStack& groups);
    static void ReadAttributes(Kind kind, std::istream& in, Book& book, Section* section);
    static void ReadAttribute(Kind kind, const v5r::FieldList& fields, Book& book,
                              const std::shared_ptr<v5r::TempFile>& htmlPage,
                              Section& section);
    static void AddIndex40(const v5r::FieldList& fields, Book& book, Section& section);
    // The kind made for an "Index4.0" line that names a file: free text stays free text; the
    // page-range, government and power-search numbers, and numbers that name no kind, are read
    // as map-file indexes, as the book file defines them.
    static std::int32_t FileIndexKind(std::int32_t format);
    static void AddBannerLine(const v5r::FieldList& fields, Book& book, Section& section,
                              const std::shared_ptr<v5r::TempFile>& htmlPage);
    static void WriteSection40(AtomicTextFile& file, Book& book, SectionPDF& section,
                               const std::string& title);
};

}  // namespace Kv
