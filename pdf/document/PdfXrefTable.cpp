/*
 * Keeps a document's objects by number: where they lie in the file, whether they are free, and the
 * objects themselves once read. ReadXrefTable and ReadMainXrefSection store the table's lines, and
 * ParseLocked turns a line into the entry's fields on first use. FetchObject loads an object by a
 * seek to its offset, through joined ranges for an online document, or in a batch on the linear
 * road; Publish then stores it under the lock. NewObject and FreeObject work on a chain of free
 * entries that starts at entry 0. views_ notes which views use an object, and so what
 * UnloadUnusedObjects must keep.
 */
#include "pdf/document/PdfXrefTable.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <sstream>

#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfTextReading.h"
#include "support/core/V5R_Exception.h"

namespace {

constexpr std::size_t kSpareEntries = 1000;
// NewObject adds this many entries when the free chain offers none.
constexpr std::size_t kNewObjectGrowth = 100;
// NewObject adds 1 to the generation of the entry it takes; in 16 bits 65535 + 1 is 0, so a
// spare's first object gets generation 0.
constexpr std::uint16_t kSpareGeneration = 65535;
// The shortest entry line a section can hold: offset, blank, generation, blank, type.
constexpr std::int64_t kShortestEntryLine = 14;
// Sections along /Prev beyond this are taken for a loop the offsets do not show.
constexpr int kMaxSections = 4096;
// The most object numbers a PDF file may use; a subsection beyond it is damage, and must not
// size the table. Nor do real files number objects far beyond their size in bytes.
constexpr std::int64_t kMaxObjectNumbers = 8388607;
constexpr std::int64_t kObjectNumbersBeyondSize = 65536;
// Objects fetched while another is read (indirect /Length): a deeper chain is hostile.
constexpr std::size_t kMaxNestedFetches = 32;

// Wanted objects whose byte ranges lie closer than this are read as one range: the bytes between
// cost less than another part of a multi-range reply.
constexpr std::int64_t kRangeMergeGap = 1024;

// Numbers of the objects this thread is reading, so a stream whose /Length refers to the
// object itself (or a loop of such) is refused instead of recursing without end.
thread_local std::vector<std::pair<const PdfXrefTable*, std::int32_t>> fetchesInProgress;

// Lists one fetch for as long as the guard lives, so nested fetches come off the list in reverse
// order. The constructor throws before it adds its key; a refused guard has no destructor run and
// therefore removes nothing.
class FetchGuard {
public:
    FetchGuard(const PdfXrefTable* table, std::int32_t n) {
        auto key = std::make_pair(table, n);
        // The table is part of the key, since the same number in another document is another
        // object.
        if (fetchesInProgress.size() >= kMaxNestedFetches ||
            std::find(fetchesInProgress.begin(), fetchesInProgress.end(), key) !=
                fetchesInProgress.end()) {
            throw V5R_EXCEPTION("PdfXrefTable::FetchObject()");
        }
        fetchesInProgress.push_back(key);
    }
    ~FetchGuard() { fetchesInProgress.pop_back(); }
    FetchGuard(const FetchGuard&) = delete;
    FetchGuard& operator=(const FetchGuard&) = delete;
};

const char* SkipBlanks(const char* p, const char* end) {
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    return p;
}

// "%d %d" at the start of a text; false when either number is missing.
bool ScanTwoIntegers(const std::string& text, std::int64_t& first, std::int64_t& second) {
    // from_chars skips no leading blanks itself, so they are passed over before either number.
    const char* p = SkipBlanks(text.data(), text.data() + text.size());
    const char* end = text.data() + text.size();
    auto r1 = std::from_chars(p, end, first);
    if (r1.ec != std::errc()) return false;
    p = SkipBlanks(r1.ptr, end);
    auto r2 = std::from_chars(p, end, second);
    return r2.ec == std::errc();
}

// An entry line: "%d %d %c", the numbers clamped to their fields.
PdfXrefLine ParseEntryLine(const std::string& line) {
    const char* p = SkipBlanks(line.data(), line.data() + line.size());
    const char* end = line.data() + line.size();
    std::int64_t offset = 0;
    std::int64_t generation = 0;
    // from_chars leaves its target alone when it fails, so an unreadable number stays 0 instead of
    // raising an error. "0000000017 00000 n" gives offset 17, generation 0, in use.
    auto r1 = std::from_chars(p, end, offset);
    p = SkipBlanks(r1.ptr, end);
    auto r2 = std::from_chars(p, end, generation);
    p = SkipBlanks(r2.ptr, end);
    char type = p < end ? *p : 0;
    PdfXrefLine fields;
    // A non-empty line counts as present even if its numbers could not be read.
    fields.present = !line.empty();
    // An offset of 3000000000 becomes 2147483647 here, and a generation of 70000 becomes 65535.
    fields.offset = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(offset, 0, std::numeric_limits<std::int32_t>::max()));
    fields.generation = static_cast<std::uint16_t>(std::clamp<std::int64_t>(generation, 0, 65535));
    // Another letter, or none, means in use.
    fields.isFree = type == 'f';
    return fields;
}

