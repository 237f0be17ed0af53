#pragma once
// Decoded blocks of a keyed data file, and a bounded cache of them shared by the lookups on
// one file.
//
// A block is kept as its raw record bytes, the place of every record in them and, for files
// whose keys are compared in a normalised form, the normalised keys back to back. Blocks are
// handed out as shared pointers to const, so a block stays valid for whoever holds it after the
// cache has dropped it. The cache is thread-safe (one mutex guards its map and its order of
// use) and holds at most its byte budget of blocks, counted by Footprint; the least recently
// used blocks go first.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct V5R_KeyedBlock {
    struct Record {
        std::uint32_t keyOffset, keyLength, dataOffset, dataLength, normOffset;
    };

    std::vector<char> bytes;
    std::string normKeys;  // empty when keys are compared as stored
    std::vector<Record> records;
    std::uint32_t first = 0;  // number of the first record
    std::uint32_t last = 0;   // number of the last record; first - 1 for an empty block

    // The key bytes compared against probes: normalised when the file normalises keys.
    const char* CompareKey(const Record& r) const {
        return normKeys.empty() ? bytes.data() + r.keyOffset : normKeys.data() + r.normOffset;
    }
    std::size_t Footprint() const {
        return sizeof(V5R_KeyedBlock) + bytes.capacity() + normKeys.capacity() +
               records.capacity() * sizeof(Record);
    }
};

class V5R_BlockCache {
public:
    using Block = std::shared_ptr<const V5R_KeyedBlock>;

    explicit V5R_BlockCache(std::size_t budget) : budget_(budget) {}

    // The cached block, or null.
    Block Get(std::size_t index);
    // Keeps the block, dropping the least recently used ones while over the budget; a block
    // larger than the whole budget is not kept.
    void Put(std::size_t index, Block block);
    void Clear();
    std::size_t Bytes() const;

private:
    struct Entry {
        Block block;
        std::list<std::size_t>::iterator use;
    };

    const std::size_t budget_;
    mutable std::mutex lock_;
    std::unordered_map<std::size_t, Entry> blocks_;
    std::list<std::size_t> uses_;  // most recently used first
    std::size_t bytes_ = 0;
};
