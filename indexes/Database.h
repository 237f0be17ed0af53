#pragma once
// A power-search database of a book: tables of listing records in flat files, with keyed
// indexes over some of their fields. A database named by a "** Database **" book line reads its
// schema file the first time it is used; one from a "** SectionDB **" record gets its table
// from the record's lines at once (ReadSection). The database owns its tables.
//
// Schema file, one record a line, fields separated by '|', read up to a line that begins
// with '*':
//   Table|<table name>|<flat file>        starts the table (one a file)
//   Field|<name>|<number>|<index file>|<second index file>
// A record's n-th field belongs to the n-th field line; other lines are passed over, but a
// line of garbled bytes makes the schema damaged. Used by one thread at a time.

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "book/sections/BookDatabase.h"
#include "indexes/DBTable.h"

namespace Kv {

class Index;

class Database : public BookDatabase {
public:
    // A database with a schema file, read on first use.
    Database(std::string name, std::string folder, std::string schemaFile);
    // A database without a schema file: its tables are added by the book reader.
    Database(std::string name, std::string folder);
    ~Database() override;

    // Makes book files create this class for their "** Database **" and "** SectionDB **"
    // records.
    static void Install();

    // A database from a "** SectionDB **" record: the line after the header (name, a number,
    // flat file) and its "Field" lines up to the next line that begins with '*'.
    static std::unique_ptr<Database> ReadSection(std::istream& in, const std::string& folder);

    // Reads the schema once; a schema that cannot be opened, read, holds garbled lines or
    // names no table throws v5r::FileFault and is tried again on the next use.
    void Load();
    // Loads when needed; a position beyond the tables throws std::out_of_range.
    DBTable* GetTable(std::size_t position);
    std::size_t GetTableCount();
    void AddTable(std::unique_ptr<DBTable> table);
    // The first index of every field of the schema, in schema order; null and the at-end flag
    // set when there is none.
    Index* FirstFieldIndex() override;
    bool IsAtEnd() const { return atEnd_; }
    // True when the schema file exists, or the database has none.
    bool Validate(std::vector<std::string>& messages) override;
    // The folder's last '\', else its last '/', else its last ':'; '/' for a folder without
    // any of them.
    std::string GetSeparator() const;
    // The file inside the folder; empty when the name would lead outside it.
    std::string PathOf(const std::string& file) const;

    const std::string& GetName() const override { return name_; }
    const std::string& GetFolder() const { return folder_; }
    const std::string& GetSchemaPath() const { return schemaPath_; }
    bool IsLoaded() const { return loaded_; }

private:
    void ParseSchema(std::istream& in);
    // The next line of the schema's record (see NextRecordLine); throws v5r::FileFault for a
    // line that holds no text.
    bool NextSchemaLine(std::istream& in, std::string& line) const;
    // Makes the table's field indexes from a field line and adds the field.
    void AddFieldLine(DBTable& table, const std::vector<std::string>& fields, bool listIndexes);
    // Adds the table's power-search index and the table.
    void FinishTable(std::unique_ptr<DBTable> table);

    std::string name_;
    std::string folder_;
    std::string schemaFile_;
    std::string schemaPath_;
    std::vector<std::unique_ptr<DBTable>> tables_;
    bool loaded_ = false;
    std::vector<Index*> fieldIndexes_;
    bool atEnd_ = false;
};

}  // namespace Kv
