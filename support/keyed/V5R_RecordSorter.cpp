#include "support/keyed/V5R_RecordSorter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <queue>

#include "support/core/BigEndian.h"

namespace {

// A spilled record: its sequence number (4 bytes) and then the record itself.
constexpr std::uint32_t kSequenceBytes = 4;
// Largest record: key and data of a block-sized record.
constexpr std::uint32_t kMaxRecord = 4096;

std::uint64_t KeyPrefix(const char* key, std::uint32_t length) {
    std::uint64_t prefix = 0;
    for (std::uint32_t i = 0; i < 8; ++i) {
        prefix = prefix << 8 | (i < length ? static_cast<unsigned char>(key[i]) : 0u);
    }
    return prefix;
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

// Reads the records of one sorted run: a spilled one through a buffer of its own, or the last
// one where it lies in memory.
class RunReader {
public:
    RunReader(int fd, std::uint64_t start, std::uint64_t end)
        : fd_(fd), next_(start), end_(end), buffer_(V5R_RecordSorter::kReadBuffer) {}
    explicit RunReader(const std::vector<unsigned char>& sorted)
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
        return true;
    }

    bool Failed() const { return failed_; }
    std::uint32_t Sequence() const { return sequence_; }
    const unsigned char* Record() const { return Bytes() + at_ + kSequenceBytes; }
    std::uint32_t RecordSize() const { return size_ - kSequenceBytes; }
    const unsigned char* Key() const { return Record() + 4; }
    std::uint32_t KeyLength() const { return keyLength_; }

private:
    bool Fail() {
        failed_ = true;
        return false;
    }

    const unsigned char* Bytes() const { return memory_ ? memory_ : buffer_.data(); }

    // Makes n bytes from at_ on available; false at a clean end, Fail when cut short.
    bool Fill(std::size_t n) {
        if (have_ - at_ >= n) return true;
        if (memory_) return have_ == at_ ? false : Fail();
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
    bool failed_ = false;
};

}  // namespace

V5R_RecordSorter::V5R_RecordSorter(std::FILE* spill, std::string spillPath, std::size_t tieGroup)
    : spill_(spill),
      spillPath_(std::move(spillPath)),
      tieGroup_(std::max<std::size_t>(tieGroup, 1)) {
    StartRun();
}

V5R_RecordSorter::~V5R_RecordSorter() {
    JoinAll();
    if (spill_) std::fclose(spill_);
}

unsigned V5R_RecordSorter::MaxThreads() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

void V5R_RecordSorter::StartRun() {
    run_.bytes.clear();
    run_.bytes.reserve(kRunBytes);
    run_.entries.clear();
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
        sorting_.emplace_back(&V5R_RecordSorter::SortAndSpill, this, std::move(run_));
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
    run_.entries.push_back({KeyPrefix(key, keyLength), offset, static_cast<std::uint32_t>(added_)});
    ++added_;
    return true;
}

// Runs on a sorting thread: touches only its own run, and the spill state under spillLock_.
void V5R_RecordSorter::SortAndSpill(Run run) { Spill(SortRun(std::move(run))); }

// The run's records in order, each after its sequence number.
std::vector<unsigned char> V5R_RecordSorter::SortRun(Run run) const {
    const unsigned char* bytes = run.bytes.data();
    const std::size_t tieGroup = tieGroup_;
    std::sort(run.entries.begin(), run.entries.end(), [&](const Entry& a, const Entry& b) {
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        const int c = CompareKeys(bytes + a.offset + 4, v5r::BigEndianWord(bytes + a.offset),
                                  bytes + b.offset + 4, v5r::BigEndianWord(bytes + b.offset));
        if (c != 0) return c < 0;
        return SequenceBefore(a.sequence, b.sequence, tieGroup);
    });
    std::vector<unsigned char> sorted;
    sorted.reserve(run.bytes.size() + kSequenceBytes * run.entries.size());
    for (const Entry& e : run.entries) {
        const unsigned char* record = bytes + e.offset;
        const std::uint32_t keyLength = v5r::BigEndianWord(record);
        const std::uint32_t size = keyLength + v5r::BigEndianWord(record + 4 + keyLength) + 8;
        unsigned char sequence[kSequenceBytes];
        v5r::PutBigEndianWord(sequence, e.sequence);
        sorted.insert(sorted.end(), sequence, sequence + kSequenceBytes);
        sorted.insert(sorted.end(), record, record + size);
    }
    return sorted;
}

bool V5R_RecordSorter::Spill(const std::vector<unsigned char>& sorted) {
    std::lock_guard<std::mutex> hold(spillLock_);
    if (failed_ || !spill_ ||
        std::fwrite(sorted.data(), 1, sorted.size(), spill_) != sorted.size()) {
        failed_ = true;
        return false;
    }
    spilled_.push_back({spillEnd_, sorted.size()});
    spillEnd_ += sorted.size();
    return true;
}

bool V5R_RecordSorter::JoinAll() {
    for (std::thread& t : sorting_) t.join();
    sorting_.clear();
    return !failed_;
}

// The last run is merged from memory, not spilled: a build whose records fit one run writes
// and reads no run at all.
bool V5R_RecordSorter::Merge(
    const std::function<bool(const unsigned char*, std::uint32_t)>& visit) {
    std::vector<unsigned char> last;
    if (!run_.entries.empty()) {
        last = SortRun(std::move(run_));
        run_ = Run{};
    }
    if (!JoinAll() || !spill_) return false;
    const bool flushed = std::fflush(spill_) == 0 && !std::ferror(spill_);
    if (!flushed) return false;
    const int fd = spilled_.empty() ? -1 : ::open(spillPath_.c_str(), O_RDONLY | O_CLOEXEC);
    if (!spilled_.empty() && fd < 0) return false;
    struct CloseOnExit {
        int fd;
        ~CloseOnExit() {
            if (fd >= 0) ::close(fd);
        }
    } closeOnExit{fd};

    std::vector<RunReader> readers;
    readers.reserve(spilled_.size() + 1);
    for (const Spilled& s : spilled_) readers.emplace_back(fd, s.offset, s.offset + s.length);
    if (!last.empty()) readers.emplace_back(last);
    const std::size_t tieGroup = tieGroup_;
    auto after = [&](std::size_t a, std::size_t b) {
        const RunReader& x = readers[a];
        const RunReader& y = readers[b];
        const int c = CompareKeys(x.Key(), x.KeyLength(), y.Key(), y.KeyLength());
        if (c != 0) return c > 0;
        return SequenceBefore(y.Sequence(), x.Sequence(), tieGroup);
    };
    std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(after)> next(after);
    for (std::size_t i = 0; i < readers.size(); ++i) {
        if (readers[i].Next()) next.push(i);
        if (readers[i].Failed()) return false;
    }
    while (!next.empty()) {
        const std::size_t i = next.top();
        next.pop();
        if (!visit(readers[i].Record(), readers[i].RecordSize())) return false;
        if (readers[i].Next()) next.push(i);
        if (readers[i].Failed()) return false;
    }
    return true;
}
