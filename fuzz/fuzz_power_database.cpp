// The power-search database on arbitrary bytes: the bytes are both the schema file and the flat
// file of a scratch folder, and a "** SectionDB **" record. The tables are made, their records
// read at offsets taken from the bytes, and a search run on every table; a damaged schema or a
// missing or damaged flat file or index file may throw V5R_EXCEPTION (a file fault), nothing
// else may escape.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/FuzzFile.h"
#include "indexes/Database.h"
#include "indexes/IndexPowerSearch.h"
#include "support/core/V5R_Exception.h"

namespace {

void ExerciseTable(Kv::DBTable& table, const std::uint8_t* data, std::size_t size) {
    table.Open();
    for (std::size_t i = 0; i + 1 < size && i < 16; i += 2)
        (void)table.ReadRecord(data[i] * 7, data[i + 1] * 17);
    auto* index = dynamic_cast<Kv::IndexPowerSearch*>(table.FindIndex(7));
    (void)index->SearchByCriteria({{0, "A"}, {1, ""}, {7, "B"}}, nullptr, nullptr,
                                  {{1, "x"}, {-3, "y"}});
}

void Exercise(Kv::Database& database, const std::uint8_t* data, std::size_t size) {
    std::size_t tables = 0;
    try {
        tables = database.GetTableCount();
    } catch (const V5R_EXCEPTION&) {
        return;  // a schema that names no table is damaged
    }
    for (std::size_t t = 0; t < tables; ++t) {
        Kv::DBTable& table = *database.GetTable(t);
        try {
            ExerciseTable(table, data, size);
        } catch (const V5R_EXCEPTION&) {
        }
        table.Close();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = varolis::fuzz::WriteInput(data, size);
    const std::string folder = path.substr(0, path.rfind('/'));
    const std::string name = path.substr(path.rfind('/') + 1);
    Kv::Database database("Fuzz", folder, name);
    Exercise(database, data, size);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    if (auto section = Kv::Database::ReadSection(in, folder)) Exercise(*section, data, size);
    return 0;
}
