#include "indexes/DBTable.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "book/sections/Index.h"
#include "indexes/IndexKVMapIndex.h"
#include "support/core/FileFault.h"

namespace Kv {

DBTable::DBTable(std::string name, std::string filePath, std::string fileNameAsWritten)
    : name_(std::move(name)),
      filePath_(std::move(filePath)),
      fileNameAsWritten_(std::move(fileNameAsWritten)) {}

DBTable::~DBTable() {
    // The indexes go first: they read the flat file's path, never the stream.
    indexes_.clear();
    fields_.clear();
    if (file_.is_open()) file_.close();
}

void DBTable::AddField(std::string name, std::int32_t number,
                       std::unique_ptr<IndexKVMapIndex> first,
                       std::unique_ptr<IndexKVMapIndex> second) {
    fields_.push_back({std::move(name), number, std::move(first), std::move(second)});
}

void DBTable::AddIndex(std::unique_ptr<Index> index) { indexes_.push_back(std::move(index)); }

Index* DBTable::FindIndex(std::int32_t roleId) const {
    for (const auto& index : indexes_) {
        if (index->GetRoleId() == roleId) return index.get();
    }
    return nullptr;
}

std::int32_t DBTable::FindFieldPosition(std::int32_t number) const {
    const auto found = std::find_if(fields_.begin(), fields_.end(), [number](const Field& field) {
        return field.number == number;
    });
    return found == fields_.end() ? -1 : static_cast<std::int32_t>(found - fields_.begin());
}

void DBTable::Open() {
    if (opened_)
        file_.reopen();
    else
        file_.open(filePath_, std::ios::in | std::ios::binary);
    if (!file_.is_open()) throw v5r::FileFault::NotOpened(filePath_);
    // Records lie scattered over the file: each announced one is read alone.
    file_.rdbuf()->SetExactRanges(true);
    opened_ = true;
}

void DBTable::Close() {
    if (file_.is_open()) file_.close();
}

std::string DBTable::ReadRecord(std::int64_t offset, std::int32_t length) {
    if (offset < 0 || length <= 0) return {};
    // Outside a series of reads the file is reopened for this one read; before the first
    // series there is no file to reopen.
    const bool once = !file_.is_open();
    if (once) {
        if (!opened_) return {};
        file_.reopen();
        if (!file_.is_open()) throw v5r::FileFault::NotOpened(filePath_);
    }
    std::string text(static_cast<std::size_t>(std::min(length, kMaxRecordLength)), '\0');
    file_.clear();
    file_.seekg(offset);
    file_.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(std::max<std::streamsize>(file_.gcount(), 0)));
    file_.clear();
    // The indexes place every record inside the file: one that starts past its end is a file
    // cut or emptied since the indexes were made.
    if (text.empty()) {
        if (once) file_.close();
        throw v5r::FileFault(filePath_, v5r::FileFault::Kind::kDamaged);
    }
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    if (once) file_.close();
    return text;
}

void DBTable::QueueRead(std::int64_t offset, std::int32_t length) {
    if (!file_.is_open() || offset < 0 || length <= 0) return;
    file_.rdbuf()->RequestRange(offset, std::min(length, kMaxRecordLength));
}

bool DBTable::Validate(std::vector<std::string>& messages) const {
    std::error_code error;
    if (!filePath_.empty() && std::filesystem::is_regular_file(filePath_, error)) return true;
    messages.push_back("[54] " + name_ + " flat file missing: " + filePath_ + ".");
    return false;
}

}  // namespace Kv
