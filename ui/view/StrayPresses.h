#pragma once
// Mouse presses the toolkit hands to the wrong window. A press made while the program was busy
// waits in the queue; when a window takes the mouse and lets it go again before the press is
// handled (a toolbar button does so for its own click), the toolkit still sends the waiting
// press to that window, far from where the user pressed. Such a press, made outside the window
// it came to while no window holds the mouse, goes on to the window under the point.

class wxMouseEvent;

class StrayPresses {
public:
    // True when the event was such a press and went to the window under its point.
    static bool Redeliver(wxMouseEvent& event);

private:
    static bool IsPress(const wxMouseEvent& event);
};
