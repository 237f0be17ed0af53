#include "support/keyed/V5R_MapFile.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <boost/iterator/counting_iterator.hpp>
#include <cstring>

#include "support/core/Ascii.h"
#include "support/core/FileFault.h"
#include "support/core/ProcessSetting.h"
#include "support/core/V5R_Exception.h"
#include "support/keyed/V5R_RecordSorter.h"
#include "support/keyed/V5R_WorkerPool.h"
#include "support/online/Factory.h"
#include "support/streams/V5R_Fstream.h"

namespace v5r {
namespace {
constinit ProcessSetting<V5R_CacheMgr*> mapFileCacheMgr{nullptr};
}
void SetMapFileCacheMgr(V5R_CacheMgr* manager) { mapFileCacheMgr.Set(manager); }
V5R_CacheMgr* GetMapFileCacheMgr() { return mapFileCacheMgr.Get(); }
}  // namespace v5r

namespace {

using v5r::BigEndianWord;

constexpr std::uint64_t kFirstWindow = 8192;
// Bounds on what a header may ask for, so that a damaged file or a server that misstates the
// size cannot make the reader allocate without end: keys are at most 32767 bytes, header
// texts short, and the index is read in windows of at most a few megabytes.
constexpr std::uint32_t kMaxKeyLength = 32767;
constexpr std::uint32_t kMaxTextLength = 1u << 24;
constexpr std::uint64_t kMaxWindow = 8u << 20;

// Reads big-endian words and byte runs out of a window, refilling it from the stream when
// the bytes wanted lie beyond it; a run that the file does not hold fails the read.
class Cursor {
public:
    using Refill = bool (*)(void* owner, std::uint64_t offset, std::uint64_t length,
                            std::vector<char>& into);

    Cursor(void* owner, Refill refill, std::uint64_t fileSize, std::uint64_t window)
        : owner_(owner), refill_(refill), fileSize_(fileSize), window_(window) {}

    std::uint64_t Position() const { return start_ + used_; }

    bool Need(std::uint64_t n) {
        if (buffer_.size() - used_ >= n) return true;
        std::uint64_t at = Position();
        if (n > fileSize_ - std::min(at, fileSize_)) return false;
        std::uint64_t length = std::min(std::max(window_, n), fileSize_ - at);
        if (!refill_(owner_, at, length, buffer_) || buffer_.size() < n) return false;
        start_ = at;
        used_ = 0;
        return true;
    }

    bool Word(std::uint32_t& value) {
        if (!Need(4)) return false;
        value = BigEndianWord(buffer_.data() + used_);
        used_ += 4;
        return true;
    }

    bool Bytes(std::uint64_t n, std::string& into) {
        if (!Need(n)) return false;
        into.assign(buffer_.data() + used_, n);
        used_ += n;
        return true;
    }

    void SetWindow(std::uint64_t window) { window_ = window; }

private:
    void* owner_;
    Refill refill_;
    std::uint64_t fileSize_;
    std::uint64_t window_;
    std::vector<char> buffer_;
    std::uint64_t start_ = 0;
    std::size_t used_ = 0;
};

// Index of the last of count sorted items for which atOrBefore holds (it holds for a prefix
// of the items); 0 when it holds for none.
template <typename Predicate>
std::size_t LastAtOrBefore(std::size_t count, Predicate atOrBefore) {
    const std::size_t firstAfter =
        *std::partition_point(boost::make_counting_iterator(std::size_t{0}),
                              boost::make_counting_iterator(count), atOrBefore);
    return firstAfter == 0 ? 0 : firstAfter - 1;
}

}  // namespace

namespace {
void EndInflater(z_stream_s* z) {
    inflateEnd(z);
    delete z;
}
}  // namespace

V5R_MapFile::V5R_MapFile() : inflater_(nullptr, &EndInflater) {
    // Queries are typed in the platform's encoding, which the machine tells; before the
    // application has made its factory the platform's own answer serves.
    v5r::Factory* factory = v5r::Factory::Instance();
    const bool macRoman = factory ? factory->CreateMachineInfo()->UseEncoding2()
                                  : v5r::MachineInfo_for_Windows().UseEncoding2();
    probeEncoding_.SetMode(macRoman ? v5r::FontEncoding::kMacRoman : v5r::FontEncoding::kWinAnsi);
    FillTable(probeTable_, probeEncoding_);
}