// An object to read and the bytes it takes in the file.
struct WantedObject {
    std::int32_t number;
    std::int64_t offset;
    std::int64_t end;
};

// One announced range and the objects it holds.
struct ReadSpan {
    std::int64_t start;
    std::int64_t end;
    std::vector<WantedObject> objects;
    std::string bytes;
};

// Objects sorted by offset, those close together joined into one span.
std::vector<ReadSpan> JoinIntoSpans(std::vector<WantedObject> wanted) {
    std::sort(wanted.begin(), wanted.end(),
              [](const WantedObject& a, const WantedObject& b) { return a.offset < b.offset; });
    std::vector<ReadSpan> spans;
    for (const WantedObject& object : wanted) {
        // With the gap of 1024, objects at 100 to 300 and 1200 to 1500 share the span 100 to 1500,
        // as 1200 is not beyond 1324. One at 2600 lies beyond 2524 and starts a new span. This
        // works because the objects come sorted by offset.
        if (spans.empty() || object.offset > spans.back().end + kRangeMergeGap) {
            spans.push_back(ReadSpan{object.offset, object.end, {}, {}});
        }
        spans.back().end = std::max(spans.back().end, object.end);
        spans.back().objects.push_back(object);
    }
    return spans;
}

// Seeks to the end and back, so the stream must be seekable; the caller's position is restored,
// but its state flags are cleared.
std::int64_t StreamSize(std::istream& in) {
    std::istream::pos_type here = in.tellg();
    in.seekg(0, std::ios::end);
    std::int64_t size = in.tellg();
    in.clear();
    in.seekg(here);
    return size;
}

}  // namespace

PdfXrefTable::PdfXrefTable(PdfDocument* document) : document_(document) {}

PdfXrefTable::~PdfXrefTable() = default;

// Drops the loaded objects and sizes the table for numbers 0 to count, so 10 gives 11 entries and
// a negative count gives one. Pointers handed out by FetchObject are invalid afterwards, which is
// why readers are waited for first.
void PdfXrefTable::Reset(PdfDocument* document, std::int32_t count) {
    WaitForReaders();
    Lock lock(lock_);
    for (auto& entry : entries_) entry.object.reset();
    Resize(static_cast<std::size_t>(std::max(count, 0)) + 1);
    PdfXrefEntry& head = entries_[0];
    head = PdfXrefEntry{};
    views_.erase(0);
    head.isFree = true;
    head.generation = kSpareGeneration;
    document_ = document;
    sectionCount_ = 0;
    sectionStarts_.clear();
    boundaries_.clear();
}

// Growing may move the entries in memory, so pointers and references to them must be looked up
// again afterwards. Views of numbers cut off are forgotten, or a later object with such a number
// would inherit them.
void PdfXrefTable::Resize(std::size_t size) {
    entries_.resize(size);
    std::erase_if(views_, [size](const auto& item) {
        return static_cast<std::size_t>(item.first) >= size;
    });
}

// Keeps the list sorted and free of duplicates, which the binary search in RemoveViewRef relies
// on: adding 5 to {3, 8} gives {3, 5, 8}, and adding 5 again changes nothing. The caller holds the
// lock.
void PdfXrefTable::AddView(std::int32_t n, std::int32_t viewId) {
    std::vector<std::int32_t>& views = views_[n];
    const auto place = std::lower_bound(views.begin(), views.end(), viewId);
    if (place == views.end() || *place != viewId) views.insert(place, viewId);
}

// Null for a number outside the table. The caller must hold the lock for as long as it uses the
// pointer, since another thread could resize the table.
PdfXrefEntry* PdfXrefTable::EntryAt(std::int32_t n) {
    if (n < 0 || static_cast<std::size_t>(n) >= entries_.size()) return nullptr;
    return &entries_[n];
}

PdfXrefEntry* PdfXrefTable::ParsedEntryAt(std::int32_t n) {
    PdfXrefEntry* entry = EntryAt(n);
    if (entry) ParseLocked(*entry);
    return entry;
}

// Makes the entries from first to the end one chain of free entries. The offset of a free entry is
// the number of the next free one, not a file position: with 1100 entries and first = 1000, entry
// 1000 names 1001 and so on, and 1099 names 0, which ends the chain. The caller links first to
// entry 0.
void PdfXrefTable::ChainSpares(std::size_t first) {
    for (std::size_t i = first; i < entries_.size(); ++i) {
        PdfXrefEntry& spare = entries_[i];
        spare.parsed = spare.isFree = spare.modified = spare.isNew = true;
        spare.generation = kSpareGeneration;
        spare.offset = i + 1 < entries_.size() ? static_cast<std::int32_t>(i + 1) : 0;
    }
}

