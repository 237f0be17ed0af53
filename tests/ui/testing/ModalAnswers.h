#pragma once
// Answers modal dialogs for the window tests. A test queues what it expects; each modal dialog
// takes the next entry. A dialog nobody expects fails the test and is closed at once, so no
// test ever hangs on one.

#include <wx/modalhook.h>

#include <deque>
#include <functional>

class wxDialog;

namespace varolis::testing {

class ModalAnswers : public wxModalDialogHook {
public:
    using Step = std::function<void(wxDialog&)>;

    static ModalAnswers& Instance();

    // The next dialog shows; the step runs inside its modal loop once it is up and must end it
    // (a click, a key). A step stopped by a failed assertion leaves it to be cancelled.
    void ExpectShown(Step step);
    // The next dialog is answered with the result without showing; look sees it first.
    void ExpectAnswered(int result, Step look = {});
    // Entries not used yet.
    std::size_t Pending() const { return entries_.size(); }
    void Clear() { entries_.clear(); }

    // Helpers for steps: a click on the dialog's button, Esc pressed in the dialog, and the
    // paints of the dialog done.
    static void Click(wxDialog& dialog, int buttonId);
    static void PressEscape(wxDialog& dialog);
    static void Paint(wxDialog& dialog);

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    struct Entry {
        bool show = false;
        int result = 0;
        Step step;
    };
    std::deque<Entry> entries_;
};

}  // namespace varolis::testing
