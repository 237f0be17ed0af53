#pragma once
// What the main view asks of the window that holds it: the window text shown anew after the
// document's title changed. The application's main frame implements it.

class ViewFrame {
public:
    virtual void OnUpdateFrameTitle() = 0;

protected:
    ~ViewFrame() = default;
};