// size includes the spares, so it must be at least kSpareEntries. For a subsection ending before
// number 50 it is 1050: entries 50 to 1049 become spares and entry 0 names 50. A table that is
// already large enough keeps its chain.
void PdfXrefTable::GrowWithSpares(std::size_t size) {
    Lock lock(lock_);
    if (entries_.size() >= size) return;
    Resize(size);
    std::size_t firstSpare = size - kSpareEntries;
    ChainSpares(firstSpare);
    entries_[0].offset = static_cast<std::int32_t>(firstSpare);
}

// Reads subsections, a header line and its entry lines, until something other than a digit
// follows, which is where the trailer keyword is expected. With main set, the bounds of the
// subsection are noted for FindFirstObjectAtOffset.
void PdfXrefTable::ReadSection(std::istream& in, bool main) {
    // The document knows its length; seeking an online stream to its end would cost a request.
    std::int64_t fileSize = document_ ? document_->GetFileLength() : -1;
    if (fileSize < 0) fileSize = StreamSize(in);
    {
        Lock lock(lock_);
        // A section start also ends the object before it, so the list of boundaries is dropped
        // here and gathered anew by ObjectEndLocked.
        sectionStarts_.push_back(in.tellg());
        boundaries_.clear();
    }
    SkipWhiteSpace(in);
    while (PeekByte(in) >= '0' && PeekByte(in) <= '9') {
        std::int64_t first = 0;
        std::int64_t count = 0;
        if (!ScanTwoIntegers(ReadLine(in, 255), first, count)) {
            throw V5R_EXCEPTION("PdfXrefTable::ReadXrefTable()");
        }
        // A count the rest of the file cannot hold is damage, not a reason to allocate.
        std::int64_t remaining = fileSize - static_cast<std::int64_t>(in.tellg());
        // In a file of 10000 bytes first + count may reach 75536, and with 1400 bytes left count
        // may be 100 at most. The count is tested before it is subtracted, so the subtraction
        // cannot overflow.
        if (first < 0 || count < 0 || count > remaining / kShortestEntryLine ||
            first > std::min(kMaxObjectNumbers, fileSize + kObjectNumbersBeyondSize) - count) {
            throw V5R_EXCEPTION("PdfXrefTable::ReadXrefTable()");
        }
        if (main) {
            Lock lock(lock_);
            firstSectionStart_ = static_cast<std::int32_t>(first);
            firstSectionCount_ = static_cast<std::int32_t>(count);
            sectionCount_ = 0;
        }
        GrowWithSpares(static_cast<std::size_t>(first + count) + kSpareEntries);
        for (std::int64_t k = first; k < first + count; ++k) {
            std::string line = ReadLine(in, 255);
            Lock lock(lock_);
            PdfXrefEntry& entry = entries_[static_cast<std::size_t>(k)];
            // ReadXrefTable goes from the newest section to older ones, so a line already stored
            // wins. The older line was still read above, to move the stream on.
            if (entry.line.present) continue;
            entry.line = ParseEntryLine(line);
            entry.parsed = entry.modified = entry.isNew = false;
        }
        SkipWhiteSpace(in);
    }
    Lock lock(lock_);
    ++sectionCount_;
}

std::int32_t PdfXrefTable::GetSectionCount() {
    Lock lock(lock_);
    return sectionCount_;
}

// Walks the sections from the stream's position along /Prev and hands back the dictionary of the
// first one. When it throws, lines of the sections read so far stay in the table.
void PdfXrefTable::ReadXrefTable(std::istream& in, PdfDirectObj& trailer) {
    std::vector<std::int64_t> visited;
    bool first = true;
    while (true) {
        std::int64_t position = in.tellg();
        // Sections at 900, 400 and 900 again are refused at the third step.
        if (std::find(visited.begin(), visited.end(), position) != visited.end() ||
            visited.size() >= kMaxSections) {
            throw V5R_EXCEPTION("PdfXrefTable::ReadXrefTable()");
        }
        visited.push_back(position);
        SkipWhiteSpace(in);
        if (ReadTrimmedLine(in) != "xref") throw V5R_EXCEPTION("PdfXrefTable::ReadXrefTable()");
        ReadSection(in, false);
        PdfDirectObj keyword(this, 0, 0);
        keyword.Read(in);
        if (!keyword.IsKeyword("trailer")) throw V5R_EXCEPTION("PdfXrefTable::ReadXrefTable()");
        PdfDirectObj dictionary(this, 0, 0);
        dictionary.Read(in);
        if (dictionary.GetKind() != PdfDirectObj::kDict) {
            throw V5R_EXCEPTION("PdfXrefTable::ReadXrefTable()");
        }
        PdfDirectObj* prev = dictionary.Get("/Prev");
        // In the first trailer a /Prev that is not an integer ends the walk as if it were absent.
        bool follow = prev && (!first || prev->GetKind() == PdfDirectObj::kInteger);
        std::int64_t prevOffset = follow ? prev->GetInteger() : 0;
        if (first) trailer = dictionary;
        first = false;
        if (!follow) return;
        if (prevOffset < 0) throw V5R_EXCEPTION("PdfXrefTable::ReadXrefTable()");
        // A fail flag left from reading near the end of the file would make seekg do nothing.
        in.clear();
        in.seekg(prevOffset);
        if (!in) throw V5R_EXCEPTION("PdfXrefTable::ReadXrefTable()");
    }
}

