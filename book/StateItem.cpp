/*
 * Tracks the current view state through a plain, non-owning pointer that the item's destructor
 * clears.
 */
#include "book/StateItem.h"

namespace Kv {

namespace {
StateItem* current = nullptr;
}

StateItem::~StateItem() {
    if (current == this) current = nullptr;
}

StateItem* StateItem::GetCurrent() { return current; }

void StateItem::SetCurrent(StateItem* item) { current = item; }

}  // namespace Kv
