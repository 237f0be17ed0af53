#pragma once
// The view state: catalogue, book, section and page on screen, zoom and positions. One item is
// current at a time; the view makes an item current for each step of its history.

#include <cstdint>
#include <string>

namespace Kv {

class Archive;

class StateItem {
public:
    StateItem() = default;
    // Clears the current item when it is this one.
    virtual ~StateItem();
    StateItem(const StateItem&) = default;
    StateItem& operator=(const StateItem&) = default;

    // The current item; null when none is current. Read and set on the user-interface thread.
    static StateItem* GetCurrent();
    static void SetCurrent(StateItem* item);

    std::int32_t viewValue = 0;
    // 0 web page, 1 book page, 3 the view's third display.
    std::int32_t displayKind = 0;
    // Null means the document's catalogue.
    Archive* catalogue = nullptr;
    std::int32_t bookIndex = 0;
    std::int32_t sectionIndex = 0;
    std::int32_t pageIndex = 0;
    std::int32_t facingPages = 0;
    // -1 whole page, 0 page width, -2 optimal size, a positive value a scale.
    double zoom = 0;
    double pointX = 0;
    double pointY = 0;
    double scrollX = 0;
    double scrollY = 0;
    std::string text;
};

}  // namespace Kv
