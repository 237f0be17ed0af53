#include "ui/view/ListFillLock.h"

namespace {

// Only the user-interface thread takes and asks for the locks.
int holders = 0;

}  // namespace

ListFillLock::ListFillLock() { ++holders; }

ListFillLock::~ListFillLock() { --holders; }

bool ListFillLock::IsHeld() { return holders > 0; }