char V5R_MapFile::NormalizedByte(unsigned char byte, const v5r::FontEncoding& encoding) {
    auto plain = static_cast<std::uint16_t>(encoding.ToPlainChar(byte) & 0xFF);
    return v5r::AsciiUpper(static_cast<char>(encoding.ToStandardCode(plain) & 0xFF));
}

void V5R_MapFile::FillTable(std::array<char, 256>& table, const v5r::FontEncoding& encoding) {
    for (int b = 0; b < 256; ++b)
        table[b] = NormalizedByte(static_cast<unsigned char>(b), encoding);
}

V5R_MapFile::~V5R_MapFile() {
    Detach();
    // A build given up before Finish leaves no work files behind.
    if (!sorter_) return;
    sorter_.reset();
    RemoveWorkFiles();
}

void V5R_MapFile::OpenStream() {
    if (stream_ && stream_->is_open()) return;
    if (stream_) {
        stream_->reopen();
        return;
    }
    stream_ = std::make_unique<V5R_Fstream>(1);
    stream_->rdbuf()->SetCacheMgr(v5r::GetMapFileCacheMgr());
    stream_->open(path_, std::ios::in | std::ios::binary);
}

void V5R_MapFile::CloseStream() {
    if (stream_ && stream_->is_open()) stream_->close();
}

void V5R_MapFile::CloseIfIdle() {
    if (useCount_ == 0) CloseStream();
}

std::uint64_t V5R_MapFile::ReadChecked(V5R_Fstream& stream, std::uint64_t offset, char* into,
                                       std::uint64_t length, const std::string& path) {
    auto failed = [&] { return v5r::FileFault(path, v5r::FileFault::Kind::kUnreadable); };
    stream.clear();
    // read() catches what the stream buffer throws and sets badbit; with badbit in the
    // exception mask it passes the buffer's own failure on instead of ending quietly.
    stream.exceptions(std::ios::badbit);
    struct QuietAgain {
        V5R_Fstream& stream;
        ~QuietAgain() { stream.exceptions(std::ios::goodbit); }
    } quiet{stream};
    try {
        stream.seekg(static_cast<std::streamoff>(offset));
        stream.read(into, static_cast<std::streamsize>(length));
    } catch (const std::ios_base::failure&) {
        throw failed();
    }
    const auto got = static_cast<std::uint64_t>(std::max<std::streamsize>(stream.gcount(), 0));
    if (got < length && stream.rdbuf()->ReadFailed()) throw failed();
    return got;
}

// Reads one range, announced first so that a URL source fetches it as one byte range.
bool V5R_MapFile::ReadAt(std::uint64_t offset, std::uint64_t length, std::vector<char>& into) {
    OpenStream();
    if (!stream_->is_open()) throw v5r::FileFault::NotOpened(path_);
    into.resize(length);
    stream_->rdbuf()->RequestRange(static_cast<std::int64_t>(offset),
                                   static_cast<std::int64_t>(length));
    return ReadChecked(*stream_, offset, into.data(), length, path_) == length;
}

v5r::FileFault V5R_MapFile::Damaged(const std::string& path) {
    return v5r::FileFault(path, v5r::FileFault::Kind::kDamaged);
}

bool V5R_MapFile::Attach(const std::string& path, int keyEncodingMode) {
    keyEncoding_.Clear();
    keyEncoding_.SetMode(keyEncodingMode);
    FillTable(keyTable_, keyEncoding_);
    normalizes_ = keyEncoding_.GetMode() != v5r::FontEncoding::kNone;
    Detach();
    path_ = path;
    OpenStream();
    if (!stream_->is_open()) {
        Detach();
        throw v5r::FileFault::NotOpened(path);
    }
    try {
        ReadHeader();
    } catch (...) {
        Detach();
        throw;
    }
    CloseIfIdle();
    return true;
}

