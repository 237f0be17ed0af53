#include "support/keyed/V5R_RecordSorter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "support/core/BigEndian.h"
#include "support/core/UsableProcessors.h"

namespace {

using Entry = V5R_RecordSorter::Entry;
using Run = V5R_RecordSorter::Run;

// A sorted record: its sequence number (4 bytes) and then the record itself.
constexpr std::uint32_t kSequenceBytes = 4;
// Largest record: key and data of a block-sized record.
constexpr std::uint32_t kMaxRecord = 4096;
// Smallest record: its two lengths; a run holds at most kRunBytes / kMinRecord records.
constexpr std::uint32_t kMinRecord = 8;

// Key bytes from..from + 7, big-endian, zero-filled past the key's end: keys whose first
// unequal word of this kind differs sort by it.
std::uint64_t KeyWord(const unsigned char* key, std::uint32_t length, std::uint32_t from) {
    unsigned char bytes[8] = {};
    if (length > from) std::memcpy(bytes, key + from, std::min<std::uint32_t>(length - from, 8));
    std::uint64_t word = 0;
    for (const unsigned char b : bytes) word = word << 8 | b;
    return word;
}

std::uint64_t KeyPrefix(const unsigned char* key, std::uint32_t length) {
    return KeyWord(key, length, 0);
}

int CompareKeys(const unsigned char* a, std::uint32_t aLength, const unsigned char* b,
                std::uint32_t bLength) {
    const int c = std::memcmp(a, b, std::min(aLength, bLength));
    if (c != 0) return c;
    return aLength < bLength ? -1 : aLength > bLength ? 1 : 0;
}

// The order of two records with equal keys: a later tie group first, else input order.
bool SequenceBefore(std::uint32_t a, std::uint32_t b, std::size_t tieGroup) {
    const std::size_t groupA = a / tieGroup, groupB = b / tieGroup;
    return groupA != groupB ? groupA > groupB : a < b;
}

}  // namespace

// By the sort keys: prefix and the next 8 bytes, then the whole key, then the sequence numbers.
// The whole key is read only when the first 16 bytes tie.
struct V5R_RecordSorter::EntryOrder {
    const unsigned char* bytes;
    std::size_t tieGroup;
    bool operator()(const Entry& a, const Entry& b) const {
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        if (a.next != b.next) return a.next < b.next;
        const int c = CompareKeys(bytes + a.offset + 4, v5r::BigEndianWord(bytes + a.offset),
                                  bytes + b.offset + 4, v5r::BigEndianWord(bytes + b.offset));
        if (c != 0) return c < 0;
        return SequenceBefore(a.sequence, b.sequence, tieGroup);
    }
};

namespace {

using EntryOrder = V5R_RecordSorter::EntryOrder;

// Bytes of the sorted run of entries [begin, end).
std::size_t SortedSize(const Run& run, const Entry* begin, const Entry* end) {
    std::size_t size = kSequenceBytes * static_cast<std::size_t>(end - begin);
    for (const Entry* e = begin; e != end; ++e) {
        const unsigned char* record = run.bytes.data() + e->offset;
        const std::uint32_t keyLength = v5r::BigEndianWord(record);
        size += keyLength + v5r::BigEndianWord(record + 4 + keyLength) + 8;
    }
    return size;
}

// Appends the record of e, after its sequence number.
template <typename Out>
void AppendSorted(const Run& run, const Entry& e, Out& out) {
    const unsigned char* record = run.bytes.data() + e.offset;
    const std::uint32_t keyLength = v5r::BigEndianWord(record);
    const std::uint32_t size = keyLength + v5r::BigEndianWord(record + 4 + keyLength) + 8;
    unsigned char sequence[kSequenceBytes];
    v5r::PutBigEndianWord(sequence, e.sequence);
    out.insert(out.end(), sequence, sequence + kSequenceBytes);
    out.insert(out.end(), record, record + size);
}

// Slices of a run's entries, each sorted on a thread of its own: bounds[i] to bounds[i + 1].
using Bounds = std::vector<std::size_t>;

Bounds SliceBounds(std::size_t count) {
    constexpr std::size_t kMinSlice = 8192;
    const std::size_t slices = std::clamp<std::size_t>(
        count / kMinSlice, 1, static_cast<std::size_t>(V5R_RecordSorter::MaxThreads()));
    Bounds bounds;
    for (std::size_t i = 0; i <= slices; ++i) bounds.push_back(count * i / slices);
    return bounds;
}

// Runs work(i) for every slice i, slice 0 on this thread and each other on a thread of its own.
template <typename Work>
void OnSliceThreads(const Bounds& bounds, Work work) {
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i + 1 < bounds.size(); ++i) threads.emplace_back(work, i);
    work(0);
    for (std::thread& t : threads) t.join();
}

