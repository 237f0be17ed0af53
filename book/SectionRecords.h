#pragma once
// The reader and writer of the book file's section and index records. The sections and their
// indexes are kinds of a layer above the book model, so that layer installs its reader once at
// start-up (Kv::Libraries::Start); without one a book refuses to load or save.

#include <istream>
#include <memory>
#include <string>

namespace Kv {

class AtomicTextFile;
class Book;
class GroupStack;

class SectionRecords {
public:
    SectionRecords() = default;
    virtual ~SectionRecords() = default;
    SectionRecords(const SectionRecords&) = delete;
    SectionRecords& operator=(const SectionRecords&) = delete;

    // Reads the record that the header opens and the attribute lines after it; false when the
    // header is not one of the section or index headers.
    virtual bool Read(const std::string& header, std::istream& in, Book& book,
                      GroupStack& groups) = 0;
    // Writes the book's section records.
    virtual void Write(Book& book, AtomicTextFile& file) = 0;
    // Drops what an unload of the book empties of what the records made for it.
    virtual void Unload(Book& book) = 0;

    // The process-wide reader; null when none is installed.
    static void Install(std::shared_ptr<SectionRecords> records);
    static std::shared_ptr<SectionRecords> Installed();
    // The installed reader; throws, naming the caller, when none is installed, so that a book
    // is never read or saved without its sections.
    static std::shared_ptr<SectionRecords> Require(const std::string& caller);
};

}  // namespace Kv