void V5R_MapFile::ReadHeader() {
    // The file opened: a header or block index that does not read whole is damage in it.
    const v5r::FileFault damaged = Damaged(path_);
    const std::int64_t size = stream_->rdbuf()->GetFileSize();
    if (size < 0) throw v5r::FileFault::NotOpened(path_);
    fileSize_ = static_cast<std::uint64_t>(size);
    auto refill = [](void* self, std::uint64_t offset, std::uint64_t length,
                     std::vector<char>& into) {
        return static_cast<V5R_MapFile*>(self)->ReadAt(offset, length, into);
    };
    Cursor in(this, refill, fileSize_, kFirstWindow);
    std::uint32_t blockCount = 0;
    if (!in.Word(version_) || !in.Word(blockCount) || !in.Word(recordCount_)) {
        throw damaged;
    }
    flag_ = 0;
    text_.clear();
    if (version_ > 3) throw damaged;
    if (version_ > 1) {
        std::uint32_t textLength = 0;
        if (version_ > 2 && !in.Word(flag_)) throw damaged;
        if (!in.Word(textLength) || textLength > kMaxTextLength || !in.Bytes(textLength, text_)) {
            throw damaged;
        }
    }
    // Every index entry takes at least 16 bytes, so the count is bounded by the file size
    // before anything is sized from it.
    if (blockCount == 0 || blockCount > (fileSize_ - in.Position()) / 16) {
        throw damaged;
    }
    in.SetWindow(std::min(std::max<std::uint64_t>(40ull * blockCount, kFirstWindow), kMaxWindow));
    // Entries are kept as they are read, so a count that the file does not back up fails at
    // the first missing entry instead of sizing the index.
    blocks_.reserve(std::min<std::uint32_t>(blockCount, 65536));
    std::uint32_t keyLength = 0;
    for (std::uint32_t i = 0; i < blockCount; ++i) {
        BlockEntry entry;
        if (!in.Word(keyLength) || keyLength > kMaxKeyLength || !in.Bytes(keyLength, entry.key) ||
            !in.Word(entry.reserved) || !in.Word(entry.firstRecord) || !in.Word(entry.offset)) {
            throw damaged;
        }
        NormalizeKey(entry.key.data(), static_cast<int>(entry.key.size()), keyEncoding_);
        blocks_.push_back(std::move(entry));
    }
    blocksStart_ = in.Position();
    compressed_ = version_ >= 1;
    // Blocks must follow one another inside the file and number their records from 1 on.
    std::uint64_t bodySize = fileSize_ - blocksStart_;
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        const BlockEntry& entry = blocks_[i];
        std::uint64_t nextOffset = i + 1 < blocks_.size() ? blocks_[i + 1].offset : bodySize;
        std::uint32_t nextFirst =
            i + 1 < blocks_.size() ? blocks_[i + 1].firstRecord : recordCount_ + 1;
        bool sound = entry.offset <= nextOffset && nextOffset <= bodySize &&
                     entry.firstRecord <= nextFirst && (i > 0 || entry.firstRecord == 1);
        if (!sound || bodySize > UINT32_MAX) throw damaged;
    }
}

void V5R_MapFile::Detach() {
    blocks_.clear();
    blocks_.shrink_to_fit();
    block_.reset();
    cache_.Clear();
    readAheadLast_ = 0;
    useCount_ = 0;
    CloseStream();
    stream_.reset();
    path_.clear();
    recordCount_ = 0;
    blockReads_ = 0;
    unsoundBlocks_ = 0;
}

void V5R_MapFile::BeginAccess() { ++useCount_; }

void V5R_MapFile::EndAccess() {
    if (useCount_ > 0) --useCount_;
    CloseIfIdle();
}

// Finds where each of count records starts in the raw bytes, checking every length against them.
bool V5R_MapFile::ParseBlock(V5R_KeyedBlock& block, std::uint32_t count) const {
    const std::vector<char>& raw = block.bytes;
    block.starts.reserve(count);
    std::size_t at = 0;
    auto skip = [&] {
        if (raw.size() - at < 4) return false;
        const std::uint32_t length = BigEndianWord(raw.data() + at);
        at += 4;
        if (raw.size() - at < length) return false;
        at += length;
        return true;
    };
    for (std::uint32_t r = 0; r < count; ++r) {
        const auto start = static_cast<std::uint32_t>(at);
        if (!skip() || !skip()) return false;
        block.starts.push_back(start);
    }
    return true;
}

