#pragma once
// The keyed data file: a sorted store of (key, data) records.
//
// Layout (all integers unsigned 32-bit big-endian): a header (version, block count, record
// count, from version 3 a flag, from version 2 a text), the block index (per block its first
// key, a reserved word, its first record number and its offset from the end of the index),
// then the blocks. From version 1 on a block is its raw length and a zlib stream; version 0
// stores the raw records. A record is key length, key, data length, data.
//
// A reader reads header and block index once and then one block, rarely two, per lookup,
// each block a single byte range of the stream, so lookups over HTTP stay cheap. Decoded
// blocks stay in a bounded cache (kBlockCacheBytes) until the file is detached, so a block
// that lookups return to is neither read nor inflated again; records announced to be read in
// order (ReadAhead) come in ranges of many blocks. Everything read from the file is checked
// against what was read: a damaged file fails the lookup and never reads outside its buffers.
// A V5R_MapFile is used by one thread at a time.
//
// The same class builds such files from records given in any order (Create, AddRecord,
// Finish): runs of records are sorted in memory on several threads and spilled into the
// unsorted work file beside the target, then merged in one pass into compressed blocks.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/core/BigEndian.h"
#include "support/core/FileFault.h"
#include "support/core/FontEncoding.h"
#include "support/keyed/V5R_BlockCache.h"

class V5R_CacheMgr;
class V5R_Fstream;
class V5R_RecordSorter;
class V5R_WorkerPool;
struct z_stream_s;

namespace v5r {
// Process-wide default download cache of keyed data files; null for none.
void SetMapFileCacheMgr(V5R_CacheMgr* manager);
V5R_CacheMgr* GetMapFileCacheMgr();
}  // namespace v5r

class V5R_MapFile {
public:
    // Largest raw block the reader accepts. The builder writes blocks of at most 4096 bytes;
    // the bound keeps a damaged length from sizing a huge buffer.
    static constexpr std::uint32_t kMaxRawBlock = 1u << 20;
    // Largest record (key length + data length + 8) the builder takes.
    static constexpr int kMaxRecordSize = 4096;

    V5R_MapFile();
    virtual ~V5R_MapFile();
    V5R_MapFile(const V5R_MapFile&) = delete;
    V5R_MapFile& operator=(const V5R_MapFile&) = delete;

    // Reading.
    // Opens the file and reads header and block index; throws v5r::FileFault when the file
    // cannot be opened or is not a sound keyed data file.
    bool Attach(const std::string& path, int keyEncodingMode);
    // The fault telling that the file at the path opened but does not read as a keyed data
    // file: its header, block index or a block is damaged.
    static v5r::FileFault Damaged(const std::string& path);
    void Detach();
    void BeginAccess();
    void EndAccess();
    bool IsAttached() const { return !blocks_.empty(); }
    bool IsValidRecord(int n) const {
        return n >= 1 && static_cast<std::uint32_t>(n) <= recordCount_;
    }
    // First record whose key starts with key; otherwise false with a neighbouring record.
    bool Find(int length, const char* key, int& record);
    // Number of records whose key starts with key.
    bool FindRange(int length, const char* key, int& count);
    // Record n's bytes; valid until another block is loaded or the file is detached.
    const char* GetKey(int n);
    int GetKeyLen(int n);
    const char* GetData(int n);
    int GetDataLen(int n);

    std::uint32_t GetVersion() const { return version_; }
    std::uint32_t GetBlockCount() const { return static_cast<std::uint32_t>(blocks_.size()); }
    std::uint32_t GetRecordCountOfFile() const { return recordCount_; }
    std::uint32_t GetFlag() const { return flag_; }
    const std::string& GetText() const { return text_; }
    const std::string& GetPath() const { return path_; }
    // Blocks read from the stream since Attach (blocks found in the block cache are not).
    std::uint64_t GetBlockReads() const { return blockReads_; }
    // Loads of a block that the file does not hold soundly (cut off or damaged) since Attach;
    // a lookup that needs such a block finds nothing, so a caller that must tell a damaged
    // file from a missing key compares this count before and after.
    std::uint64_t GetUnsoundBlocks() const { return unsoundBlocks_; }
    // Most bytes of decoded blocks the block cache of one attached file holds: a file of a
    // million listings (a 16 MB names file) decodes to about 45 MB, so it fits whole.
    static constexpr std::size_t kBlockCacheBytes = 64u << 20;
    // Bytes of decoded blocks the cache holds now.
    std::size_t GetCachedBytes() const { return cache_.Bytes(); }