// Notes where the main section lies, so that ReadMainXrefSection can reach a line by arithmetic. A
// negative highestNumber sets no upper limit.
void PdfXrefTable::SetMainSection(std::int64_t position, std::int32_t highestNumber) {
    Lock lock(lock_);
    mainSectionPosition_ = position;
    mainHighestNumber_ = highestNumber;
}

// Reads the lines of a window of numbers without reading those before it, and stores them for
// ParseLocked. Unlike ReadSection it replaces a line already present.
void PdfXrefTable::ReadMainXrefSection(std::int32_t first, std::int32_t count) {
    first = std::max(first, 0);
    std::int64_t start = 0;
    {
        Lock lock(lock_);
        // With 120 as the highest number, first = 100 and count = 400 leave 21 lines, 100 to 120.
        if (mainHighestNumber_ >= 0) count = std::min(count, mainHighestNumber_ + 1 - first);
        // Entry lines take 20 bytes, so with the section at 500 the line of object 100 starts at
        // 500 + 1 + 2000 = 2501.
        start = mainSectionPosition_ + 1 + 20 * std::int64_t(first);
    }
    if (count <= 0) return;
    PdfDocument::StreamUse use(*document_);
    std::istream* in = use.Stream();
    if (!in) throw V5R_EXCEPTION("PdfXrefTable::ReadMainXrefSection");
    {
        Lock lock(lock_);
        if (entries_.size() < static_cast<std::size_t>(first) + count + 1) {
            Resize(static_cast<std::size_t>(first) + count + 1);
        }
    }
    // The loop below reads one line more than count, so the range and the table are one entry
    // longer as well.
    document_->RequestRange(start, std::int64_t(count) * 20 + 20);
    in->clear();
    in->seekg(start);
    for (std::int32_t k = first; k <= first + count; ++k) {
        std::string line = ReadLine(*in, 255);
        if (line.rfind("trailer", 0) == 0 || !*in) break;
        Lock lock(lock_);
        if (static_cast<std::size_t>(k) >= entries_.size()) break;
        PdfXrefEntry& entry = entries_[k];
        entry.line = ParseEntryLine(line);
        // An entry with a loaded object keeps its state, so reading its line again does not undo a
        // change made in memory.
        if (!entry.object) entry.parsed = entry.modified = entry.isNew = false;
    }
}

// Takes the fields from the stored line once. An entry without a line is marked as parsed too and
// keeps the fields it has; a line stored later clears the mark again. The caller holds the lock.
void PdfXrefTable::ParseLocked(PdfXrefEntry& entry) {
    if (entry.parsed) return;
    entry.parsed = true;
    if (!entry.line.present) return;
    entry.offset = entry.line.offset;
    entry.generation = entry.line.generation;
    entry.isFree = entry.line.isFree;
}

// The table gives offsets but no lengths, so an object is taken to end at the next known position.
// With boundaries 100, 250 and 400, the object at 250 ends at 400 and the one at 400 ends at the
// file's length. The result may include bytes after the object, which parsing does not reach.
std::int64_t PdfXrefTable::ObjectEndLocked(std::int64_t offset, std::int64_t fileLength) {
    if (boundaries_.empty()) {
        // Lines are read here without taking them as their entries': that stays on first use.
        for (std::size_t n = 1; n < entries_.size(); ++n) {
            const PdfXrefEntry& entry = entries_[n];
            PdfXrefLine fields = entry.line;
            if (entry.parsed) {
                fields = PdfXrefLine{entry.offset, entry.generation, entry.isFree, true};
            } else if (!entry.line.present) {
                continue;
            }
            if (!fields.isFree && fields.offset > 0) boundaries_.push_back(fields.offset);
        }
        boundaries_.insert(boundaries_.end(), sectionStarts_.begin(), sectionStarts_.end());
        // upper_bound below needs the positions sorted.
        std::sort(boundaries_.begin(), boundaries_.end());
        boundaries_.erase(std::unique(boundaries_.begin(), boundaries_.end()), boundaries_.end());
    }
    auto next = std::upper_bound(boundaries_.begin(), boundaries_.end(), offset);
    return next == boundaries_.end() ? fileLength : std::min(*next, fileLength);
}

void PdfXrefTable::ParseEntry(std::int32_t n) {
    Lock lock(lock_);
    ParsedEntryAt(n);
}

// For a free entry this is the number of the next free one, so callers must ask IsFree before they
// seek to it. A number outside the table gives 0.
std::int32_t PdfXrefTable::GetOffset(std::int32_t n) {
    Lock lock(lock_);
    PdfXrefEntry* entry = ParsedEntryAt(n);
    return entry ? entry->offset : 0;
}

// A number outside the table counts as free.
bool PdfXrefTable::IsFree(std::int32_t n) {
    Lock lock(lock_);
    PdfXrefEntry* entry = ParsedEntryAt(n);
    return !entry || entry->isFree;
}

