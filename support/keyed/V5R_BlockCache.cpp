/*
 * Caches blocks by index, pairing a map with a list in order of use. Get moves a hit to the front,
 * and Put evicts from the back.
 */
#include "support/keyed/V5R_BlockCache.h"

V5R_BlockCache::Block V5R_BlockCache::Get(std::size_t index) {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = blocks_.find(index);
    if (it == blocks_.end()) return nullptr;
    // splice keeps the iterator stored in the entry valid.
    uses_.splice(uses_.begin(), uses_, it->second.use);
    return it->second.block;
}

void V5R_BlockCache::Put(std::size_t index, Block block) {
    const std::size_t size = block->Footprint();
    // Also guarantees that the eviction loop ends: an empty cache has room for this block.
    if (size > budget_) return;
    std::lock_guard<std::mutex> hold(lock_);
    // A block already cached under this index stays.
    if (blocks_.count(index)) return;
    while (bytes_ + size > budget_) {
        auto oldest = blocks_.find(uses_.back());
        bytes_ -= oldest->second.block->Footprint();
        blocks_.erase(oldest);
        uses_.pop_back();
    }
    uses_.push_front(index);
    blocks_.emplace(index, Entry{std::move(block), uses_.begin()});
    bytes_ += size;
}

void V5R_BlockCache::Clear() {
    std::lock_guard<std::mutex> hold(lock_);
    blocks_.clear();
    uses_.clear();
    bytes_ = 0;
}

std::size_t V5R_BlockCache::Bytes() const {
    std::lock_guard<std::mutex> hold(lock_);
    return bytes_;
}
