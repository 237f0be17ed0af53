#pragma once
// The main view's online reading: what showing a place of an online catalogue reads (another
// book, another section, a page and the page beside it in its spread, the page a go-to link
// names, the page a spread's notes pair a page with) is read on the loader's worker first, and
// the view's step runs on the window's thread once it is in. Each read runs its step at once
// when nothing is to be read from the network, and runs nothing while an earlier read runs.
// The loader's threads are described in BookLoader.h.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "ui/view/BookLoader.h"

class KvView;
class PdfDocument;
class PdfLink;
namespace Kv {
class Archive;
class KvStateItem;
}  // namespace Kv

class ViewOnlineReads {
public:
    // waiting runs while the destructor waits for the worker; unreadable tells a page that
    // cannot be read.
    ViewOnlineReads(KvView& view, std::function<void()> waiting,
                    std::function<void(const std::exception_ptr&)> unreadable);
    ViewOnlineReads(const ViewOnlineReads&) = delete;
    ViewOnlineReads& operator=(const ViewOnlineReads&) = delete;

    // Whether places of the catalogue are read on the loader's worker before they show.
    static bool ReadsInBackground(Kv::Archive* catalogue);
    bool IsBusy() const { return loader_.IsBusy(); }
    // For a whole place (a book, a section) read before it shows.
    BookLoader& GetLoader() { return loader_; }

    // A page of the shown section, with facing the page beside it in its spread too (without,
    // facing as the section's pages are); then runs when the page can be read (the view's
    // ViewSectionReads::ReadsPage tells it when not).
    void PageThen(std::int32_t page, bool facing, std::function<void()> then);
    void PageThen(std::int32_t page, std::function<void()> then);
    // The page a go-to link of the shown section's document names.
    void LinkPageThen(PdfLink& link, std::function<void()> turn);
    // The section and page of a state of the history.
    void StateThen(const Kv::KvStateItem& target, std::function<void()> then);
    // A section of the live book and its page.
    void SectionThen(std::int32_t section, std::int32_t page, std::function<void()> then);

private:
    void NotePartnerThen(std::int32_t page, std::function<void()> then);
    void LinkTargetThen(PdfLink& link, std::function<void()> turn);
    std::shared_ptr<PdfDocument> OnlinePdf() const;
    std::vector<std::int32_t> PagesToRead(std::int32_t page, bool facing) const;

    KvView& view_;
    BookLoader loader_;
    std::function<void(const std::exception_ptr&)> unreadable_;
};