std::uint16_t PdfXrefTable::GetGeneration(std::int32_t n) {
    Lock lock(lock_);
    PdfXrefEntry* entry = ParsedEntryAt(n);
    return entry ? entry->generation : 0;
}

bool PdfXrefTable::IsObjectLoaded(std::int32_t n) {
    Lock lock(lock_);
    PdfXrefEntry* entry = EntryAt(n);
    return entry && entry->object;
}

bool PdfXrefTable::IsModified(std::int32_t n) {
    Lock lock(lock_);
    PdfXrefEntry* entry = EntryAt(n);
    return entry && entry->modified;
}

// Spares and objects from NewObject carry both flags and do not count. An object of the file that
// was changed or freed has modified alone and does.
bool PdfXrefTable::HasChangedFileObjects() {
    Lock lock(lock_);
    return std::any_of(entries_.begin(), entries_.end(),
                       [](const PdfXrefEntry& entry) { return entry.modified && !entry.isNew; });
}

void PdfXrefTable::MarkDirty(std::int32_t n) {
    Lock lock(lock_);
    if (PdfXrefEntry* entry = EntryAt(n)) entry->modified = true;
}

std::int32_t PdfXrefTable::GetMark(std::int32_t n) {
    Lock lock(lock_);
    PdfXrefEntry* entry = EntryAt(n);
    return entry ? entry->mark : 0;
}

void PdfXrefTable::SetMark(std::int32_t n, std::int32_t value) {
    Lock lock(lock_);
    if (PdfXrefEntry* entry = EntryAt(n)) entry->mark = value;
}

void PdfXrefTable::ClearMarks() {
    Lock lock(lock_);
    for (auto& entry : entries_) entry.mark = 0;
}

// Turns the marks of one pass into one use per object, however often it was marked, and clears
// them for the next pass. An object marked in two passes has a count of 2, which IsShared reports.
void PdfXrefTable::CountMarkedUse() {
    Lock lock(lock_);
    for (auto& entry : entries_) {
        if (!entry.mark) continue;
        ++entry.useCount;
        entry.mark = 0;
    }
}

bool PdfXrefTable::IsShared(std::int32_t n) {
    Lock lock(lock_);
    PdfXrefEntry* entry = EntryAt(n);
    return entry && entry->useCount > 1;
}

// A viewId of 0 stands for no view and is not recorded.
void PdfXrefTable::AddViewRef(std::int32_t viewId, std::int32_t n) {
    if (viewId == 0) return;
    Lock lock(lock_);
    if (EntryAt(n)) AddView(n, viewId);
}

// Returns 1 when the view was listed for the object, else 0.
int PdfXrefTable::RemoveViewRef(std::int32_t n, std::int32_t viewId) {
    Lock lock(lock_);
    const auto listed = views_.find(n);
    if (listed == views_.end()) return 0;
    std::vector<std::int32_t>& views = listed->second;
    const auto found = std::lower_bound(views.begin(), views.end(), viewId);
    if (found == views.end() || *found != viewId) return 0;
    views.erase(found);
    // The empty list must go, because UnloadUnusedObjects takes a number found in views_ as in
    // use.
    if (views.empty()) views_.erase(listed);
    return 1;
}

std::int32_t PdfXrefTable::GetEntryCount() {
    Lock lock(lock_);
    return static_cast<std::int32_t>(entries_.size());
}

void PdfXrefTable::WaitForReaders() const {
    if (document_) document_->WaitForReaders();
}

// Looks through the subsection noted by ReadSection, counting on offsets that rise with the
// numbers. With 100, 250 and 400 for objects 7 to 9, offset 200 gives 8; offset 500 gives 10, one
// past the last.
std::int32_t PdfXrefTable::FindFirstObjectAtOffset(std::int64_t offset) {
    Lock lock(lock_);
    std::int32_t last = firstSectionStart_ + firstSectionCount_;
    for (std::int32_t n = firstSectionStart_; n < last; ++n) {
        PdfXrefEntry* entry = ParsedEntryAt(n);
        if (!entry) break;
        if (entry->offset >= offset) return n;
    }
    return last;
}

