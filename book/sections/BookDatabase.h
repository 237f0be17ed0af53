#pragma once
// A power-search database named by a book file, as the book knows it: the database layer
// above installs the makers at start-up, before books are read, and the book reader makes its
// "** Database **" and "** SectionDB **" records into databases through them. Without
// installed makers the records are kept for writing back and make no database.

#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace Kv {

class Index;

class BookDatabase {
public:
    // A database over a schema file inside the book's folder.
    using SchemaMaker = std::function<std::unique_ptr<BookDatabase>(
        const std::string& name, const std::string& folder, const std::string& schemaFile)>;
    // A database from a record's lines after its header; null when the lines make none.
    using SectionMaker = std::function<std::unique_ptr<BookDatabase>(std::istream& lines,
                                                                     const std::string& folder)>;

    BookDatabase() = default;
    virtual ~BookDatabase() = default;
    BookDatabase(const BookDatabase&) = delete;
    BookDatabase& operator=(const BookDatabase&) = delete;

    // Safe from any thread.
    static void Install(SchemaMaker schemaMaker, SectionMaker sectionMaker);
    // Null when no maker is installed.
    static std::unique_ptr<BookDatabase> MakeFromSchema(const std::string& name,
                                                        const std::string& folder,
                                                        const std::string& schemaFile);
    static std::unique_ptr<BookDatabase> MakeFromSection(std::istream& lines,
                                                         const std::string& folder);

    virtual const std::string& GetName() const = 0;
    // The first field index; null, with the at-end flag set, when there is none.
    virtual Index* FirstFieldIndex() = 0;
    // Appends what is missing; true when nothing is.
    virtual bool Validate(std::vector<std::string>& messages) = 0;
};

}  // namespace Kv
