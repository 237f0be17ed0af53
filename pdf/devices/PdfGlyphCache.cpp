/*
 * Keeps glyph bitmaps for reuse within a byte budget. A Scope makes its cache the thread's current
 * one, which drawing code gets from Current, searching it with Find and filling it with Add after
 * a miss.
 */
#include "pdf/devices/PdfGlyphCache.h"

#include <utility>

namespace {

// The cache of the innermost scope living on this thread.
thread_local PdfGlyphCache* current = nullptr;

// What a kept glyph costs: its bitmap and its key's text, with room for the entry itself.
std::size_t Cost(const PdfGlyphCache::Key& key, const PdfGlyphCache::Glyph& glyph) {
    constexpr std::size_t kEntry = 128;
    return glyph.bitmap.size() + key.font.size() + kEntry;
}

}  // namespace

PdfGlyphCache::Scope::Scope(std::shared_ptr<PdfGlyphCache> cache)
    : cache_(std::move(cache)), previous_(current) {
    current = cache_.get();
}

// Scopes must end in reverse order on the thread that made them, or current would point to the
// wrong cache.
PdfGlyphCache::Scope::~Scope() { current = previous_; }

PdfGlyphCache* PdfGlyphCache::Current() { return current; }

std::shared_ptr<const PdfGlyphCache::Glyph> PdfGlyphCache::Find(const Key& key) const {
    const std::lock_guard lock(mutex_);
    const auto found = glyphs_.find(key);
    if (found == glyphs_.end()) return nullptr;
    ++hits_;
    return found->second;
}

void PdfGlyphCache::Add(const Key& key, Glyph glyph) {
    const std::size_t cost = Cost(key, glyph);
    // Turned away early, as it would empty the cache and still not fit.
    if (cost > budget_) return;
    const std::lock_guard lock(mutex_);
    if (glyphs_.count(key)) return;
    if (bytes_ + cost > budget_) {
        // Glyphs already handed out by Find live on through their shared pointers.
        glyphs_.clear();
        bytes_ = 0;
    }
    glyphs_.emplace(key, std::make_shared<const Glyph>(std::move(glyph)));
    bytes_ += cost;
}

std::size_t PdfGlyphCache::GetBytes() const {
    const std::lock_guard lock(mutex_);
    return bytes_;
}

std::size_t PdfGlyphCache::GetCount() const {
    const std::lock_guard lock(mutex_);
    return glyphs_.size();
}

std::size_t PdfGlyphCache::GetHits() const {
    const std::lock_guard lock(mutex_);
    return hits_;
}