    // Building. An object destroyed between Create and Finish removes its work files.
    void Create(const std::string& targetPath);
    // Lowers the largest body a build may write (never above kMaxBodySize), so that the limit
    // can be reached without writing gigabytes.
    void SetMaxBodySize(std::uint64_t size) { maxBodySize_ = std::min(size, kMaxBodySize); }
    // Appends one record; false for a record larger than kMaxRecordSize or a failed write,
    // which also makes Finish fail.
    bool AddRecord(int keyLength, const char* key, int dataLength, const char* data);
    // Sorts the records and writes the target: version 1 for a negative flag, else version 3
    // with flag and text. False when the build failed; no target and no work file remain then.
    bool Finish(int flag, int textLength = 0, const char* text = nullptr);

    // Name of a work file: the path cut at its last '.' followed by the suffix.
    static std::string WorkFileName(const std::string& source, std::string_view suffix);
    // Equal keys keep their input order within each group of kRunSize records given; a later
    // group's records come before those of earlier groups.
    static constexpr std::size_t kRunSize = 200000;
    // Largest body (blocks after the block index) a built file may have: block offsets and the
    // reader's sizes are 32-bit words.
    static constexpr std::uint64_t kMaxBodySize = UINT32_MAX;

protected:
    virtual int CompareKey(int entryLength, const char* entry, int probeLength,
                           const char* probe) const;
    virtual void NormalizeText(std::string& text, const v5r::FontEncoding& encoding) const;
    virtual void NormalizeKey(char* bytes, int length, const v5r::FontEncoding& encoding) const;

    // A byte of a key in the form keys are compared in: the plain letter of the encoding's
    // character, upper-cased.
    static char NormalizedByte(unsigned char byte, const v5r::FontEncoding& encoding);
    const v5r::FontEncoding& KeyEncoding() const { return keyEncoding_; }
    // For subclasses whose NormalizeKey leaves the bytes from the first NUL on as they are: the
    // records' keys are then compared that way too.
    void NormalizeOnlyBeforeNul() { normalizeEndsAtNul_ = true; }
    // Announces that records first..last will be read in order: a block of theirs that is not
    // cached is then read together with the blocks after it (up to kReadAheadBlocks and
    // kReadAheadBytes stored, as one range of the stream) and they are inflated on several
    // threads into the block cache. ReadAhead(0, 0) ends it.
    void ReadAhead(int first, int last);
    static constexpr std::size_t kReadAheadBlocks = 64;
    static constexpr std::uint64_t kReadAheadBytes = 1u << 20;
    const v5r::FontEncoding& ProbeEncoding() const { return probeEncoding_; }
    // Record n's key and data at once, valid as GetKey's; throws V5R_EXCEPTION naming method
    // when there is no such record, and telling the file damaged when its block does not load.
    V5R_KeyedBlock::Record RecordOf(int n, const char* method);
    // The number of the block that holds record n (a valid record), from the block index.
    std::size_t BlockNumberOf(int n) const { return BlockOfRecord(n); }
    // The decoded block that holds record n; throws as RecordOf.
    V5R_BlockCache::Block BlockOf(int n, const char* method) {
        RecordOf(n, method);
        return block_;
    }
    int UseCount() const { return useCount_; }
    // Closes the stream of the attached file; the next read reopens it.
    void CloseFile() { CloseStream(); }
    // Reads up to length bytes at offset; the count read. A failure of the source (a network
    // failure thrown inside the stream buffer, or a read the buffer reports as failed) throws
    // a v5r::FileFault telling that the file at the path cannot be read, so that a broken
    // transfer never reads as a short file.
    static std::uint64_t ReadChecked(V5R_Fstream& stream, std::uint64_t offset, char* into,
                                     std::uint64_t length, const std::string& path);