namespace {

// Inflates a stored block (raw length, then a zlib stream) into raw with the inflate state z,
// which serves block after block.
bool Inflate(z_stream_s& z, const char* stored, std::uint64_t length, std::vector<char>& raw) {
    if (length < 4) return false;
    const std::uint32_t rawLength = BigEndianWord(stored);
    if (rawLength > V5R_MapFile::kMaxRawBlock || inflateReset(&z) != Z_OK) return false;
    // One byte more than the raw length, so that a stream that inflates to more shows it.
    raw.resize(static_cast<std::size_t>(rawLength) + 1);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stored + 4));
    z.avail_in = static_cast<uInt>(length - 4);
    z.next_out = reinterpret_cast<Bytef*>(raw.data());
    z.avail_out = rawLength + 1;
    const int rc = inflate(&z, Z_FINISH);
    const bool whole = rc == Z_STREAM_END && z.total_out == rawLength;
    raw.resize(rawLength);
    return whole;
}

std::unique_ptr<z_stream_s, void (*)(z_stream_s*)> NewInflater() {
    auto z = std::make_unique<z_stream_s>();
    if (inflateInit(z.get()) != Z_OK) return {nullptr, &EndInflater};
    return {z.release(), &EndInflater};
}

}  // namespace

bool V5R_MapFile::Extent(std::size_t i, std::uint64_t& start, std::uint64_t& length,
                         std::uint32_t& count) const {
    const BlockEntry& entry = blocks_[i];
    const bool last = i + 1 == blocks_.size();
    start = blocksStart_ + entry.offset;
    length = (last ? fileSize_ - blocksStart_ : blocks_[i + 1].offset) - entry.offset;
    count = (last ? recordCount_ + 1 : blocks_[i + 1].firstRecord) - entry.firstRecord;
    // Each record takes at least 8 raw bytes: a count or length beyond the largest block
    // cannot be right, and must not size a buffer.
    const std::uint64_t maxStored = compressed_ ? compressBound(kMaxRawBlock) + 4 : kMaxRawBlock;
    return count <= kMaxRawBlock / 8 && length <= maxStored;
}

// Makes block i out of its stored bytes; null when they are not a sound block. Reads only
// the file's fixed state, so blocks may be made on several threads at once.
V5R_BlockCache::Block V5R_MapFile::MakeBlock(std::size_t i, const char* stored,
                                              std::uint64_t length, z_stream_s* z) const {
    std::uint64_t start = 0, expected = 0;
    std::uint32_t count = 0;
    if (!Extent(i, start, expected, count) || length != expected) return nullptr;
    auto block = std::make_shared<V5R_KeyedBlock>();
    if (!compressed_) {
        block->bytes.assign(stored, stored + length);
    } else if (!z || !Inflate(*z, stored, length, block->bytes)) {
        return nullptr;
    }
    if (!ParseBlock(*block, count)) return nullptr;
    block->first = blocks_[i].firstRecord;
    block->last = blocks_[i].firstRecord + count - 1;
    return block;
}

bool V5R_MapFile::ReadBlocks(std::uint64_t start, std::uint64_t length, std::size_t blocks) {
    bool read = false;
    try {
        read = ReadAt(start, length, compressedBuffer_);
    } catch (...) {
        CloseIfIdle();
        throw;
    }
    blockReads_ += blocks;
    CloseIfIdle();
    return read;
}

// Reads, inflates and parses block i; null when the file does not hold a sound block there.
V5R_BlockCache::Block V5R_MapFile::DecodeBlock(std::size_t i) {
    std::uint64_t start = 0, length = 0;
    std::uint32_t count = 0;
    if (!Extent(i, start, length, count) || !ReadBlocks(start, length, 1)) return nullptr;
    if (compressed_ && !inflater_) inflater_ = NewInflater();
    return MakeBlock(i, compressedBuffer_.data(), length, inflater_.get());
}

// Blocks [first, last) that the cache lacks, up to the first one it has, are read as one range
// and made on several threads into the cache. A block that is not sound is left out: loading
// it then fails as it would have.
void V5R_MapFile::ReadAheadBlocks(std::size_t first, std::size_t last) {
    std::uint64_t start = 0, length = 0, span = 0;
    std::uint32_t count = 0;
    std::size_t end = first;
    for (; end < last; ++end) {
        if (!Extent(end, start, length, count) || span + length > kReadAheadBytes) break;
        if (end > first && cache_.Get(end)) break;
        span += length;
    }
    if (end - first < 2) return;
    Extent(first, start, length, count);
    if (!ReadBlocks(start, span, end - first)) return;
    std::vector<V5R_BlockCache::Block> made(end - first);
    if (!pool_) {
        pool_ = std::make_unique<V5R_WorkerPool>(V5R_RecordSorter::MaxThreads());
        for (unsigned w = 0; w < pool_->Threads(); ++w) inflaters_.push_back(NewInflater());
    }
    pool_->Run(made.size(), [&](std::size_t k, unsigned worker) {
        std::uint64_t at = 0, size = 0;
        std::uint32_t records = 0;
        Extent(first + k, at, size, records);
        made[k] = MakeBlock(first + k, compressedBuffer_.data() + (at - start), size,
                            inflaters_[worker].get());
    });
    for (std::size_t k = 0; k < made.size(); ++k) {
        if (made[k]) cache_.Put(first + k, std::move(made[k]));
    }
}

