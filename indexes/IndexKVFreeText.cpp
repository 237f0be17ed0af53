/*
 * Runs queries against a word index or a phone index through one reader object and turns the
 * occurrences it finds into numbered hits. A query opens the reader if need be, normalises the
 * text, lets the reader fill results_ under Guarded, and ends in Finish, which cuts the list and
 * numbers it. The hit methods then use those numbers to index results_ and ask the reader for
 * text, boxes and page. Hits therefore belong to the last query only: the next query replaces the
 * list they point into. A failed query empties the list and closes the reader, so that the next
 * Open builds a new one.
 */
#include "indexes/IndexKVFreeText.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "book/sections/Section.h"
#include "indexes/PhoneNumber.h"
#include "support/core/V5R_Exception.h"
#include "support/keyed/V5R_MultiIndex.h"
#include "support/keyed/V5R_PhoneIndex.h"

namespace Kv {

namespace {

// The selector pair of the multi-field reader that each numbered kind runs, and whether an
// inexact run is tried again with the query grouped as a phone number.
enum class Retry { kNo, kYes, kInstead };
struct KindRun {
    int which;
    int order;
    Retry retry;
};
constexpr std::array<KindRun, 13> kKindRuns{{
    {0, 0, Retry::kNo},       // 1 business names
    {0, 1, Retry::kNo},       // 2
    {0, 2, Retry::kYes},      // 3
    {1, 0, Retry::kNo},       // 4
    {1, 1, Retry::kNo},       // 5
    {1, 2, Retry::kYes},      // 6 listings
    {2, 1, Retry::kNo},       // 7 categories
    {3, 0, Retry::kNo},       // 8
    {3, 1, Retry::kNo},       // 9
    {3, 2, Retry::kYes},      // 10
    {4, 2, Retry::kYes},      // 11 ad and listing text
    {5, 3, Retry::kInstead},  // 12 white pages
    {6, 4, Retry::kYes},      // 13 guides
}};

// The text split at every '|' and '\r', empty fields kept.
std::vector<std::string> SplitFields(const std::string& text, bool carriageReturnToo) {
    // Starting with one field means the result is never empty, even for an empty text; GetHitText
    // relies on this when it reads fields[0].
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == '|' || (carriageReturnToo && c == '\r'))
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

std::string JoinFields(const std::vector<std::string>& fields, std::size_t count) {
    std::string text;
    // A count above the number of fields joins what there is, so callers need not check the size
    // first.
    for (std::size_t i = 0; i < std::min(count, fields.size()); ++i) {
        if (i > 0) text += '|';
        text += fields[i];
    }
    return text;
}

bool ShowsSecondText(std::int32_t sectionType) { return sectionType >= 4 && sectionType <= 7; }

bool IsLocalFile(const std::string& path) {
    // The overload with an error code does not throw for a path that cannot be examined; such a
    // path simply counts as not being a local file.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

std::vector<IndexHit> NumberedHits(std::size_t count) {
    std::vector<IndexHit> hits;
    hits.reserve(count);
    // Hit i stands for results_[i], which is the link that Entry follows back.
    for (std::size_t i = 0; i < count; ++i) hits.emplace_back(static_cast<std::int32_t>(i));
    return hits;
}

}  // namespace

IndexKVFreeText::IndexKVFreeText(Record record) : RecordedIndex(std::move(record)) {}

IndexKVFreeText::~IndexKVFreeText() = default;

void IndexKVFreeText::Install() {
    InstallKind(kFreeText, [](Record record) -> std::unique_ptr<RecordedIndex> {
        return std::make_unique<IndexKVFreeText>(std::move(record));
    });
}

IndexKVFreeText* IndexKVFreeText::OfSection(const Section& section) {
    return dynamic_cast<IndexKVFreeText*>(section.FindIndexByRole(kKeywordRole));
}

bool IndexKVFreeText::Open() {
    if (opened_) return true;
    // multi_ does not own the reader it points to, so it is cleared before reader_ is replaced. It
    // stays null for a phone index, which is why FindByKind must not reach RunKind for one.
    multi_ = nullptr;
    if (GetRoleId() == kPhoneRole) {
        reader_ = std::make_unique<V5R_PhoneIndex>();
    } else {
        auto multi = std::make_unique<V5R_MultiIndex>();
        multi_ = multi.get();
        reader_ = std::move(multi);
    }
    const Files& files = GetFiles();
    const bool opened = reader_->Open(files.main, files.flat, files.compressedFlat);
    // Cleared again only by Unload; until then later calls return at the top and keep the same
    // reader.
    opened_ = true;
    return opened;
}

template <typename Query>
void IndexKVFreeText::Guarded(Query query) {
    // The reader counts blocks it could not read. Comparing the count before and after the query
    // shows a failure that the reader itself did not throw for, while failures of earlier queries
    // do not count against this one.
    const std::uint64_t unsound = reader_->GetUnsoundBlocks();
    try {
        query();
    } catch (...) {
        results_.clear();
        // Unload leaves results_ alone, hence the separate clear. With opened_ reset, the next
        // Open makes a new reader instead of going on with this one.
        Unload();
        throw;
    }
    if (reader_->GetUnsoundBlocks() == unsound) return;
    // The query returned normally, but its list may lack matches from the unread block, so it is
    // dropped and reported as damage to the main file.
    results_.clear();
    Unload();
    throw V5R_MapFile::Damaged(GetFiles().main);
}

bool IndexKVFreeText::IsReady() {
    Open();
    return reader_->IsCached();
}

std::vector<IndexHit> IndexKVFreeText::FindMatches(std::string& query, bool* exact,
                                                   bool* truncated) {
    Open();
    // Works on the caller's own string, and must come before RunQuery, which expects the
    // normalised form.
    NormaliseKey(query, GetQueryEncoding());
    return RunQuery(query, exact, truncated);
}

// The query, already upper-cased, as free text or as a list of terms between bars.
std::vector<IndexHit> IndexKVFreeText::RunQuery(std::string& query, bool* exact, bool* truncated) {
    bool allUsed = true;
    bool tooMany = false;
    if (query.find('|') == std::string::npos) {
        // The reader is given the member and not the caller's string, so GetLastQuery returns the
        // text in the form the search left it.
        lastQuery_ = query;
        Guarded([&] { reader_->Search(lastQuery_, results_, allUsed, tooMany); });
        return Finish(allUsed, tooMany, exact, truncated);
    }
    const std::vector<std::string> parts = SplitFields(query, true);
    // The reader works on a copy of the terms, so parts still holds the terms as typed when
    // lastQuery_ is put together below.
    V5R_FreeTextIndex::Words terms = parts;
    Guarded([&] { reader_->Evaluate(terms, results_, allUsed, tooMany); });
    // Builds a readable form of the term list, with an empty term shown as a star: "PIZZA||OVEN"
    // splits into "PIZZA", "" and "OVEN" and becomes "PIZZA * OVEN".
    lastQuery_.clear();
    for (const std::string& part : parts) {
        if (!lastQuery_.empty()) lastQuery_ += ' ';
        lastQuery_ += part.empty() ? "*" : part;
    }
    return Finish(allUsed, tooMany, exact, truncated);
}

// The reader keeps one occurrence past its limit to tell that there were more: the list ends
// at the limit, and the caller learns that it was cut.
std::vector<IndexHit> IndexKVFreeText::Finish(bool exact, bool truncated, bool* exactOut,
                                              bool* truncatedOut) {
    // A negative limit counts as 0. With a limit of 100, a list of 101 occurrences is cut to 100
    // and marked truncated, while one of exactly 100 is left as it is.
    const auto limit = static_cast<std::size_t>(std::max(V5R_FreeTextIndex::hitLimit.Get(), 0));
    if (results_.size() > limit) {
        results_.resize(limit);
        truncated = true;
    }
    // Both output pointers may be null when the caller does not want the answer.
    if (exactOut) *exactOut = exact;
    if (truncatedOut) *truncatedOut = truncated;
    return NumberedHits(results_.size());
}

std::vector<IndexHit> IndexKVFreeText::FindByKind(std::string& query, bool* exact, bool* truncated,
                                                  std::int32_t kind, const std::string& country) {
    Open();
    NormaliseKey(query, GetQueryEncoding());
    // The range check also protects the table lookup below, where kind - 1 is the row.
    if (GetRoleId() == kPhoneRole || kind < 1 || kind > static_cast<std::int32_t>(kKindRuns.size()))
        return RunQuery(query, exact, truncated);
    bool applied = false;
    std::string formatted = FormatPhoneNumber(query, country, applied);
    // Kind 3, for example, reads row 2, {0, 2, kYes}: selectors 0 and 2, with a second run
    // allowed.
    const KindRun& run = kKindRuns[static_cast<std::size_t>(kind - 1)];
    bool allUsed = true;
    bool tooMany = false;
    // Here the grouped number replaces the typed query altogether. When no grouping applied, the
    // query runs as typed below, and no second run follows.
    if (run.retry == Retry::kInstead && applied) {
        RunKind(formatted, run.which, run.order, allUsed, tooMany);
        return Finish(allUsed, tooMany, exact, truncated);
    }
    RunKind(query, run.which, run.order, allUsed, tooMany);
    // Needs all three: a kind that allows it, a first run that did not use every word, and a
    // grouping that applied. The second run uses the same list and flags, and lastQuery_ then
    // holds the grouped number.
    if (run.retry == Retry::kYes && !allUsed && applied)
        RunKind(formatted, run.which, run.order, allUsed, tooMany);
    return Finish(allUsed, tooMany, exact, truncated);
}

void IndexKVFreeText::RunKind(std::string& query, int which, int order, bool& exact,
                              bool& truncated) {
    lastQuery_ = query;
    Guarded([&] { multi_->SearchKind(lastQuery_, results_, exact, truncated, which, order); });
}

IndexHit IndexKVFreeText::FirstEntry() { return IndexHit(0); }

IndexHit IndexKVFreeText::NextEntry() { return IndexHit(0); }

void IndexKVFreeText::PrefetchHits(const std::vector<IndexHit>& hits, std::int32_t first,
                                   std::int32_t last) {
    ReadAheadHits(hits, first, last);
}

void IndexKVFreeText::ReadAheadHits(const std::vector<IndexHit>& hits, std::int32_t first,
                                    std::int32_t last) {
    Open();
    // The sum is made in 64 bits so that the largest 32-bit last cannot overflow. With 10 hits,
    // first -2 and last 20, the loop covers hits 0 to 9.
    const auto end =
        std::min<std::int64_t>(std::int64_t{last} + 1, static_cast<std::int64_t>(hits.size()));
    for (std::int64_t i = std::max(first, 0); i < end; ++i) {
        // A negative entry number becomes a huge unsigned value, so the one comparison below skips
        // it along with entries past the end. Unlike Entry, reading ahead does not throw for a
        // stale hit.
        const auto entry = static_cast<std::size_t>(hits[static_cast<std::size_t>(i)].GetEntry());
        if (entry >= results_.size()) continue;
        // Announced one entry at a time because the caller's hits need not be neighbours in
        // results_.
        reader_->PrefetchHits(results_, entry, entry + 1);
    }
}

void IndexKVFreeText::BeginAccess() {
    Open();
    reader_->BeginAccess();
}

void IndexKVFreeText::EndAccess() {
    Open();
    reader_->EndAccess();
}

// The reference points into results_ and must not be kept across a query. Negative entry numbers
// are refused as well as those past the end.
V5R_FreeTextHit& IndexKVFreeText::Entry(const IndexHit& hit) {
    const auto entry = static_cast<std::size_t>(hit.GetEntry());
    if (hit.GetEntry() < 0 || entry >= results_.size())
        throw std::out_of_range("invalid vector<T> subscript");
    return results_[entry];
}

std::string IndexKVFreeText::GetRecordText(const IndexHit& hit) {
    V5R_FreeTextHit& entry = Entry(hit);
    Open();
    return reader_->GetHitText(entry);
}

std::string IndexKVFreeText::GetHitText(const IndexHit& hit) {
    // Only bars split here, so a carriage return stays inside its field; GetRecordFields splits at
    // it later.
    std::vector<std::string> fields = SplitFields(GetRecordText(hit), false);
    const bool phone = GetRoleId() == kPhoneRole;
    // A phone record keeps its first four fields and has only the fourth converted; a shorter one
    // passes unconverted. Other records keep field 0 alone.
    if (phone && fields.size() >= 4) fields[3] = Displayed(fields[3]);
    if (!phone) fields[0] = Displayed(fields[0]);
    std::string text = JoinFields(fields, phone ? 4 : 1);
    // The index of the first field not yet taken. A keyword record "A|B|C" gives "A|B" in a
    // section of type 5, but just "A" in one of type 3.
    const std::size_t further = phone ? 4 : 1;
    if (ShowsSecondText(GetSectionType()) && further < fields.size())
        text += '|' + Displayed(fields[further]);
    return text;
}

PageLocation IndexKVFreeText::GetHitTarget(const IndexHit& hit) {
    const V5R_FreeTextHit& entry = Entry(hit);
    std::vector<v5r::Rect> shown;
    for (const v5r::Rect& rect : reader_->HitRects(entry))
        if (!rect.IsEmpty()) shown.push_back(rect);
    // The position is the centre of the first box that has an area; an occurrence without one gets
    // a default point and no highlight.
    const v5r::Point point = shown.empty() ? v5r::Point{} : shown.front().GetCenter();
    return PageLocation(reader_->HitNumber(entry), point.x, point.y, shown);
}

std::vector<std::string> IndexKVFreeText::GetRecordFields(const IndexHit& hit) {
    return SplitFields(GetHitText(hit), true);
}

void IndexKVFreeText::Unload() {
    if (reader_) reader_->Close();
    opened_ = false;
}

bool IndexKVFreeText::Validate(std::vector<std::string>& problems) {
    const Files& files = GetFiles();
    // The list may already hold problems of other indexes, so the result depends only on whether
    // this call added one.
    const std::size_t before = problems.size();
    if (!IsLocalFile(files.flat))
        problems.push_back("[59] Free Text flat file missing: " + files.flat + ".");
    if (!IsLocalFile(files.main))
        problems.push_back("[60] Free Text index file missing: " + files.main + ".");
    // The compressed file is optional: an empty name means that the index has none and is no
    // problem.
    if (!files.compressedFlat.empty() && !IsLocalFile(files.compressedFlat))
        problems.push_back("[75] Compressed Free Text flat file missing: " + files.compressedFlat +
                           ".");
    return problems.size() == before;
}

std::string IndexKVFreeText::Displayed(std::string field) {
    if (!GetMachineInfo().UseEncoding2()) return field;
    const v5r::FontEncoding& display = GetDataEncoding();
    // The lowest code of the display encoding for each standard code it shows.
    std::array<char, 256> fromStandard{};
    // Starts as the identity, so that a standard code which no display code maps to passes through
    // unchanged.
    for (std::size_t code = 0; code < fromStandard.size(); ++code)
        fromStandard[code] = static_cast<char>(code);
    // Runs downwards so that the lowest code is written last and wins: if 200 and 65 both show
    // standard code 65, entry 65 first gets 200 and ends as 65. The mask keeps the index inside
    // the table.
    for (int code = 255; code >= 0; --code) {
        const auto standard = display.ToStandardCode(static_cast<std::uint16_t>(code)) & 0xffu;
        fromStandard[standard] = static_cast<char>(code);
    }
    // Without the cast, a character above 127 could be a negative index where char is signed.
    for (char& c : field) c = fromStandard[static_cast<unsigned char>(c)];
    return field;
}

}  // namespace Kv
