#pragma once
// Reads what showing a place of an online catalogue needs (the book file, the section's PDF
// and the page, or more pages of a section shown) on a worker thread, so that the window
// goes on painting and answering keys and menus while a slow server sends it; the window's
// thread then shows the place from what is read.
//
// Threads: the calls run on the window's thread. While a place is read, the worker alone opens
// the section it reads and that section's document; the view opens no other place and turns
// no page meanwhile (KvView::IsReadingPlace). A page of a document the window shows is
// read as the page ring's background readers read it: counted with BeginAsyncRead before the
// worker starts and published into the document's table, while the page control renders
// nothing of a document whose readers run and paints the pictures it has. The worker ends by
// posting the continuation to the owner's event queue; that hand-over makes the window's thread the
// owner of the document again. The destructor waits for the worker, so the catalogue and document
// it reads are never deleted under it. It first cancels the worker's reads (the worker holds a
// platform::inet::CancelSwitch), which then end at their next wait for the server without telling
// anyone, so closing never waits for a slow download; while it waits it runs the owner's waiting
// step every few milliseconds on the window's thread, so a worker that needs the window's thread (a
// network failure ends the program there) is served.

#include <wx/event.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/core/Version.h"

class PdfDocument;
namespace Kv {
class Archive;
}
namespace platform::inet {
class CancelSwitch;
}

class BookLoader {
public:
    struct Place {
        // The catalogue: held when it is not the document's own, so it lives while read.
        std::shared_ptr<Kv::Archive> held;
        Kv::Archive* catalogue = nullptr;
        std::int32_t book = 0;
        // The section by name, or by index when the name is empty.
        std::string sectionName;
        std::int32_t section = 0;
        // The page; one before the first (a cover or the opening page) reads the first, and
        // the page a PDF document's open action turns to.
        std::int32_t page = 0;
        // When set, the book's file is read first, and nothing more when the book asks for a
        // newer program than this version.
        std::optional<v5r::Version> programVersion;
        // With facing pages on, the page beside it in its spread is read as well.
        bool facing = false;
    };

    // waiting runs on the window's thread while the destructor waits for the worker.
    BookLoader(wxEvtHandler& owner, std::function<void()> waiting)
        : owner_(owner), waiting_(std::move(waiting)) {}
    ~BookLoader();
    BookLoader(const BookLoader&) = delete;
    BookLoader& operator=(const BookLoader&) = delete;

    bool IsBusy() const { return worker_.joinable(); }
    // Starts reading the place; then runs on the window's thread once it is read, or once the
    // reading failed (then shows the failure as the window would have without the worker).
    // False, and nothing started, while an earlier place is still read.
    bool Start(Place place, std::function<void()> then);
    // Starts reading the objects of the pages of a document one after the other (by its hint
    // tables when it is linearised, by its page tree when not); then runs on the window's thread
    // once the readers ended (loaded or not). False while a read runs.
    bool StartPageRead(const std::shared_ptr<PdfDocument>& document,
                       std::vector<std::int32_t> pages, std::function<void()> then);
    // Starts reading what finding the index of the page whose object has the number reads, in
    // a document on the plain road (PdfPlainPageReader::ReadPageNumberInBackground); then runs
    // as above. False while a read runs.
    bool StartPageNumberRead(const std::shared_ptr<PdfDocument>& document,
                             std::int32_t objectNumber, std::function<void()> then);
    // Runs the work on the worker, then the continuation on the window's thread. False while a
    // read runs.
    bool StartWork(std::function<void()> work, std::function<void()> then);

    // The page beside the page in its spread with facing pages on, as the page ring pairs them;
    // -1 when there is none.
    static std::int32_t FacingNeighbour(PdfDocument& document, std::int32_t page);

private:
    static void Read(const Place& place);
    // Counts readers of the document, then runs read on the worker (which ends each count)
    // and then on the window's thread, the document held until then.
    bool StartReaders(const std::shared_ptr<PdfDocument>& document, std::size_t readers,
                      std::function<void(PdfDocument*)> read, std::function<void()> then);
    void Run(std::function<void()> work, std::function<void()> then);

    wxEvtHandler& owner_;
    std::function<void()> waiting_;
    std::thread worker_;
    // The switch the latest worker holds.
    std::shared_ptr<platform::inet::CancelSwitch> cancel_;
    // Set by the worker as its last step.
    std::atomic<bool> finished_{false};
};