bool V5R_MapFile::LoadBlock(std::size_t i) {
    if (i >= blocks_.size()) return false;
    if (block_ && blockIndex_ == i) return true;
    V5R_BlockCache::Block block = cache_.Get(i);
    if (!block && readAheadLast_ != 0 && blocks_[i].firstRecord <= readAheadLast_) {
        ReadAheadBlocks(i, std::min(BlockOfRecord(static_cast<int>(readAheadLast_)) + 1,
                                    i + kReadAheadBlocks));
        block = cache_.Get(i);
    }
    if (!block) {
        block_.reset();
        block = DecodeBlock(i);
        if (!block) {
            ++unsoundBlocks_;
            return false;
        }
        cache_.Put(i, block);
    }
    block_ = std::move(block);
    blockIndex_ = i;
    return true;
}

void V5R_MapFile::ReadAhead(int first, int last) {
    readAheadLast_ = first >= 1 && last >= first ? static_cast<std::uint32_t>(last) : 0;
}

std::size_t V5R_MapFile::BlockOfRecord(int n) const {
    auto it = std::upper_bound(
        blocks_.begin(), blocks_.end(), static_cast<std::uint32_t>(n),
        [](std::uint32_t record, const BlockEntry& e) { return record < e.firstRecord; });
    return it == blocks_.begin() ? 0 : static_cast<std::size_t>(it - blocks_.begin()) - 1;
}

bool V5R_MapFile::LoadRecord(int n) {
    if (InBlock(n)) return true;
    if (!IsValidRecord(n)) return false;
    if (!LoadBlock(BlockOfRecord(n))) return false;
    return InBlock(n);
}

int V5R_MapFile::CompareKey(int entryLength, const char* entry, int probeLength,
                            const char* probe) const {
    int n = std::min(entryLength, probeLength);
    for (int i = 0; i < n; ++i) {
        auto a = static_cast<unsigned char>(entry[i]);
        auto b = static_cast<unsigned char>(probe[i]);
        if (a != b) return a < b ? -1 : 1;
    }
    return entryLength < probeLength ? -1 : 0;
}

void V5R_MapFile::NormalizeText(std::string& text, const v5r::FontEncoding& encoding) const {
    if (keyEncoding_.GetMode() == v5r::FontEncoding::kNone) return;
    encoding.ToPlainText(text);
    v5r::ToAsciiUpper(text);
}

void V5R_MapFile::NormalizeKey(char* bytes, int length, const v5r::FontEncoding& encoding) const {
    if (keyEncoding_.GetMode() == v5r::FontEncoding::kNone) return;
    const std::array<char, 256>* table = &encoding == &keyEncoding_     ? &keyTable_
                                         : &encoding == &probeEncoding_ ? &probeTable_
                                                                        : nullptr;
    for (int i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        bytes[i] = table ? (*table)[byte] : NormalizedByte(byte, encoding);
    }
}

void V5R_MapFile::MakeProbe(int length, const char* key) {
    probe_.assign(key, static_cast<std::size_t>(std::max(length, 0)));
    NormalizeKey(probe_.data(), static_cast<int>(probe_.size()), probeEncoding_);
}

int V5R_MapFile::CompareEntry(std::size_t i) const {
    const std::string& key = blocks_[i].key;
    return CompareKey(static_cast<int>(key.size()), key.data(), static_cast<int>(probe_.size()),
                      probe_.data());
}

int V5R_MapFile::CompareRecord(std::size_t p) const {
    const V5R_KeyedBlock::Record r = block_->At(p);
    if (!normalizes_) {
        return CompareKey(static_cast<int>(r.keyLength), r.key, static_cast<int>(probe_.size()),
                          probe_.data());
    }
    return CompareNormalized(r.key, r.keyLength);
}

