/*
 * Builds a small table on disk and opens it as a database. WritePowerTable writes the flat file
 * first and notes where each row lies, then passes those places to WritePointerIndex for the
 * fields that want an index, and last writes the schema that names the files. OpenPowerDatabase
 * reads the same folder afterwards.
 */
#include "tests/indexes/PowerSearchFixture.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/keyed/V5R_MapFile.h"

namespace varolis::testing {

namespace {

void PutWord(char* at, std::uint32_t value) {
    at[0] = static_cast<char>(value >> 24);
    at[1] = static_cast<char>(value >> 16);
    at[2] = static_cast<char>(value >> 8);
    at[3] = static_cast<char>(value);
}

}  // namespace

// The three vectors run in parallel, entry i of each describing one record. A failed ASSERT leaves
// this function alone, so the caller goes on and must look at the test's failure state if that
// matters.
void WritePointerIndex(const std::filesystem::path& file, const std::vector<std::string>& keys,
                       const std::vector<std::int64_t>& offsets,
                       const std::vector<std::int32_t>& lengths) {
    V5R_MapFile builder;
    builder.Create(file.string());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        char data[8];
        // Length comes first and offset second, both as big-endian 32-bit words, which makes the 8
        // bytes passed below.
        PutWord(data, static_cast<std::uint32_t>(lengths[i]));
        PutWord(data + 4, static_cast<std::uint32_t>(offsets[i]));
        ASSERT_TRUE(builder.AddRecord(static_cast<int>(keys[i].size()), keys[i].data(), 8, data));
    }
    ASSERT_TRUE(builder.Finish(0)) << file;
}

void WritePowerTable(const std::filesystem::path& folder, PowerTable& table) {
    // The places are rebuilt from nothing, so the same table can be written again after its rows
    // change.
    table.offsets.clear();
    table.lengths.clear();
    std::string flat;
    for (const auto& row : table.rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) line += (i ? "|" : "") + row[i];
        line += "\r\n";
        table.offsets.push_back(static_cast<std::int64_t>(flat.size()));
        // The length takes in the CR LF: a row of "A" and "B" is "A|B" plus two bytes, so 5, and
        // the next row starts 5 further on.
        table.lengths.push_back(static_cast<std::int32_t>(line.size()));
        flat += line;
    }
    std::ofstream(folder / "listings.txt", std::ios::binary) << flat;

    std::string schema = "Table|Listings|listings.txt\r\n";
    for (std::size_t f = 0; f < table.fields.size(); ++f) {
        const PowerField& field = table.fields[f];
        std::vector<std::string> keys;
        std::vector<std::int64_t> offsets;
        std::vector<std::int32_t> lengths;
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            // A short row has no value for the later fields and gets no key there, so the three
            // vectors can be shorter than the table.
            if (f >= table.rows[r].size()) continue;
            keys.push_back(table.rows[r][f]);
            offsets.push_back(table.offsets[r]);
            lengths.push_back(table.lengths[r]);
        }
        const std::string first = field.firstIndex ? field.name + ".idx" : "";
        const std::string second = field.secondIndex ? field.name + "2.idx" : "";
        for (const std::string& name : {first, second}) {
            // Both index files of a field get the same keys. A name left empty writes no file but
            // still fills its column in the schema line.
            if (!name.empty()) WritePointerIndex(folder / name, keys, offsets, lengths);
        }
        schema += "Field|" + field.name + "|" + std::to_string(field.number) + "|" + first + "|" +
                  second + "\r\n";
    }
    std::ofstream(folder / "schema.sch", std::ios::binary) << schema;
}

std::unique_ptr<Kv::Database> OpenPowerDatabase(const std::filesystem::path& folder) {
    return std::make_unique<Kv::Database>("Reverse", folder.string(), "schema.sch");
}

}  // namespace varolis::testing
