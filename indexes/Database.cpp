#include "indexes/Database.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "book/BookPaths.h"
#include "book/TextRecords.h"
#include "indexes/IndexKVMapIndex.h"
#include "indexes/IndexPowerSearch.h"
#include "support/core/FieldList.h"
#include "support/core/FileFault.h"
#include "support/core/MachineInfo.h"
#include "support/core/NumberText.h"
#include "support/core/Paths.h"
#include "support/online/Factory.h"

namespace Kv {

namespace {

// The name of the tables the book reader makes and of every power-search index.
constexpr const char* kPowerSearchName = "Power Search";

bool UsesTextConversion() {
    v5r::Factory* factory = v5r::Factory::Instance();
    return factory && factory->CreateMachineInfo()->UseEncoding2();
}

// The next line of the record, without its line end; false at the end of the file or before
// a line that begins with '*'.
bool NextRecordLine(std::istream& in, std::string& line) {
    if (in.peek() == std::char_traits<char>::eof() || in.peek() == '*') return false;
    return ReadRecordLine(in, line);
}

std::string FieldOf(const std::vector<std::string>& fields, std::size_t i) {
    return i < fields.size() ? fields[i] : std::string();
}

}  // namespace

Database::Database(std::string name, std::string folder, std::string schemaFile)
    : name_(std::move(name)), folder_(std::move(folder)), schemaFile_(std::move(schemaFile)) {
    schemaPath_ = PathOf(schemaFile_);
}

Database::Database(std::string name, std::string folder)
    : name_(std::move(name)), folder_(std::move(folder)), loaded_(true) {}

Database::~Database() = default;

void Database::Install() {
    BookDatabase::Install(
        [](const std::string& name, const std::string& folder, const std::string& schemaFile) {
            return std::make_unique<Database>(name, folder, schemaFile);
        },
        [](std::istream& lines, const std::string& folder) -> std::unique_ptr<BookDatabase> {
            return ReadSection(lines, folder);
        });
}

std::string Database::GetSeparator() const {
    // A bare relative folder (a catalogue named without a folder) lies in the current folder.
    const std::size_t at = LastSeparatorOf(folder_);
    return at == std::string::npos ? std::string("/") : folder_.substr(at, 1);
}

std::string Database::PathOf(const std::string& file) const {
    std::string path;
    if (!ResolveInsideFolder(folder_ + GetSeparator(), file, path)) return {};
    return v5r::IsUrl(path) ? path : v5r::ResolvePathNoCase(path);
}

void Database::Load() {
    if (loaded_) return;
    if (schemaPath_.empty()) return;
    // A load that failed part-way may have made some tables; the next one starts afresh.
    tables_.clear();
    fieldIndexes_.clear();
    V5R_Fstream in(1);
    in.open(schemaPath_, std::ios::in);
    if (!in.is_open() || in.fail()) throw v5r::FileFault::NotOpened(schemaPath_);
    if (UsesTextConversion()) in.rdbuf()->AttachEncoding(1, 2);
    ParseSchema(in);
    in.check_read(v5r::FileFault(schemaPath_, v5r::FileFault::Kind::kUnreadable));
    in.close();
    // A schema names at least one table: one that names none is cut or emptied, not a
    // database without records.
    if (tables_.empty()) throw v5r::FileFault(schemaPath_, v5r::FileFault::Kind::kDamaged);
    loaded_ = true;
}

void Database::ParseSchema(std::istream& in) {
    std::string line;
    while (NextSchemaLine(in, line)) {
        const v5r::FieldList fields(line, "|");
        if (FieldOf(fields, 0) != "Table" || FieldOf(fields, 2).empty()) continue;
        auto table = std::make_unique<DBTable>(FieldOf(fields, 1), PathOf(FieldOf(fields, 2)),
                                               FieldOf(fields, 2));
        while (NextSchemaLine(in, line)) {
            const v5r::FieldList field(line, "|");
            if (FieldOf(field, 0) == "Field") AddFieldLine(*table, field, true);
        }
        FinishTable(std::move(table));
    }
}

// Lines a schema does not use are passed over, but garbage over the file would drop the fields
// it lay on, and every search would then find nothing without a word.
bool Database::NextSchemaLine(std::istream& in, std::string& line) const {
    if (!NextRecordLine(in, line)) return false;
    if (IsGarbled(line)) throw v5r::FileFault(schemaPath_, v5r::FileFault::Kind::kDamaged);
    return true;
}

std::unique_ptr<Database> Database::ReadSection(std::istream& in, const std::string& folder) {
    std::string line;
    if (!NextRecordLine(in, line)) return nullptr;
    const v5r::FieldList record(line, "|");
    auto database = std::make_unique<Database>(FieldOf(record, 0), folder);
    const std::string flatFile = FieldOf(record, 2);
    auto table = std::make_unique<DBTable>(kPowerSearchName, database->PathOf(flatFile), flatFile);
    while (NextRecordLine(in, line)) {
        const v5r::FieldList fields(line, "|");
        if (FieldOf(fields, 0) == "Field") database->AddFieldLine(*table, fields, false);
    }
    database->FinishTable(std::move(table));
    return database;
}

void Database::AddFieldLine(DBTable& table, const std::vector<std::string>& fields,
                            bool listIndexes) {
    const std::string name = FieldOf(fields, 1);
    const auto make = [&](const std::string& file) -> std::unique_ptr<IndexKVMapIndex> {
        if (file.empty()) return nullptr;
        return std::make_unique<IndexKVMapIndex>(name, IndexKVMapIndex::kFieldRoleId,
                                                 IndexKVMapIndex::kFieldSectionType, PathOf(file),
                                                 file, table);
    };
    std::unique_ptr<IndexKVMapIndex> first = make(FieldOf(fields, 3));
    std::unique_ptr<IndexKVMapIndex> second = make(FieldOf(fields, 4));
    if (first && listIndexes) fieldIndexes_.push_back(first.get());
    table.AddField(name, v5r::ParseLeadingInt(FieldOf(fields, 2)), std::move(first),
                   std::move(second));
}

void Database::FinishTable(std::unique_ptr<DBTable> table) {
    table->AddIndex(std::make_unique<IndexPowerSearch>(kPowerSearchName,
                                                       IndexPowerSearch::kSectionType, *table));
    AddTable(std::move(table));
}

void Database::AddTable(std::unique_ptr<DBTable> table) { tables_.push_back(std::move(table)); }

DBTable* Database::GetTable(std::size_t position) {
    Load();
    if (position >= tables_.size()) throw std::out_of_range("invalid vector<T> subscript");
    return tables_[position].get();
}

std::size_t Database::GetTableCount() {
    Load();
    return tables_.size();
}

Index* Database::FirstFieldIndex() {
    Load();
    atEnd_ = fieldIndexes_.empty();
    return atEnd_ ? nullptr : fieldIndexes_.front();
}

bool Database::Validate(std::vector<std::string>& messages) {
    // A database made from book lines has no schema file to miss.
    if (schemaFile_.empty()) return true;
    std::error_code error;
    if (!schemaPath_.empty() && std::filesystem::is_regular_file(schemaPath_, error)) return true;
    messages.push_back("[53] " + name_ + " schema file missing: " + schemaPath_ + ".");
    return false;
}

}  // namespace Kv
