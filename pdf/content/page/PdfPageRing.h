#pragma once
// The pages of one document: a small ring of recently used pages, use counts of the callers
// that hold a page longer, and the roads by which a page is read (the page-tree walk of a plain
// file; on a linearised file the hint-table ranges read on the caller's thread or by a
// background page reader).
//
// Pages of facing pairs are served as one spread (PdfDoubleTruck) by the document's spread mode;
// the spread takes a slot of its own and holds its two pages, which leave the ring.
//
// A page is deleted only when no ring slot, no caller and no spread holds it. The ring, the use counts and
// the reader threads are touched only by the thread that owns the document; reader threads only
// read objects into the document's table (see PdfPageReader).

#include <cstdint>
#include <map>
#include <memory>
#include <thread>
#include <utility>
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
    std::int32_t GetNotePartner(std::int32_t index) override;
    void AddRefPage(PdfPage* page) override;
    void ReleasePage(PdfPage* page) override;
    void Close() override;
    PdfPage* GetDoubleTruck(PdfPage* left, PdfPage* right) override;
    void EmptyRing() override;
    v5r::Rect ToServedRect(PdfPage* page, std::int32_t index, const v5r::Rect& rect) override;

    // Pages alive: in the ring or held by callers.
    std::size_t GetLivePageCount() const { return pages_.size(); }
    std::int32_t GetUseCount(PdfPage* page) const;

    // The pages held in the ring: a spread counts as its two pages.
    std::size_t CountRingPages() const;
    // The page in a slot (null when empty or outside the ring), and the next slot to fill.
    PdfPage* GetSlot(std::size_t slot) const { return slot < slots_.size() ? slots_[slot] : nullptr; }
    std::size_t GetRingPosition() const { return position_; }

private:
    // The page (or spread) of an index, from the ring or read by the document's road.
    PdfPage* Fetch(std::int32_t index);
    // The spread the page forms with a neighbour under the spread mode, else the page.
    PdfPage* Pair(PdfPage* page);
    bool FindNotePair(PdfPage* page, PdfPage*& left, PdfPage*& right);
    // The index of the page the page's own notes name as its other half; -1 for none.
    std::int32_t NotePartnerOf(PdfPage* page);
    // The slots sized to the document's ring size, emptied when that changed.
    void SizeRing();
    bool FindGeometryPair(PdfPage* page, PdfPage*& left, PdfPage*& right);
    PdfPage* FindInRing(std::int32_t index);
    void FreeSlot();
    // Empties slots from the ring position on, skipping kept, until the ring holds no more
    // pages than it has slots (the slot at the position is always emptied).
    void TrimRing(const PdfPage* kept);
    // Deletes a page no slot, no caller and no spread holds; its index and linear tags are read
    // first. A spread that goes lets its two pages go too.
    void DeletePage(PdfPage* page);
    // Deletes every page that nothing holds, spreads first so their pages can follow.
    void DeleteUnheld(std::vector<PdfPage*> pages);
    bool InRing(const PdfPage* page) const;
    bool HeldBySpread(const PdfPage* page) const;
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
    // The two pages of each spread alive.
    std::map<PdfPage*, std::pair<PdfPage*, PdfPage*>> spreads_;
    // Pages whose objects carry the linear view id (page index + 1).
    std::map<PdfPage*, std::int32_t> linearTags_;
    std::vector<std::thread> readers_;
};
