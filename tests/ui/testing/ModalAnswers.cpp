/*
 * Keeps a first-in, first-out queue of expected dialogs and spends one entry each time the toolkit
 * is about to show a modal dialog. Enter decides the outcome: an empty queue records a failure and
 * cancels, an answered entry returns its result with no window, and a shown entry returns
 * wxID_NONE, so that the modal loop starts and runs the deferred step. This works only while the
 * hook is registered.
 */
#include "tests/ui/testing/ModalAnswers.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

namespace varolis::testing {

ModalAnswers& ModalAnswers::Instance() {
    static ModalAnswers answers;
    return answers;
}

void ModalAnswers::ExpectShown(Step step) { entries_.push_back({true, 0, std::move(step)}); }

// The result must not be wxID_NONE: Enter would pass it on, and the toolkit would take it as leave
// to show the dialog.
void ModalAnswers::ExpectAnswered(int result, Step look) {
    entries_.push_back({false, result, std::move(look)});
}

namespace {

// The texts a dialog shows: its message, or its labels and its program-drawn labels' words.
std::string TextsOf(wxWindow& window) {
    std::string texts;
    if (auto* message = dynamic_cast<wxMessageDialog*>(&window))
        texts += "\"" + message->GetMessage().utf8_string() + "\" ";
    for (wxWindow* child : window.GetChildren()) {
        const std::string label = child->GetLabel().utf8_string();
        if (!label.empty()) texts += "\"" + label + "\" ";
        texts += TextsOf(*child);
    }
    return texts;
}

}  // namespace

int ModalAnswers::Enter(wxDialog* dialog) {
    if (entries_.empty()) {
        ADD_FAILURE() << "an unexpected modal dialog opened: " << dialog->GetTitle().utf8_string()
                      << " " << TextsOf(*dialog);
        return wxID_CANCEL;
    }
    // Taken off the queue before its step runs, so a dialog opened from inside the step gets the
    // entry after this one.
    Entry entry = std::move(entries_.front());
    entries_.pop_front();
    if (!entry.show) {
        if (entry.step) entry.step(*dialog);
        return entry.result;
    }
    dialog->CallAfter([dialog, step = std::move(entry.step)] {
        // Noted beforehand, so that only a fatal failure raised by this step cancels the dialog.
        const bool failed = ::testing::Test::HasFatalFailure();
        step(*dialog);
        // A step that stopped on a failed assertion may not have ended the dialog: its modal
        // loop would hold the test for good.
        if (!failed && ::testing::Test::HasFatalFailure() && dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);
    });
    return wxID_NONE;
}

void ModalAnswers::Exit(wxDialog*) {}

// A missing button returns from here only, not from the calling step; the fatal failure it leaves
// lets Enter's deferred call cancel a dialog that is still modal.
void ModalAnswers::Click(wxDialog& dialog, int buttonId) {
    wxWindow* button = dialog.FindWindow(buttonId);
    ASSERT_NE(button, nullptr) << "no button " << buttonId;
    wxCommandEvent click(wxEVT_BUTTON, buttonId);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

void ModalAnswers::PressEscape(wxDialog& dialog) {
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(&dialog);
    dialog.GetEventHandler()->ProcessEvent(key);
}

void ModalAnswers::Paint(wxDialog& dialog) {
    dialog.Refresh();
    dialog.Update();
    for (wxWindow* child : dialog.GetChildren()) child->Update();
}

}  // namespace varolis::testing
