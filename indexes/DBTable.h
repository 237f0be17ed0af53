#pragma once
// One table of a power-search database: a flat file of records, one line of '|'-separated
// fields each, read by byte offset and length; its fields with their keyed indexes; and the
// indexes over the whole table (the power-search index among them). The table owns all of
// these indexes.
//
// The flat file is opened for a series of reads by the power-search index (OpenTable,
// CloseTable); a read outside such a series reopens the file for itself. A table is used by
// one thread at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/streams/V5R_Fstream.h"

namespace Kv {

class Index;
class IndexKVMapIndex;

class DBTable {
public:
    // Most bytes of one record that are read; a longer record is cut there.
    static constexpr std::int32_t kMaxRecordLength = 2047;

    struct Field {
        std::string name;
        std::int32_t number = 0;
        std::unique_ptr<IndexKVMapIndex> first;
        std::unique_ptr<IndexKVMapIndex> second;
    };

    DBTable(std::string name, std::string filePath, std::string fileNameAsWritten);
    ~DBTable();
    DBTable(const DBTable&) = delete;
    DBTable& operator=(const DBTable&) = delete;

    void AddField(std::string name, std::int32_t number, std::unique_ptr<IndexKVMapIndex> first,
                  std::unique_ptr<IndexKVMapIndex> second);
    void AddIndex(std::unique_ptr<Index> index);
    // The first table-wide index with that role id, else null.
    Index* FindIndex(std::int32_t roleId) const;
    // The position of the first field with that number, else -1.
    std::int32_t FindFieldPosition(std::int32_t number) const;
    const std::vector<Field>& GetFields() const { return fields_; }

    const std::string& GetName() const { return name_; }
    const std::string& GetFileName() const { return filePath_; }
    const std::string& GetFileNameAsWritten() const { return fileNameAsWritten_; }

    // The record at the byte range, its separators and line end included; it ends at the
    // first NUL byte and after kMaxRecordLength bytes. Empty for a range no index gives (a
    // negative offset, no length) and outside a series before the first; throws v5r::FileFault
    // when the file cannot be opened or the record starts past its end.
    std::string ReadRecord(std::int64_t offset, std::int32_t length);
    // Announces a byte range that will be read soon, so that ranges of many records are fetched
    // together; only while the file is open.
    void QueueRead(std::int64_t offset, std::int32_t length);
    // Opens the flat file for a series of reads: the first time at its path, later again;
    // throws v5r::FileFault when it cannot be opened.
    void Open();
    void Close();
    bool IsOpen() const { return file_.is_open(); }
    bool Validate(std::vector<std::string>& messages) const;

private:
    std::string name_;
    std::string filePath_;
    std::string fileNameAsWritten_;
    V5R_Fstream file_;
    bool opened_ = false;
    std::vector<Field> fields_;
    std::vector<std::unique_ptr<Index>> indexes_;
};

}  // namespace Kv
