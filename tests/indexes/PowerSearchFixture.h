#pragma once
// Power-search tables for the index tests: a flat file of '|'-separated records with CR LF
// ends, a keyed index file per indexed field whose records point into it, and a schema file
// naming them, all written into one folder.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "indexes/Database.h"

namespace varolis::testing {

struct PowerField {
    std::string name;
    std::int32_t number = 0;
    // The field's values get a first index file "<name>.idx".
    bool firstIndex = false;
    // The field's values get a second index file "<name>2.idx".
    bool secondIndex = false;
};

using PowerRows = std::vector<std::vector<std::string>>;

struct PowerTable {
    std::vector<PowerField> fields;
    PowerRows rows;
    // Byte offset and length of each row's record in the flat file.
    std::vector<std::int64_t> offsets;
    std::vector<std::int32_t> lengths;
};

// Writes "listings.txt", the index files and "schema.sch" into the folder.
void WritePowerTable(const std::filesystem::path& folder, PowerTable& table);

// Writes a keyed index file over the values (one record per value: length and offset of
// the record it points to).
void WritePointerIndex(const std::filesystem::path& file, const std::vector<std::string>& keys,
                       const std::vector<std::int64_t>& offsets,
                       const std::vector<std::int32_t>& lengths);

// The database of the folder's schema file, the folder given with a trailing-less path.
std::unique_ptr<Kv::Database> OpenPowerDatabase(const std::filesystem::path& folder);

}  // namespace varolis::testing
