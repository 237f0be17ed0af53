#pragma once
// The cover a book or section shows before its pages, read before the view moves to it: a PDF
// cover opened with its page read, a picture cover copied into the web page that shows it. A
// cover that cannot be read is told naming its file once the view has moved, and the section's
// opening page shows in its place.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

class V5R_CacheMgr;
namespace Kv {
class Book;
class Document;
class Image;
class Section;
}  // namespace Kv

class ViewCover {
public:
    // tellLater tells a cover's fault once the view has moved.
    ViewCover(V5R_CacheMgr& cache, std::function<void(const std::string&)> tellLater);

    // The cover shown for the page asked, the page moved on to the one shown: a book without a
    // cover shows its section's cover, a section without one its opening page. Null when no
    // cover shows.
    static std::shared_ptr<Kv::Image> For(Kv::Book& book, const Kv::Section& section,
                                          std::int32_t& page);

    // Reads the cover the page asked shows, if any, for the Take calls; answers the page to
    // show: the one asked, or the opening page when its cover cannot be read.
    std::int32_t Read(Kv::Book& book, const Kv::Section& section, std::int32_t page);
    // What Read read, handed over once: the PDF cover's document, the picture cover's page.
    std::shared_ptr<Kv::Document> TakeDocument() { return std::move(document_); }
    std::string TakePage() { return std::exchange(page_, std::string()); }

private:
    // The cover PDF's document with its page read; throws v5r::FileFault for a file that cannot
    // be opened or holds no page, and the reader's failure for a damaged one.
    std::shared_ptr<Kv::Document> Open(const std::string& path);

    V5R_CacheMgr& cache_;
    std::function<void(const std::string&)> tellLater_;
    std::shared_ptr<Kv::Document> document_;
    std::string page_;
};