// Returns the object, loading it on first use. The table keeps ownership, so the pointer lasts
// until the object is unloaded, freed or reset. A number outside the table throws.
PdfDirectObj* PdfXrefTable::FetchObject(std::int32_t n, std::int32_t viewId) {
    if (n < 0 || n >= GetEntryCount()) throw V5R_EXCEPTION("PdfXrefTable::FetchObject()");
    if (!IsObjectLoaded(n)) {
        // The guard covers loading alone, so objects already in memory can be fetched at whatever
        // depth.
        FetchGuard guard(this, n);
        if (document_ && document_->IsLinearRoad()) {
            LinearizedFailsafe(n, 400, 8192, viewId);
        } else if (IsFree(n)) {
            // A reference to a free object is the null object.
            Lock lock(lock_);
            PdfXrefEntry& entry = entries_[n];
            if (!entry.object) entry.object = std::make_unique<PdfDirectObj>(this, n, n);
        } else {
            if (!document_) throw V5R_EXCEPTION("PdfXrefTable::FetchObject()");
            PrefetchObjects({n}, viewId);
            // Prefetching does nothing for a local file and skips an object it cannot parse. The
            // direct read then either loads the object or throws.
            if (!IsObjectLoaded(n)) {
                PdfDocument::StreamUse use(*document_);
                std::istream* in = use.Stream();
                if (!in) throw V5R_EXCEPTION("PdfXrefTable::FetchObject()");
                in->clear();
                in->seekg(GetOffset(n));
                // ReadObject goes by the number found in the file, so it is compared with the one
                // asked for.
                if (ReadObject(*in, viewId) != n) {
                    throw V5R_EXCEPTION("PdfXrefTable::FetchObject()");
                }
            }
        }
    }
    Lock lock(lock_);
    PdfXrefEntry& entry = entries_[n];
    // The view is noted for an object that was already loaded too, or UnloadUnusedObjects could
    // drop it while the view uses it.
    if (viewId != 0 && entry.object) AddView(n, viewId);
    return entry.object.get();
}

std::int32_t PdfXrefTable::ReadObject(std::istream& in, std::int32_t viewId) {
    std::int64_t position = in.tellg();
    std::int32_t n = 0;
    std::unique_ptr<PdfDirectObj> object = ParseObject(in, n);
    return Publish(n, std::move(object), position, viewId);
}

// Reads "n g obj", the value and "endobj" without touching the table's entries; n receives the
// number found. The lock is not held while the value is read, since that can fetch further
// objects, such as an indirect /Length. The generation must be an integer but is not compared with
// the entry's.
std::unique_ptr<PdfDirectObj> PdfXrefTable::ParseObject(std::istream& in, std::int32_t& n) {
    PdfDirectObj number(this, 0, 0);
    number.Read(in);
    if (number.GetKind() != PdfDirectObj::kInteger)
        throw V5R_EXCEPTION("PdfXrefTable::ReadObject()");
    n = number.GetInteger();
    if (n < 0 || n >= GetEntryCount()) throw V5R_EXCEPTION("PdfXrefTable::ReadObject()");
    PdfDirectObj generation(this, 0, 0);
    generation.Read(in);
    PdfDirectObj keyword(this, 0, 0);
    keyword.Read(in);
    if (generation.GetKind() != PdfDirectObj::kInteger || !keyword.IsKeyword("obj")) {
        throw V5R_EXCEPTION("PdfXrefTable::ReadObject()");
    }
    auto object = std::make_unique<PdfDirectObj>(this, n, n);
    object->Read(in);
    keyword.Read(in);
    if (!keyword.IsKeyword("endobj")) throw V5R_EXCEPTION("PdfXrefTable::ReadObject()");
    return object;
}

std::int32_t PdfXrefTable::Publish(std::int32_t n, std::unique_ptr<PdfDirectObj> object,
                                   std::int64_t position, std::int32_t viewId) {
    Lock lock(lock_);
    PdfXrefEntry& entry = entries_[n];
    if (viewId != 0) AddView(n, viewId);
    // When another reader was faster, its object stays, because pointers to it may already be in
    // use; the new one is discarded.
    if (!entry.object) entry.object = std::move(object);
    entry.modified = entry.isNew = false;
    // Fills in an offset the table did not have, provided that it fits into 32 bits.
    if (entry.offset == 0 && position > 0 && position <= std::numeric_limits<std::int32_t>::max()) {
        entry.offset = static_cast<std::int32_t>(position);
    }
    return n;
}

// Loads several objects of an online document with few requests. In other cases it returns at
// once, and FetchObject loads them singly.
void PdfXrefTable::PrefetchObjects(const std::vector<std::int32_t>& numbers, std::int32_t viewId) {
    if (!document_ || document_->IsLinearRoad() || !document_->IsUrl()) return;
    PdfDocument::StreamUse use(*document_);
    std::istream* in = use.Stream();
    if (!in) return;
    ReadObjectsThrough(
        *in, document_->GetFileLength(),
        [this](std::int64_t offset, std::int64_t length) {
            document_->RequestRange(offset, length);
        },
        numbers, viewId);
}

