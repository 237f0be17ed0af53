#pragma once
// Key presses and mouse clicks sent through XTest on a display connection of their own and
// waited for until the X server has made them: once Send returns, they all wait in the
// window thread's queue together, as presses a person makes while the program is busy do.
// Keys are X keysyms (<X11/keysym.h>); points are screen points.

#include <wx/gdicmn.h>

namespace varolis::testing {

class QueuedInput {
public:
    QueuedInput();
    ~QueuedInput();
    QueuedInput(const QueuedInput&) = delete;
    QueuedInput& operator=(const QueuedInput&) = delete;

    // False without a display or without the XTest library.
    bool Ready() const { return display_ && key_ && button_ && motion_; }

    QueuedInput& Key(unsigned long keysym);
    // Moves the pointer to the point; presses or releases the left button where the pointer is.
    QueuedInput& Move(const wxPoint& screen);
    QueuedInput& Press();
    QueuedInput& Release();
    // Moves the pointer to the point and clicks the left button there.
    QueuedInput& Click(const wxPoint& screen);
    // Waits until the server has made every event asked for so far.
    void Send();

private:
    using FakeKey = int (*)(void*, unsigned int, int, unsigned long);
    using FakeButton = int (*)(void*, unsigned int, int, unsigned long);
    using FakeMotion = int (*)(void*, int, int, int, unsigned long);
    void* display_;
    void* xtest_;
    FakeKey key_ = nullptr;
    FakeButton button_ = nullptr;
    FakeMotion motion_ = nullptr;
};

}  // namespace varolis::testing
