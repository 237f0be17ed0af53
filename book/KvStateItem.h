#pragma once
// One entry of the view's history: the view state and the tab it belongs to. The entry holds
// its catalogue by shared ownership, so an entry never names a freed catalogue; the book and
// section are owned by the catalogue, so the entry names them by index and by the book's
// folder, and Resolve finds them again (or says why it cannot) each time the entry is shown.

#include <cstdint>
#include <memory>
#include <string>

#include "book/StateItem.h"

namespace Kv {

class Archive;
class Book;
class SectionGroup;

class KvStateItem : public StateItem {
public:
    // What Resolve found: the book and section to show, or a message that says why the entry
    // can no longer be shown.
    struct Target {
        Archive* catalogue = nullptr;
        Book* book = nullptr;
        SectionGroup* section = nullptr;
        std::string message;
        bool Found() const { return message.empty(); }
    };

    KvStateItem() = default;
    KvStateItem(const KvStateItem&) = default;
    KvStateItem& operator=(const KvStateItem&) = default;
    ~KvStateItem() override = default;

    // Book page shown, no catalogue, book, section and page 0, facing off, zoom -4 (none
    // chosen yet), caret and scroll at 0, no text, tab 0.
    static void Reset(KvStateItem& item);
    std::string GetText() const { return text; }

    // Names the catalogue (null: the view's document's), holding it.
    void SetCatalogue(std::shared_ptr<Archive> held);
    const std::shared_ptr<Archive>& GetHeldCatalogue() const { return held_; }
    // Names the book by its index and remembers its folder, so that a list that changed under
    // the entry is noticed.
    void SetBook(std::int32_t index, const Book& book);
    const std::string& GetBookFolder() const { return bookFolder_; }

    // The book and section of the entry in its catalogue, or in fallback when it names none.
    // A book that moved in the list is found by its folder; a book that was unloaded is read
    // again by the section lookup; a removed book or a missing section gives a message.
    Target Resolve(Archive* fallback) const;

    std::int32_t tabIndex = 0;

private:
    std::shared_ptr<Archive> held_;
    std::string bookFolder_;
};

}  // namespace Kv
