#pragma once
// Decoded blocks of a keyed data file, and a bounded cache of them shared by the lookups on
// one file.
//
// A block is kept as its raw record bytes and where each record starts in them; keys are kept
// as stored (lookups normalise them while comparing), so a block costs little more than its raw
// bytes. Blocks are handed out as shared pointers to const, so a block stays valid for whoever
// holds it after the cache has dropped it. The cache is thread-safe (one mutex guards its map and
// its order of use) and holds at most its byte budget of blocks, counted by Footprint; the least
// recently used blocks go first.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "support/core/BigEndian.h"

struct V5R_KeyedBlock {
    // One record: key length, key, data length, data. The lengths were checked against the
    // bytes when the block was made.
    struct Record {
        const char* key;
        std::uint32_t keyLength;
        const char* data;
        std::uint32_t dataLength;
    };

    std::vector<char> bytes;
    std::vector<std::uint32_t> starts;  // offset of every record in bytes
    std::uint32_t first = 0;            // number of the first record
    std::uint32_t last = 0;             // number of the last record; first - 1 for an empty block

    std::size_t Count() const { return starts.size(); }
    Record At(std::size_t p) const {
        const char* at = bytes.data() + starts[p];
        const std::uint32_t keyLength = v5r::BigEndianWord(at);
        const char* data = at + 8 + keyLength;
        return {at + 4, keyLength, data, v5r::BigEndianWord(data - 4)};
    }
    std::size_t Footprint() const {
        return sizeof(V5R_KeyedBlock) + bytes.capacity() +
               starts.capacity() * sizeof(std::uint32_t);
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