void SortSlice(Run& run, const Bounds& bounds, std::size_t i, const EntryOrder& order) {
    std::sort(run.entries.begin() + static_cast<std::ptrdiff_t>(bounds[i]),
              run.entries.begin() + static_cast<std::ptrdiff_t>(bounds[i + 1]), order);
}

// Calls visit with every entry of the sorted slices, in order.
template <typename Visit>
void ForEachMerged(const Run& run, const Bounds& bounds, const EntryOrder& order, Visit visit) {
    const Entry* entries = run.entries.data();
    std::vector<std::size_t> at(bounds.begin(), bounds.end() - 1);
    for (;;) {
        std::size_t first = bounds.size();
        for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
            if (at[i] == bounds[i + 1]) continue;
            if (first == bounds.size() || order(entries[at[i]], entries[at[first]])) first = i;
        }
        if (first == bounds.size()) return;
        visit(entries[at[first]++]);
    }
}

// The sorted run of entries [begin, end), in a buffer of its exact size.
V5R_RecordSorter::Bytes Sorted(const Run& run, const Entry* begin, const Entry* end) {
    V5R_RecordSorter::Bytes sorted;
    sorted.reserve(SortedSize(run, begin, end));
    for (const Entry* e = begin; e != end; ++e) AppendSorted(run, *e, sorted);
    return sorted;
}

// Writes all of size bytes at offset; false on a failure.
bool WriteAt(int fd, const unsigned char* bytes, std::size_t size, std::uint64_t offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, bytes, size, static_cast<off_t>(offset));
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

// Reads the records of one sorted run: a spilled one through a buffer of its own, or one in
// memory where it lies.
class RunReader {
public:
    RunReader(int fd, std::uint64_t start, std::uint64_t end)
        : fd_(fd), next_(start), end_(end), buffer_(V5R_RecordSorter::kReadBuffer) {}
    explicit RunReader(const V5R_RecordSorter::Bytes& sorted)
        : fd_(-1), next_(0), end_(0), memory_(sorted.data()), have_(sorted.size()) {}

    // Moves to the next record; false at the end of the run or on a broken one (Failed).
    bool Next() {
        at_ += size_;
        size_ = 0;
        if (!Fill(kSequenceBytes + 4)) return false;
        const unsigned char* p = Bytes() + at_;
        keyLength_ = v5r::BigEndianWord(p + kSequenceBytes);
        if (keyLength_ > kMaxRecord - 8 || !Fill(kSequenceBytes + keyLength_ + 8)) {
            return Fail();
        }
        p = Bytes() + at_;
        const std::uint32_t dataLength = v5r::BigEndianWord(p + kSequenceBytes + 4 + keyLength_);
        const std::uint32_t size = keyLength_ + dataLength + 8;
        if (dataLength > kMaxRecord - 8 - keyLength_ || !Fill(kSequenceBytes + size)) {
            return Fail();
        }
        sequence_ = v5r::BigEndianWord(Bytes() + at_);
        size_ = kSequenceBytes + size;
        prefix_ = KeyPrefix(Key(), keyLength_);
        return true;
    }

    bool Failed() const { return failed_; }
    std::uint32_t Sequence() const { return sequence_; }
    const unsigned char* Record() const { return Bytes() + at_ + kSequenceBytes; }
    std::uint32_t RecordSize() const { return size_ - kSequenceBytes; }
    const unsigned char* Key() const { return Record() + 4; }
    std::uint32_t KeyLength() const { return keyLength_; }
    std::uint64_t Prefix() const { return prefix_; }

private:
    bool Fail() {
        failed_ = true;
        return false;
    }

    // A run in memory has no file (and an empty one no bytes either).
    bool InMemory() const { return fd_ < 0; }
    const unsigned char* Bytes() const { return InMemory() ? memory_ : buffer_.data(); }

    // Makes n bytes from at_ on available; false at a clean end, Fail when cut short.
    bool Fill(std::size_t n) {
        if (have_ - at_ >= n) return true;
        if (InMemory()) return have_ == at_ ? false : Fail();
        std::memmove(buffer_.data(), buffer_.data() + at_, have_ - at_);
        have_ -= at_;
        at_ = 0;
        while (have_ < n && next_ < end_) {
            const std::size_t want = std::min<std::uint64_t>(buffer_.size() - have_, end_ - next_);
            const ssize_t got =
                ::pread(fd_, buffer_.data() + have_, want, static_cast<off_t>(next_));
            if (got <= 0) return Fail();
            have_ += static_cast<std::size_t>(got);
            next_ += static_cast<std::uint64_t>(got);
        }
        if (have_ >= n) return true;
        return have_ == 0 ? false : Fail();
    }

