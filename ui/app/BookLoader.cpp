/*
 * Reads a place's page on a worker thread, then runs a callback from the owner's event queue.
 * Start launches the worker, which calls Read and posts a closure through CallAfter. That closure
 * joins the worker before it runs the callback.
 */
#include "ui/app/BookLoader.h"

#include <algorithm>
#include <utility>

#include "book/Archive.h"
#include "book/Book.h"
#include "book/sections/Document.h"
#include "book/sections/Section.h"

// Destroying a std::thread that is still joinable would terminate the program.
BookLoader::~BookLoader() {
    if (worker_.joinable()) worker_.join();
}

bool BookLoader::Start(Place place, std::function<void()> then) {
    if (IsBusy()) return false;
    worker_ = std::thread([this, place = std::move(place), then = std::move(then)]() mutable {
        try {
            Read(place);
        } catch (...) {
            // The window's thread meets the failure again when it shows the place and tells
            // the user as it always does.
        }
        // Joining first matters: assigning a new thread to a joinable worker_ would terminate the
        // program.
        owner_.CallAfter([this, then = std::move(then)] {
            worker_.join();
            then();
        });
    });
    return true;
}

void BookLoader::Read(const Place& place) {
    Kv::Book* book = place.catalogue->GetBook(static_cast<std::size_t>(place.book));
    if (!book) return;
    const std::size_t index = place.sectionName.empty()
                                  ? static_cast<std::size_t>(place.section)
                                  : book->FindSectionByName(place.sectionName);
    // A negative section, cast to size_t, becomes huge and ends here too.
    if (index >= book->GetSectionCount()) return;
    auto* section = dynamic_cast<Kv::Section*>(book->GetSection(index));
    if (!section) return;
    const std::shared_ptr<Kv::Document> document = section->GetDocument(false);
    if (!document) return;
    const std::int32_t count = document->GetPageCount();
    // With 10 pages, page 12 is read as page 9 and page -1 as page 0.
    if (count > 0) document->GetPage(std::clamp(place.page, 0, count - 1));
}