// Picks the objects under the lock, joins their ranges, reads the bytes, and parses from memory
// last. Parsing may fetch other objects through the same stream and move it, so it must not begin
// before the last range has been read.
void PdfXrefTable::ReadObjectsThrough(std::istream& in, std::int64_t fileLength,
                                      const RangeAnnouncer& announce,
                                      const std::vector<std::int32_t>& numbers,
                                      std::int32_t viewId) {
    std::vector<WantedObject> wanted;
    {
        Lock lock(lock_);
        for (std::int32_t n : numbers) {
            PdfXrefEntry* entry = ParsedEntryAt(n);
            if (!entry || entry->object || entry->isFree || entry->offset <= 0) continue;
            std::int64_t end = ObjectEndLocked(entry->offset, fileLength);
            // An offset at or beyond the file's length leaves no bytes to read, so such an object
            // is left out.
            if (end > entry->offset) wanted.push_back(WantedObject{n, entry->offset, end});
        }
    }
    std::vector<ReadSpan> spans = JoinIntoSpans(std::move(wanted));
    // Every range is announced before the first is reached, and each is then read whole in
    // the same order, as the stream expects.
    for (const ReadSpan& span : spans) announce(span.start, span.end - span.start);
    for (ReadSpan& span : spans) {
        span.bytes.resize(static_cast<std::size_t>(span.end - span.start));
        in.clear();
        in.seekg(span.start);
        in.read(span.bytes.data(), static_cast<std::streamsize>(span.bytes.size()));
        // After a short read just the bytes that arrived are kept; an object cut off by this fails
        // to parse and stays unloaded.
        span.bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    }
    in.clear();
    for (ReadSpan& span : spans) {
        std::istringstream bytes(std::move(span.bytes));
        for (const WantedObject& object : span.objects) {
            bytes.clear();
            // Offsets count from the start of the span: an object at 1200 in a span from 100 lies
            // at 1100. The flags are cleared first, as the object before may have reached the end
            // of the bytes.
            bytes.seekg(object.offset - span.start);
            try {
                std::int32_t n = 0;
                std::unique_ptr<PdfDirectObj> read = ParseObject(bytes, n);
                // An object with another number than the table gives for this offset is dropped.
                if (n == object.number) Publish(n, std::move(read), object.offset, viewId);
            } catch (const V5R_EXCEPTION&) {
                // Left unloaded: FetchObject reads it from the file and reports what is wrong.
            }
        }
    }
}

// The objects must follow one another in the stream, since there is no seek between them.
void PdfXrefTable::ReadObjects(std::istream& in, std::int32_t count, std::int32_t viewId) {
    for (std::int32_t i = 0; i < count; ++i) ReadObject(in, viewId);
}

void PdfXrefTable::UnloadObject(std::int32_t n, bool force) {
    // The wait comes before the lock, because a reader needs the lock to publish what it read.
    WaitForReaders();
    // Declared before the lock, so it is destroyed after the lock is released and the object's
    // destructor runs outside it.
    std::unique_ptr<PdfDirectObj> unloaded;
    Lock lock(lock_);
    PdfXrefEntry* entry = EntryAt(n);
    // A modified object exists in that state in memory alone, so it is kept unless force gives up
    // the changes.
    if (!entry || (entry->modified && !force)) return;
    unloaded = std::move(entry->object);
    entry->modified = false;
}

void PdfXrefTable::UnloadUnusedObjects() {
    WaitForReaders();
    Lock lock(lock_);
    for (std::size_t n = 0; n < entries_.size(); ++n) {
        PdfXrefEntry& entry = entries_[n];
        // Objects without a view go, except modified ones, whose changes would be lost; new
        // objects are marked modified as well.
        if (entry.object && !views_.count(static_cast<std::int32_t>(n)) && !entry.modified)
            entry.object.reset();
    }
}

// Takes the first free entry off the chain: if entry 0 names 1000 and 1000 names 1001, the new
// object is 1000 and entry 0 then names 1001. The table owns the object returned.
PdfDirectObj* PdfXrefTable::NewObject(std::int32_t& number, std::uint16_t& generation) {
    Lock lock(lock_);
    if (entries_.empty()) Reset(document_, 0);
    ParseLocked(entries_[0]);
    std::int32_t head = entries_[0].offset;
    // A damaged free list may name an object in use; handing that out would replace it.
    PdfXrefEntry* candidate = head > 0 ? ParsedEntryAt(head) : nullptr;
    if (!candidate || !candidate->isFree) {
        std::size_t first = entries_.size();
        // Resizing may move the entries, so candidate is not used after this and the entry is
        // looked up again by number. With 1050 entries the new object is 1050 and entry 0 goes on
        // to name 1051.
        Resize(first + kNewObjectGrowth);
        ChainSpares(first);
        head = static_cast<std::int32_t>(first);
    }
    PdfXrefEntry& entry = entries_[head];
    std::int32_t next = entry.offset;
    // A next number outside the table ends the chain with 0.
    entries_[0].offset = next >= 0 && static_cast<std::size_t>(next) < entries_.size() ? next : 0;
    entry.offset = 0;
    entry.isFree = false;
    entry.modified = entry.isNew = true;
    entry.generation = static_cast<std::uint16_t>(entry.generation + 1);
    entry.object = std::make_unique<PdfDirectObj>(this, head, head);
    number = head;
    generation = entry.generation;
    return entry.object.get();
}

// Returns 0 when the object was freed, and 1 for number 0, a number outside the table or an entry
// already free.
int PdfXrefTable::FreeObject(std::int32_t n) {
    WaitForReaders();
    Lock lock(lock_);
    PdfXrefEntry* entry = EntryAt(n);
    if (!entry || n == 0) return 1;
    ParseLocked(*entry);
    if (entry->isFree) return 1;
    entry->parsed = entry->isFree = entry->modified = true;
    views_.erase(n);
    entry->object.reset();
    ParseLocked(entries_[0]);
    // The entry goes to the front of the chain: with 0 naming 9 and 9 naming 4, freeing 6 makes 0
    // name 6 and 6 name 9. Its file offset is overwritten by the link.
    entry->offset = entries_[0].offset;
    entries_[0].offset = n;
    entry->generation = static_cast<std::uint16_t>(entry->generation + 1);
    return 0;
}