// CompareKey of the normalised form of a stored key against the probe, normalising each byte as
// it is compared instead of making a copy; with normalizeEndsAtNul_ the bytes from the first NUL
// on are compared as stored.
int V5R_MapFile::CompareNormalized(const char* entry, std::uint32_t length) const {
    const std::size_t n = std::min<std::size_t>(length, probe_.size());
    bool asStored = false;
    for (std::size_t i = 0; i < n; ++i) {
        const auto stored = static_cast<unsigned char>(entry[i]);
        asStored = asStored || (stored == 0 && normalizeEndsAtNul_);
        const auto a = asStored ? stored : static_cast<unsigned char>(keyTable_[stored]);
        const auto b = static_cast<unsigned char>(probe_[i]);
        if (a != b) return a < b ? -1 : 1;
    }
    return length < probe_.size() ? -1 : 0;
}

// Greatest block whose first key sorts before or matches the probe; 0 when there is none.
std::size_t V5R_MapFile::SearchBlocks() const {
    return LastAtOrBefore(blocks_.size(), [&](std::size_t i) { return CompareEntry(i) <= 0; });
}

// The same over the records of the loaded block.
std::size_t V5R_MapFile::SearchRecords() const {
    return LastAtOrBefore(block_->Count(),
                          [&](std::size_t i) { return CompareRecord(i) <= 0; });
}

bool V5R_MapFile::Find(int length, const char* key, int& record) {
    if (blocks_.empty() || length < 0) return false;
    MakeProbe(length, key);
    std::size_t mid = SearchBlocks();
    // Matching records may begin at the end of the block before the first matching one.
    while (mid > 0 && CompareEntry(mid) == 0) --mid;
    if (!LoadBlock(mid)) return false;
    if (block_->Count() == 0) {
        record = static_cast<int>(block_->first);
        return false;
    }
    std::size_t p = SearchRecords();
    record = static_cast<int>(block_->first + p);
    if (static_cast<std::uint32_t>(record) == block_->last && CompareRecord(p) < 0) {
        if (IsValidRecord(record + 1)) {
            ++record;
            if (!LoadRecord(record)) return false;
            p = 0;
        }
        if (CompareRecord(p) > 0) {
            --record;
            if (!LoadRecord(record)) return false;
            p = block_->Count() - 1;
        }
    }
    bool found = CompareRecord(p) == 0;
    if (found) {
        while (p > 0 && CompareRecord(p - 1) == 0) --p;
    }
    record = static_cast<int>(block_->first + p);
    return found;
}

bool V5R_MapFile::FindRange(int length, const char* key, int& count) {
    count = 0;
    int first = 0;
    if (!Find(length, key, first)) return false;
    // The matches run on from first; blocks whose first key still matches are wholly
    // matching, so only the last of them needs reading to find where the matches end.
    std::size_t lo = blockIndex_ + 1, hi = blocks_.size();
    while (lo < hi) {
        std::size_t mid = lo + (hi - lo) / 2;
        if (CompareEntry(mid) == 0) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    std::size_t lastBlock = lo - 1;
    if (!LoadBlock(lastBlock)) return false;
    const std::uint32_t blockFirst = block_->first;
    std::size_t p = static_cast<std::uint32_t>(first) > blockFirst ? first - blockFirst : 0;
    while (p < block_->Count() && CompareRecord(p) == 0) ++p;
    count = static_cast<int>(blockFirst + p) - first;
    return true;
}

V5R_KeyedBlock::Record V5R_MapFile::RecordOf(int n, const char* method) {
    if (!IsValidRecord(n)) throw V5R_EXCEPTION(method);
    // A read that fails throws on its own: a record of the file that does not load is damage.
    if (!LoadRecord(n)) throw Damaged(path_);
    return block_->At(static_cast<std::uint32_t>(n) - block_->first);
}

const char* V5R_MapFile::GetKey(int n) { return RecordOf(n, "V5R_MapFile::GetKey()").key; }

int V5R_MapFile::GetKeyLen(int n) {
    return static_cast<int>(RecordOf(n, "V5R_MapFile::GetKeyLen()").keyLength);
}

const char* V5R_MapFile::GetData(int n) { return RecordOf(n, "V5R_MapFile::GetData()").data; }

int V5R_MapFile::GetDataLen(int n) {
    return static_cast<int>(RecordOf(n, "V5R_MapFile::GetDataLen()").dataLength);
}
