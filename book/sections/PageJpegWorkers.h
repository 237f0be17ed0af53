#pragma once
// Pictures of pages of a local PDF file made on threads of their own (PageJpeg::Render) and
// handed back in the order they were asked for.
//
// A PdfDocument, its page ring and its pages belong to the thread that opens it, so each thread
// opens its own copy of the file, renders its pages from it and closes it; the caller's
// document is never touched. The threads share one glyph cache (it locks itself). They take
// the pages in order, each the next one not yet taken, and run at most a window of pictures
// ahead of the one the owner waits for, so few finished pictures wait in memory.
//
// Destroying the workers (after the last picture, or on a cancel or an exception of the owner)
// lets every thread finish the page it is drawing, drops the pictures not taken and joins the
// threads.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pdf/devices/PdfPageImageExport.h"

class PdfGlyphCache;

namespace Kv {

class PageJpegWorkers {
public:
    // How a copy of the document is opened, so it serves the same pages (spreads included).
    struct DocumentCopy {
        std::string path;
        bool forceNonLinear = false;
        std::int16_t ringSize = 1;
        char readMode = '1';
        char spreadMode = '(';
        char parity = '+';
    };

    // Starts the threads on copies of the document for the pages, in order (fewer when the
    // system refuses more); Ready() tells whether at least one started and every copy opened
    // (when one did not, the threads have ended and none renders).
    PageJpegWorkers(DocumentCopy copy, std::vector<std::int32_t> pages, std::size_t threads);
    ~PageJpegWorkers();
    PageJpegWorkers(const PageJpegWorkers&) = delete;
    PageJpegWorkers& operator=(const PageJpegWorkers&) = delete;

    bool Ready() const { return ready_; }
    // The picture of the n-th page asked for, waiting until it is made; n counts up from 0,
    // each once.
    PdfPagePicture Take(std::size_t n);

    // The threads worth starting for a number of pages: the processors this process may run on
    // (at most 8), no more than the pages; 1 means rendering on the caller's thread.
    static std::size_t ThreadCount(std::size_t pages);

private:
    void Run(const std::shared_ptr<PdfGlyphCache>& glyphs);
    // Under the lock: the next page's position for a thread, or false when it should end.
    bool NextPosition(std::unique_lock<std::mutex>& lock, std::size_t& position);

    const DocumentCopy copy_;
    const std::vector<std::int32_t> pages_;
    const std::size_t window_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Guarded by mutex_.
    std::size_t opened_ = 0;
    std::size_t failed_ = 0;
    bool started_ = false;
    bool stop_ = false;
    std::size_t next_ = 0;
    std::size_t taken_ = 0;
    std::map<std::size_t, PdfPagePicture> made_;
    // Written once by the constructor before it returns.
    bool ready_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace Kv
