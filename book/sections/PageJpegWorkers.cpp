/*
 * Draws pages on several threads and hands the pictures back by position. The constructor starts
 * the threads, waits until each has reported its copy as opened or failed, then releases them
 * together through started_. Each thread then loops: NextPosition gives it a page, it draws
 * without the lock and puts the picture in made_, from which Take removes it. One mutex and one
 * condition variable serve every wait, so changes are announced with notify_all.
 */
#include "book/sections/PageJpegWorkers.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

#include "book/sections/PageJpeg.h"
#include "pdf/devices/PdfGlyphCache.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/UsableProcessors.h"

namespace Kv {

namespace {

constexpr std::size_t kMostThreads = 8;
// Pictures a thread may run ahead of the one the owner waits for.
constexpr std::size_t kAheadPerThread = 2;

}  // namespace

std::size_t PageJpegWorkers::ThreadCount(std::size_t pages) {
    // With 3 pages and 16 processors this is 3; for no pages the outer max still answers 1.
    return std::max<std::size_t>(std::min({v5r::UsableProcessors(), kMostThreads, pages}), 1);
}

PageJpegWorkers::PageJpegWorkers(DocumentCopy copy, std::vector<std::int32_t> pages,
                                 std::size_t threads)
    : copy_(std::move(copy)), pages_(std::move(pages)), window_(threads * kAheadPerThread) {
    const auto glyphs = std::make_shared<PdfGlyphCache>();
    threads_.reserve(threads);
    try {
        for (std::size_t k = 0; k < threads; ++k) {
            threads_.emplace_back([this, glyphs] { Run(glyphs); });
        }
    } catch (const std::system_error&) {
        // The system gave fewer threads: those started draw the pages.
    }
    const std::size_t started = threads_.size();
    std::unique_lock lock(mutex_);
    // Every started thread reports exactly once, so this wait ends; with no thread started it is
    // true at once.
    changed_.wait(lock, [&] { return opened_ + failed_ == started; });
    ready_ = started > 0 && failed_ == 0;
    started_ = true;
    // A single failed copy stops all the threads, also those whose copy opened.
    stop_ = !ready_;
    changed_.notify_all();
}

PageJpegWorkers::~PageJpegWorkers() {
    {
        std::lock_guard lock(mutex_);
        started_ = stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

// Needs Ready(), and a position not taken before: a picture is made once, so a second wait for it
// would not end.
PdfPagePicture PageJpegWorkers::Take(std::size_t n) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return made_.count(n) != 0; });
    auto found = made_.find(n);
    PdfPagePicture picture = std::move(found->second);
    made_.erase(found);
    // Moves the window on: with 2 threads it is 4 wide, so taking picture 0 lets position 4 start.
    taken_ = n + 1;
    changed_.notify_all();
    return picture;
}

bool PageJpegWorkers::NextPosition(std::unique_lock<std::mutex>& lock, std::size_t& position) {
    changed_.wait(lock,
                  [&] { return stop_ || next_ >= pages_.size() || next_ < taken_ + window_; });
    if (stop_ || next_ >= pages_.size()) return false;
    position = next_++;
    return true;
}

void PageJpegWorkers::Run(const std::shared_ptr<PdfGlyphCache>& glyphs) {
    PdfDocument document;
    bool opened = false;
    try {
        document.SetReadMode(copy_.readMode);
        opened = document.Init(copy_.path, copy_.forceNonLinear, copy_.ringSize) &&
                 document.SetDoubleTruckMode(copy_.spreadMode);
        document.SetPageParity(copy_.parity);
    } catch (...) {
        // A copy that cannot be read leaves the export to the caller's thread.
        opened = false;
    }
    std::unique_lock lock(mutex_);
    ++(opened ? opened_ : failed_);
    changed_.notify_all();
    changed_.wait(lock, [&] { return started_; });
    if (!opened) return;
    const PdfGlyphCache::Scope scope(glyphs);
    for (std::size_t position = 0; NextPosition(lock, position);) {
        // Drawing without the lock is what lets the threads work side by side; pages_ is const and
        // needs none.
        lock.unlock();
        PdfPagePicture picture = PageJpeg::Render(document, pages_[position]);
        lock.lock();
        made_.emplace(position, std::move(picture));
        changed_.notify_all();
    }
}

}  // namespace Kv
