/*
 * Runs searches over an index, optionally sorted by record fields, and prepares text for
 * comparison. Search and SearchRecords both rely on FindMatches for the hits; SearchRecords then
 * splits the text of each record into fields and orders the hits by them. Two encodings are set up
 * once at construction, one for the data and one for queries.
 */
#include "book/sections/Index.h"

#include <algorithm>
#include <string_view>

#include "support/core/Ascii.h"
#include "support/core/TaskProgress.h"
#include "support/core/V5R_Exception.h"
#include "support/online/Factory.h"

namespace Kv {

namespace {

// Where a factory exists it decides on the machine information; the Windows one is only the
// fallback.
std::unique_ptr<v5r::MachineInfo> MakeMachineInfo() {
    v5r::Factory* factory = v5r::Factory::Instance();
    if (factory) return factory->CreateMachineInfo();
    return std::make_unique<v5r::MachineInfo_for_Windows>();
}

struct SearchRecord {
    std::int32_t entry;
    std::vector<std::string> fields;
};

// A field the record lacks reads as empty.
std::string_view FieldAt(const SearchRecord& record, std::int32_t column) {
    if (column < 0 || static_cast<std::size_t>(column) >= record.fields.size()) return {};
    return record.fields[static_cast<std::size_t>(column)];
}

}  // namespace

Index::Index(std::string name, std::int32_t roleId, std::int32_t sectionType,
             std::string languageCode)
    : name_(std::move(name)),
      roleId_(roleId),
      sectionType_(sectionType),
      languageCode_(std::move(languageCode)),
      machineInfo_(MakeMachineInfo()) {
    dataEncoding_.SetMode(v5r::FontEncoding::kWinAnsi);
    // Needs machineInfo_, which the initialiser list has already filled. The query encoding
    // depends on the machine, the data encoding does not.
    queryEncoding_.SetMode(machineInfo_->UseEncoding2() ? v5r::FontEncoding::kMacRoman
                                                        : v5r::FontEncoding::kWinAnsi);
}

Index::Index(std::string name, std::int32_t roleId) : Index(std::move(name), roleId, 0, "enu") {}

Index::~Index() = default;

void Index::WriteDescriptor(std::ostream& out) const {
    out << name_ << '|' << roleId_ << '|' << GetKind();
}

// The query is taken by value, so a change FindMatches makes to it stays here; SearchRecords takes
// a reference and lets it through to the caller.
std::vector<IndexHit> Index::Search(std::string query, bool* exact, bool* truncated) {
    return FindMatches(query, exact, truncated);
}

std::vector<IndexHit> Index::SearchRecords(std::string& query, bool* exact, bool* truncated,
                                           const std::vector<std::int32_t>& columns) {
    std::vector<SearchRecord> records;
    for (const IndexHit& hit : FindMatches(query, exact, truncated))
        records.push_back({hit.GetEntry(), GetRecordFields(hit)});
    // Sorting stably from the last column to the first makes the first one decide: columns {2, 0}
    // order by field 2 and, where that is equal, by field 0. With no columns the order of
    // FindMatches stays.
    for (auto column = columns.rbegin(); column != columns.rend(); ++column) {
        const std::int32_t at = *column;
        std::stable_sort(records.begin(), records.end(),
                         [at](const SearchRecord& a, const SearchRecord& b) {
                             return FieldAt(a, at) < FieldAt(b, at);
                         });
    }
    std::vector<IndexHit> hits;
    hits.reserve(records.size());
    for (const SearchRecord& record : records) hits.emplace_back(record.entry);
    return hits;
}

std::vector<std::string> Index::GetRecordFields(const IndexHit& hit) {
    const std::string text = GetRecordText(hit);
    // Starting with one field means that empty text gives one empty field, and "a|b" followed by a
    // carriage return gives "a", "b" and an empty one.
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == '|' || c == '\r')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

void Index::NormaliseKey(std::string& text, const v5r::FontEncoding& encoding) {
    for (char& c : text) {
        // Going through unsigned char keeps a byte such as 0xE9 at 0x00E9; where char is signed it
        // would otherwise widen to 0xFFE9.
        auto code = static_cast<std::uint16_t>(static_cast<unsigned char>(c));
        code = encoding.ToPlainChar(code) & 0xff;
        code = encoding.ToStandardCode(code) & 0xff;
        c = v5r::AsciiUpper(static_cast<char>(code));
    }
}

void Index::CheckAbort(const std::shared_ptr<v5r::TaskProgress>& progress) {
    // Without a progress object there is nothing to cancel the work, so it goes on.
    if (!progress || !progress->IsCancelRequested()) return;
    // Has to come before the throw, which leaves the method at once.
    progress->SetRunning(false);
    throw v5r::AbortException();
}

}  // namespace Kv
