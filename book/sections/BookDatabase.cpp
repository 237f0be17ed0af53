/*
 * Keeps the two installed makers in file-wide variables under one mutex and turns a record into a
 * database by calling the matching one. Install must come before the records are read, or the Make
 * calls return null.
 */
#include "book/sections/BookDatabase.h"

#include <mutex>

namespace Kv {

namespace {

std::mutex makersMutex;
BookDatabase::SchemaMaker schemaMaker;
BookDatabase::SectionMaker sectionMaker;

}  // namespace

void BookDatabase::Install(SchemaMaker schema, SectionMaker section) {
    const std::lock_guard lock(makersMutex);
    schemaMaker = std::move(schema);
    sectionMaker = std::move(section);
}

std::unique_ptr<BookDatabase> BookDatabase::MakeFromSchema(const std::string& name,
                                                           const std::string& folder,
                                                           const std::string& schemaFile) {
    SchemaMaker maker;
    {
        // Copying lets the maker run with the mutex released, so a slow one holds up no other
        // thread.
        const std::lock_guard lock(makersMutex);
        maker = schemaMaker;
    }
    return maker ? maker(name, folder, schemaFile) : nullptr;
}

std::unique_ptr<BookDatabase> BookDatabase::MakeFromSection(std::istream& lines,
                                                            const std::string& folder) {
    SectionMaker maker;
    {
        const std::lock_guard lock(makersMutex);
        maker = sectionMaker;
    }
    return maker ? maker(lines, folder) : nullptr;
}

}  // namespace Kv