    int fd_;
    std::uint64_t next_, end_;
    std::vector<unsigned char> buffer_;
    const unsigned char* memory_ = nullptr;
    std::size_t at_ = 0, have_ = 0;
    std::uint32_t size_ = 0, keyLength_ = 0, sequence_ = 0;
    std::uint64_t prefix_ = 0;
    bool failed_ = false;
};

// Moves the top of a heap (as std::make_heap orders it by before) down to its place, after its
// value changed.
template <typename Before>
void SiftTopDown(std::vector<std::size_t>& heap, Before before) {
    const std::size_t n = heap.size(), top = heap[0];
    std::size_t at = 0;
    for (;;) {
        std::size_t child = 2 * at + 1;
        if (child >= n) break;
        if (child + 1 < n && before(heap[child], heap[child + 1])) ++child;
        if (!before(top, heap[child])) break;
        heap[at] = heap[child];
        at = child;
    }
    heap[at] = top;
}

}  // namespace

V5R_RecordSorter::V5R_RecordSorter(std::FILE* spill, std::string spillPath, std::size_t tieGroup,
                                   std::size_t keptBytes)
    : spill_(spill),
      spillPath_(std::move(spillPath)),
      tieGroup_(std::max<std::size_t>(tieGroup, 1)),
      keptLimit_(keptBytes) {
    StartRun();
}

V5R_RecordSorter::~V5R_RecordSorter() {
    JoinAll();
    if (spill_) std::fclose(spill_);
}

unsigned V5R_RecordSorter::MaxThreads() {
    return static_cast<unsigned>(std::min<std::size_t>(v5r::UsableProcessors(), 8));
}