// Frees the objects whose mark is 0, so the caller must first have marked the ones to keep; the
// marks are cleared at the end. Entry 0 is passed over as the head of the chain. With 1050 entries
// progress rises by 1049, kept objects included.
void PdfXrefTable::DeleteUnmarkedObjects(bool report, std::int32_t& progress) {
    if (document_ && document_->IsLinearRoad()) {
        throw V5R_EXCEPTION("PdfXrefTable::DeleteUnmarkedObjects()");
    }
    // Each object is freed under the lock; the progress callback runs without it.
    std::int32_t count = GetEntryCount();
    for (std::int32_t n = 1; n < count; ++n) {
        if (GetMark(n) == 0) FreeObject(n);
        if (!report || !document_) continue;
        ++progress;
        document_->ReportProgress(nullptr, progress, count);
    }
    ClearMarks();
}

// Loads object n together with neighbours that lie close to it in the file, so that one request
// serves several fetches. It looks for a run of unloaded objects in use on both sides of n,
// announces the bytes they take and reads them in order of number. window limits how many numbers
// are considered, span how many bytes.
void PdfXrefTable::LinearizedFailsafe(std::int32_t n, std::int32_t window, std::int32_t span,
                                      std::int32_t viewId) {
    // Both would move the same stream: batch reads wait for the background readers.
    WaitForReaders();
    // With a window of 400, object 1000 starts the search at 800 and object 100 starts it at 0.
    std::int32_t low = n >= window / 2 ? n - window / 2 : 0;
    auto lineMissing = [&](std::int32_t k) {
        Lock lock(lock_);
        PdfXrefEntry* entry = EntryAt(k);
        return !entry || (!entry->line.present && !entry->parsed);
    };
    if (lineMissing(n)) ReadMainXrefSection(low, window);
    if (n >= GetEntryCount()) throw V5R_EXCEPTION("PdfXrefTable::FetchObject()");

    PdfDocument::StreamUse use(*document_);
    std::istream* in = use.Stream();
    if (!in) throw V5R_EXCEPTION("PdfXrefTable::LinearizedFailsafe");
    if (IsFree(n)) return;
    std::int64_t base = GetOffset(n);

    // A neighbour joins when it is in use, not yet loaded and begins within the given bytes.
    auto joins = [&](std::int32_t k, std::int64_t from, std::int64_t to) {
        if (IsFree(k) || IsObjectLoaded(k)) return false;
        std::int64_t offset = GetOffset(k);
        return offset >= from && offset <= to;
    };

    std::int32_t batchFirst = low;
    for (std::int32_t k = n - 1; k >= low; --k) {
        if (lineMissing(k) && low != 0) ReadMainXrefSection(std::max(low - window / 2, 0), window);
        // The first object that does not join ends the run, as the batch must have no gaps in its
        // numbers. With a span of 8192, objects up to 4096 bytes before n are taken. If none
        // fails, the batch begins at low.
        if (!joins(k, base - span / 2, base)) {
            batchFirst = k + 1;
            break;
        }
    }
    std::int64_t newBase = GetOffset(batchFirst);

    std::int32_t upper = std::min(batchFirst + window, GetEntryCount() - 1);
    std::int32_t batchLast = n;
    std::int64_t bound = -1;
    std::int32_t k = n + 1;
    for (; k <= upper; ++k) {
        if (lineMissing(k)) ReadMainXrefSection(k, upper - k + 1);
        if (!joins(k, newBase, newBase + span)) break;
    }
    if (k > upper) {
        // The whole window joined; its last object is left out, and its offset serves as the end
        // of the batch.
        batchLast = std::max(n, upper - 1);
        if (upper > n && !IsFree(upper)) bound = GetOffset(upper);
    } else if (k == n + 1) {
        batchLast = n;
        // No later object joined, so n is the last one. The next object gives the end if it is in
        // use and lies behind the start; otherwise bound stays -1.
        if (!IsFree(k) && GetOffset(k) > newBase) bound = GetOffset(k);
    } else {
        // The last object that joined is not read but marks the end: for n = 10 and a stop at k =
        // 13, the batch ends with 11 and the offset of 12 is the bound.
        batchLast = std::max(n, k - 2);
        bound = GetOffset(batchLast + 1);
    }
    // Without a known end no range is announced, and the reads below go ahead regardless.
    if (bound > newBase) document_->RequestRange(newBase, bound - newBase);
    in->clear();
    in->seekg(newBase);
    // There is no seek between objects, so the batch relies on its numbers following one another
    // in the file.
    for (std::int32_t i = batchFirst; i <= batchLast; ++i) ReadObject(*in, viewId);
}