    std::uint32_t version_ = 0;
    std::uint32_t recordCount_ = 0;
    std::uint32_t flag_ = 0;
    std::string text_;

private:
    struct BlockEntry {
        std::string key;  // normalised first key
        std::uint32_t reserved = 0;
        std::uint32_t firstRecord = 0;
        std::uint32_t offset = 0;
    };
    // Reading.
    void ReadHeader();
    void OpenStream();
    void CloseStream();
    void CloseIfIdle();
    bool ReadAt(std::uint64_t offset, std::uint64_t length, std::vector<char>& into);
    bool LoadBlock(std::size_t i);
    bool Extent(std::size_t i, std::uint64_t& start, std::uint64_t& length,
                std::uint32_t& count) const;
    bool ReadBlocks(std::uint64_t start, std::uint64_t length, std::size_t blocks);
    V5R_BlockCache::Block DecodeBlock(std::size_t i);
    V5R_BlockCache::Block MakeBlock(std::size_t i, const char* stored, std::uint64_t length,
                                    z_stream_s* z) const;
    void ReadAheadBlocks(std::size_t first, std::size_t last);
    bool ParseBlock(V5R_KeyedBlock& block, std::uint32_t count) const;
    bool LoadRecord(int n);
    std::size_t BlockOfRecord(int n) const;
    std::size_t SearchBlocks() const;
    std::size_t SearchRecords() const;
    int CompareEntry(std::size_t i) const;
    int CompareRecord(std::size_t p) const;
    int CompareNormalized(const char* entry, std::uint32_t length) const;
    void MakeProbe(int length, const char* key);
    static void FillTable(std::array<char, 256>& table, const v5r::FontEncoding& encoding);
    bool InBlock(int n) const {
        return block_ && n >= 1 && static_cast<std::uint32_t>(n) >= block_->first &&
               static_cast<std::uint32_t>(n) <= block_->last;
    }

    std::string path_;
    std::unique_ptr<V5R_Fstream> stream_;
    int useCount_ = 0;
    v5r::FontEncoding keyEncoding_;
    v5r::FontEncoding probeEncoding_;
    // Normalised form of every byte under the two encodings, made when their modes are set.
    std::array<char, 256> keyTable_{};
    std::array<char, 256> probeTable_{};
    bool normalizes_ = false;  // the key encoding is not kNone
    bool normalizeEndsAtNul_ = false;
    bool compressed_ = false;
    std::uint64_t blocksStart_ = 0;
    std::uint64_t fileSize_ = 0;
    std::vector<BlockEntry> blocks_;
    // The block of the last lookup or record read, and its number.
    V5R_BlockCache::Block block_;
    std::size_t blockIndex_ = 0;
    V5R_BlockCache cache_{kBlockCacheBytes};
    // The normalised key of the current lookup, kept to spare an allocation per lookup.
    std::string probe_;
    std::vector<char> compressedBuffer_;
    std::unique_ptr<z_stream_s, void (*)(z_stream_s*)> inflater_;
    std::uint64_t blockReads_ = 0;
    std::uint64_t unsoundBlocks_ = 0;
    std::uint32_t readAheadLast_ = 0;  // last record of the read-ahead range; 0 for none
    // Threads that inflate read-ahead blocks, started at the first read-ahead, and an inflate
    // state for each of them (the caller's is the first).
    std::unique_ptr<V5R_WorkerPool> pool_;
    std::vector<std::unique_ptr<z_stream_s, void (*)(z_stream_s*)>> inflaters_;

    // Building.
    bool WriteSorted(const std::string& target, int flag, std::string_view text);
    void RemoveWorkFiles() const;

    std::string target_;
    std::string unsorted_;
    std::unique_ptr<V5R_RecordSorter> sorter_;
    bool buildFailed_ = false;
    std::uint64_t maxBodySize_ = kMaxBodySize;
};
