#pragma once
// The pages of one document: a small ring of recently used pages, use counts of the callers
// that hold a page longer, and the roads by which a page is read (the page-tree walk of a plain
// file; on a linearised file the hint-table ranges read on the caller's thread or by a
// background page reader).
//
// A page is deleted only when no ring slot and no caller holds it. The ring, the use counts and
// the reader threads are touched only by the thread that owns the document; reader threads only
// read objects into the document's table (see PdfPageReader).

#include <cstdint>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "pdf/document/PdfPageServer.h"

class PdfDocument;
class PdfDirectObj;

class PdfPageRing : public PdfPageServer {
public:
    explicit PdfPageRing(PdfDocument& document);
    ~PdfPageRing() override;

    // Makes every document serve its pages through a ring of its own; called once at start-up.
    static void Install();

    PdfPage* GetPage(std::int32_t index) override;
    void AddRefPage(PdfPage* page) override;
    void ReleasePage(PdfPage* page) override;
    void Close() override;

    // Pages alive: in the ring or held by callers.
    std::size_t GetLivePageCount() const { return pages_.size(); }
    std::int32_t GetUseCount(PdfPage* page) const;

private:
    PdfPage* FindInRing(std::int32_t index);
    void FreeSlot();
    // Deletes a page no slot and no caller holds; its index and linear tags are read first.
    void DeletePage(PdfPage* page);
    bool InRing(const PdfPage* page) const;
    PdfPage* Place(std::unique_ptr<PdfPage> page, bool linear);
    PdfPage* ReadNonLinear(std::int32_t index);
    PdfPage* ReadOnCallerThread(std::int32_t index);
    PdfPage* ReadInBackground(std::int32_t index);
    // Waits for the objects drawing needs first: /B, /Annots and /Contents references.
    void AwaitFirstObjects(PdfDirectObj& page);
    void JoinReaders();

    PdfDocument& document_;
    std::vector<PdfPage*> slots_;
    std::size_t position_ = 0;
    std::map<PdfPage*, std::unique_ptr<PdfPage>> pages_;
    std::map<PdfPage*, std::int32_t> uses_;
    // Pages whose objects carry the linear view id (page index + 1).
    std::map<PdfPage*, std::int32_t> linearTags_;
    std::vector<std::thread> readers_;
};
