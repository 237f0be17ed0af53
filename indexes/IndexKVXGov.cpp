/*
 * Loads a list of printed entries with their rectangles, and answers prefix searches, browsing and
 * hit targets from it. Load reads the records, sorts them by text and then numbers them, so that
 * an entry's number is its position both in entries_ and in the parallel keys_ that the prefix
 * search runs on. Searches and FirstEntry load on demand; NextEntry and the hit lookups work on
 * what is already loaded. Browsing shares one cursor, so two walks through the index cannot run
 * side by side.
 */
#include "indexes/IndexKVXGov.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>

#include "indexes/SortedPrefixSearch.h"
#include "book/TextRecords.h"
#include "support/core/Ascii.h"
#include "support/core/FieldList.h"
#include "support/core/FileFault.h"
#include "support/core/NumberText.h"
#include "support/core/V5R_Exception.h"
#include "support/online/Factory.h"
#include "support/streams/V5R_Fstream.h"

namespace Kv {

namespace {

// page, left, top, right, bottom, text
constexpr std::size_t kFields = 6;

// A field the record lacks reads as 0, so a short record in the middle of the list is accepted.
std::int32_t NumberAt(const v5r::FieldList& fields, std::size_t i) {
    return i < fields.size() ? v5r::ParseLeadingInt(fields[i]) : 0;
}

// Values beyond 16 bits stop at the limit instead of wrapping: 40000 gives 32767.
std::int16_t To16(std::int32_t value) {
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(
        value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

int NameEncodingMode() {
    v5r::Factory* factory = v5r::Factory::Instance();
    const bool windows = factory ? factory->CreateMachineInfo()->UseEncoding1() : true;
    return windows ? v5r::FontEncoding::kWinAnsi : v5r::FontEncoding::kMacRoman;
}

// The middle of two coordinates, truncated toward zero.
std::int32_t Middle(std::int32_t a, std::int32_t b) {
    // The sum is formed in 64 bits because two large coordinates could overflow 32. The middle of
    // 10 and 15 is 12, that of -3 and 0 is -1.
    return static_cast<std::int32_t>((static_cast<std::int64_t>(a) + b) / 2);
}

}  // namespace

IndexKVXGov::IndexKVXGov(std::string name, std::int32_t roleId, std::int32_t sectionType,
                         std::string listFilePath)
    : IndexKVXGov(Record{std::move(name),
                         roleId,
                         sectionType,
                         "enu",
                         kGovernment,
                         {std::move(listFilePath), {}, {}, {}, {}, {}},
                         false,
                         nullptr}) {}

IndexKVXGov::IndexKVXGov(Record record) : RecordedIndex(std::move(record)) {
    nameEncoding_.SetMode(NameEncodingMode());
}

IndexKVXGov::~IndexKVXGov() = default;

void IndexKVXGov::Install() {
    InstallKind(kGovernment, [](Record record) -> std::unique_ptr<RecordedIndex> {
        return std::make_unique<IndexKVXGov>(std::move(record));
    });
}

std::int16_t IndexKVXGov::GetFirstPage() {
    Load();
    return firstPage_;
}

std::int16_t IndexKVXGov::GetPageCount() {
    Load();
    return pageCount_;
}

std::optional<RecordedIndex::ListedPages> IndexKVXGov::GetListedPages() {
    return ListedPages{GetFirstPage(), GetPageCount(), 3};
}

void IndexKVXGov::Load() {
    if (loaded_) return;
    // A load that threw may have left entries behind, since loaded_ is set at the very end; they
    // are dropped before the file is read again.
    entries_.clear();
    keys_.clear();
    const std::string& path = GetFiles().main;
    V5R_Fstream in(path, std::ios::in | std::ios::binary);
    if (!in.is_open()) throw v5r::FileFault::NotOpened(path);
    // An emptied file gives no pages; a list without records holds at least a line end.
    if (in.peek() == std::char_traits<char>::eof()) Damaged(in);
    ReadRecords(in);
    // A failed read ends the record loop just as the end of the file does, so it is ruled out
    // before the list counts as loaded.
    in.check_read(v5r::FileFault(path, v5r::FileFault::Kind::kUnreadable));
    loaded_ = true;
}

void IndexKVXGov::Damaged(const V5R_Fstream& in) {
    const std::string& path = GetFiles().main;
    // Tested first so that a read failure is reported as such and not as a damaged file.
    in.check_read(v5r::FileFault(path, v5r::FileFault::Kind::kUnreadable));
    throw v5r::FileFault(path, v5r::FileFault::Kind::kDamaged);
}

bool IndexKVXGov::ReadListLine(V5R_Fstream& in, std::string& line) {
    try {
        return ReadRecordLine(in, line);
    } catch (const V5R_EXCEPTION&) {
        // A line longer than any list holds.
        Damaged(in);
    }
}

// Counts pages as runs of equal page numbers: records on pages 5, 5, 6, 7, 7 give page count 3,
// first page 5 and page indexes 0, 0, 1, 2, 2. This is why the records of one page have to stand
// together; a page that came back later would count again.
void IndexKVXGov::ReadRecords(V5R_Fstream& in) {
    std::optional<std::int32_t> previous;
    std::int32_t lowest = 0;
    std::int32_t runs = 0;
    std::vector<std::int32_t> pages;
    std::string line;
    while (ReadListLine(in, line)) {
        if (line.empty()) continue;
        const v5r::FieldList fields(line, "|");
        // A last line without its line end and short of its text is a record cut off.
        if (in.eof() && fields.size() < kFields) Damaged(in);
        const std::int32_t page = NumberAt(fields, 0);
        if (!previous || page != *previous) ++runs;
        lowest = previous ? std::min(lowest, page) : page;
        previous = page;
        Entry entry;
        entry.left = NumberAt(fields, 1);
        entry.top = NumberAt(fields, 2);
        entry.right = NumberAt(fields, 3);
        entry.bottom = NumberAt(fields, 4);
        // Corners may come in either order. Swapping them keeps left <= right and top <= bottom,
        // as Entry promises.
        if (entry.left > entry.right) std::swap(entry.left, entry.right);
        if (entry.top > entry.bottom) std::swap(entry.top, entry.bottom);
        entry.text = fields.size() > 5 ? fields[5] : std::string();
        pages.push_back(page);
        entries_.push_back(std::move(entry));
    }
    // A list of blank lines ends here and leaves the first page and page count untouched.
    if (!previous) return;
    firstPage_ = To16(lowest);
    pageCount_ = To16(runs);
    // Has to run before the sort, while pages and entries_ still share the same order. The
    // difference is taken in 64 bits, as page numbers far apart could overflow 32.
    for (std::size_t i = 0; i < entries_.size(); ++i)
        entries_[i].pageIndex = static_cast<std::int32_t>(std::clamp<std::int64_t>(
            static_cast<std::int64_t>(pages[i]) - firstPage_,
            std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    // The prefix search needs its keys in order. The sort is stable, so entries with equal texts
    // stay in file order.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.text < b.text; });
    // Numbers are given after sorting because hits are resolved by number as a position in
    // entries_.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        entries_[i].number = static_cast<std::int32_t>(i);
        keys_.push_back(entries_[i].text);
    }
}

void IndexKVXGov::Unload() {
    entries_.clear();
    keys_.clear();
    cursor_ = 0;
    loaded_ = false;
}

std::vector<IndexHit> IndexKVXGov::FindMatches(std::string& query, bool* exact, bool* truncated) {
    Load();
    nameEncoding_.ToPlainText(query);
    v5r::ToAsciiUpper(query);
    // Local flags let the caller pass null for either pointer.
    bool isExact = false;
    bool isTruncated = false;
    std::vector<IndexHit> hits =
        SortedPrefixSearch(keys_, GetResultLimit(), 0).Find(query, isExact, isTruncated);
    if (exact) *exact = isExact;
    if (truncated) *truncated = isTruncated;
    return hits;
}

IndexHit IndexKVXGov::FirstEntry() {
    Load();
    // Browsing starts here: this call loads the list, which NextEntry does not do, and both work
    // on the same cursor_.
    return FirstOf(entries_, cursor_);
}

IndexHit IndexKVXGov::NextEntry() { return NextOf(entries_, cursor_); }

const IndexKVXGov::Entry& IndexKVXGov::EntryOf(const IndexHit& hit) const {
    return EntryByNumber(entries_, hit);
}

std::string IndexKVXGov::GetHitText(const IndexHit& hit) { return EntryOf(hit).text; }

PageLocation IndexKVXGov::GetHitTarget(const IndexHit& hit) {
    const Entry& entry = EntryOf(hit);
    // The hit leads to the centre of the rectangle: left 100, right 300, top 40 and bottom 60 give
    // the point 200, 50.
    return PageLocation(entry.pageIndex, Middle(entry.left, entry.right),
                        Middle(entry.top, entry.bottom));
}

}  // namespace Kv
