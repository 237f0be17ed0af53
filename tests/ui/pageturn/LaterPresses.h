#pragma once
// Key presses sent through XTest on a display connection of their own, each with the server's
// delay, so that they reach the test's window while the test's thread is busy (in a render,
// say), as a person's presses do. Keys are X keysyms (<X11/keysym.h>).

#include <chrono>

namespace page_testing {

class LaterPresses {
public:
    LaterPresses();
    ~LaterPresses();
    LaterPresses(const LaterPresses&) = delete;
    LaterPresses& operator=(const LaterPresses&) = delete;

    // False without a display or without the XTest library.
    bool Ready() const { return display_ && fake_; }

    // Presses and releases the key `count` times, the first press `first` from now and the
    // others `every` apart.
    void Press(unsigned long keysym, int count, std::chrono::milliseconds first, std::chrono::milliseconds every);

private:
    using FakeKey = int (*)(void*, unsigned int, int, unsigned long);
    void* display_;
    void* xtest_;
    FakeKey fake_ = nullptr;
};

}  // namespace page_testing
