#pragma once
// Held while a pane fills a result list in steps from the event loop. While any lock is held
// the main frame refuses to close and the view refuses to switch the book, so the list being
// filled and the hits behind it stay in place until the fill ends or Escape stops it.

class ListFillLock {
public:
    ListFillLock();
    ~ListFillLock();
    ListFillLock(const ListFillLock&) = delete;
    ListFillLock& operator=(const ListFillLock&) = delete;

    // True while some lock is held (user-interface thread only).
    static bool IsHeld();
};
