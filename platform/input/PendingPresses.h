#pragma once
// Whether the user has pressed a key or a mouse button that the toolkit has not handled yet:
// the stand-in for peeking the thread's message queue for input during a long piece of work on
// the window's thread. Presses count whether the server sends them as core events or as events
// of the input extension (as GTK asks for them); motion, releases and every other event do not.
// Nothing is taken from the queue: what the server has sent is read into it without waiting
// and left there for the toolkit.
//
// An object belongs to the thread that owns the display connection (the toolkit's thread).

namespace input {

class PendingPresses {
public:
    // display: an Xlib Display*, or null for none (a session without X; nothing ever waits).
    explicit PendingPresses(void* display);

    bool Any() const { return Count() > 0; }
    // How many presses wait in the queue.
    int Count() const;

private:
    void* display_;
    // The major opcode of the input extension; -1 without it.
    int inputOpcode_ = -1;
};

}  // namespace input