// A run takes the buffers of a sorted one when there is one spare: their pages are in place.
void V5R_RecordSorter::StartRun() {
    {
        std::lock_guard<std::mutex> hold(spillLock_);
        if (!spare_.empty()) {
            run_ = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    run_.bytes.clear();
    run_.bytes.reserve(kRunBytes);
    run_.entries.clear();
    run_.entries.reserve(kRunBytes / kMinRecord);
}

bool V5R_RecordSorter::Add(const char* key, std::uint32_t keyLength, const char* data,
                           std::uint32_t dataLength) {
    if (added_ >= UINT32_MAX) return false;
    const std::uint32_t size = keyLength + dataLength + 8;
    if (run_.bytes.size() + size > kRunBytes && !run_.entries.empty()) {
        if (sorting_.size() >= MaxThreads()) {
            sorting_.front().join();
            sorting_.erase(sorting_.begin());
        }
        sorting_.emplace_back(&V5R_RecordSorter::SortAndStore, this, std::move(run_));
        run_ = Run{};
        StartRun();
    }
    // Appended piece by piece: the run's bytes are written once, never zero-filled first.
    const auto offset = static_cast<std::uint32_t>(run_.bytes.size());
    unsigned char length[4];
    v5r::PutBigEndianWord(length, keyLength);
    run_.bytes.insert(run_.bytes.end(), length, length + 4);
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key);
    run_.bytes.insert(run_.bytes.end(), keyBytes, keyBytes + keyLength);
    v5r::PutBigEndianWord(length, dataLength);
    run_.bytes.insert(run_.bytes.end(), length, length + 4);
    const auto* dataBytes = reinterpret_cast<const unsigned char*>(data);
    run_.bytes.insert(run_.bytes.end(), dataBytes, dataBytes + dataLength);
    run_.entries.push_back({KeyPrefix(keyBytes, keyLength), KeyWord(keyBytes, keyLength, 8), offset,
                            static_cast<std::uint32_t>(added_)});
    ++added_;
    return true;
}

// Runs on a sorting thread: touches only its own run, and the shared state under spillLock_.
// The run is sorted in slices on several threads and copied in order, the slices merged, into
// a sorted run kept in memory when it fits the budget, else into the spill file; either way the
// run's buffers become spare.
void V5R_RecordSorter::SortAndStore(Run run) {
    const EntryOrder order{run.bytes.data(), tieGroup_};
    const Bounds bounds = SliceBounds(run.entries.size());
    OnSliceThreads(bounds, [&](std::size_t i) { SortSlice(run, bounds, i, order); });
    const std::size_t size = run.bytes.size() + kSequenceBytes * run.entries.size();
    bool keep = false;
    {
        std::lock_guard<std::mutex> hold(spillLock_);
        keep = keptBytes_ + size <= keptLimit_;
        if (keep) keptBytes_ += size;
    }
    Bytes sorted;
    if (keep) {
        sorted.reserve(size);
        ForEachMerged(run, bounds, order, [&](const Entry& e) { AppendSorted(run, e, sorted); });
    } else {
        Spill(run, bounds, order);
    }
    std::lock_guard<std::mutex> hold(spillLock_);
    if (keep) kept_.push_back(std::move(sorted));
    spare_.push_back(std::move(run));
}

// Sorts the run in slices on several threads and answers each slice's sorted run, made on the
// slice's thread.
std::vector<V5R_RecordSorter::Bytes> V5R_RecordSorter::SortSlices(Run& run) const {
    const EntryOrder order{run.bytes.data(), tieGroup_};
    const Bounds bounds = SliceBounds(run.entries.size());
    std::vector<Bytes> sorted(bounds.size() - 1);
    OnSliceThreads(bounds, [&](std::size_t i) {
        SortSlice(run, bounds, i, order);
        const Entry* entries = run.entries.data();
        sorted[i] = Sorted(run, entries + bounds[i], entries + bounds[i + 1]);
    });
    return sorted;
}

// Writes the run, its sorted slices merged, to a stretch of the spill file reserved under
// spillLock_; the bytes go out through a buffer of kReadBuffer, without the lock. False, and the sorter failed, when a
// write fails.
bool V5R_RecordSorter::Spill(const Run& run, const std::vector<std::size_t>& slices,
                             const EntryOrder& order) {
    const std::uint64_t length = run.bytes.size() + kSequenceBytes * run.entries.size();
    std::uint64_t offset = 0;
    {
        std::lock_guard<std::mutex> hold(spillLock_);
        if (failed_ || !spill_) return false;
        offset = spillEnd_;
        spillEnd_ += length;
        spilled_.push_back({offset, length});
    }
    const int fd = ::fileno(spill_);
    std::vector<unsigned char> chunk;
    chunk.reserve(kReadBuffer + kSequenceBytes + kMaxRecord);
    bool ok = true;
    ForEachMerged(run, slices, order, [&](const Entry& e) {
        AppendSorted(run, e, chunk);
        if (chunk.size() < kReadBuffer) return;
        ok = ok && WriteAt(fd, chunk.data(), chunk.size(), offset);
        offset += chunk.size();
        chunk.clear();
    });
    ok = ok && WriteAt(fd, chunk.data(), chunk.size(), offset);
    if (ok) return true;
    std::lock_guard<std::mutex> hold(spillLock_);
    failed_ = true;
    return false;
}

bool V5R_RecordSorter::JoinAll() {
    for (std::thread& t : sorting_) t.join();
    sorting_.clear();
    return !failed_;
}

// The last run is merged from memory, sorted in slices, as are the runs kept: a build whose
// sorted runs fit the budget writes and reads no run at all.
bool V5R_RecordSorter::Merge(
    const std::function<bool(const unsigned char*, std::uint32_t)>& visit) {
    const std::vector<Bytes> slices = SortSlices(run_);
    if (!JoinAll() || !spill_) return false;
    const int fd = spilled_.empty() ? -1 : ::open(spillPath_.c_str(), O_RDONLY | O_CLOEXEC);
    if (!spilled_.empty() && fd < 0) return false;
    struct CloseOnExit {
        int fd;
        ~CloseOnExit() {
            if (fd >= 0) ::close(fd);
        }
    } closeOnExit{fd};

    std::vector<RunReader> readers;
    readers.reserve(spilled_.size() + kept_.size() + slices.size());
    for (const Spilled& s : spilled_) readers.emplace_back(fd, s.offset, s.offset + s.length);
    for (const Bytes& sorted : kept_) readers.emplace_back(sorted);
    for (const Bytes& sorted : slices) readers.emplace_back(sorted);
    // A max-heap of the readers by "after": its top holds the record that comes first.
    const std::size_t tieGroup = tieGroup_;
    auto after = [&](std::size_t a, std::size_t b) {
        const RunReader& x = readers[a];
        const RunReader& y = readers[b];
        if (x.Prefix() != y.Prefix()) return x.Prefix() > y.Prefix();
        const int c = CompareKeys(x.Key(), x.KeyLength(), y.Key(), y.KeyLength());
        if (c != 0) return c > 0;
        return SequenceBefore(y.Sequence(), x.Sequence(), tieGroup);
    };
    std::vector<std::size_t> heap;
    for (std::size_t i = 0; i < readers.size(); ++i) {
        if (readers[i].Next()) heap.push_back(i);
        if (readers[i].Failed()) return false;
    }
    std::make_heap(heap.begin(), heap.end(), after);
    while (!heap.empty()) {
        RunReader& first = readers[heap.front()];
        if (!visit(first.Record(), first.RecordSize())) return false;
        if (first.Next()) {
            SiftTopDown(heap, after);
            continue;
        }
        if (first.Failed()) return false;
        std::pop_heap(heap.begin(), heap.end(), after);
        heap.pop_back();
    }
    return true;
}
