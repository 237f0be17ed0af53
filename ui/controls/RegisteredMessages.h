#pragma once
// The eleven messages by which the program's windows tell their parents about scrolling,
// selection, links and note edits. Each is an event type named as the message; the event
// carries what the message's two parameters meant as named fields.
//
// A message is sent to the sender's parent only: the parent's handler runs at once and the
// event never climbs to the parent's own parents. "NoteEditMouseout" alone is posted: it is
// delivered later, and dropped when its sender or its receiver has gone in the meantime.

#include <wx/event.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <string>

class PdfLink;

class RegisteredMessageEvent : public wxEvent {
public:
    RegisteredMessageEvent(wxEventType type, wxWindow* sender);
    wxEvent* Clone() const override { return new RegisteredMessageEvent(*this); }

    // The sending window; null once it has been destroyed.
    wxWindow* GetSender() const { return sender_.get(); }

    // The HTML control messages: the web control's dialog control id.
    int controlId = 0;
    // GOTOR and LAUNCH: the link followed; valid only while the message is being sent.
    const PdfLink* link = nullptr;
    // URL: the address; HTML app: the decoded text after "app:".
    std::string text;

private:
    wxWeakRef<wxWindow> sender_;
};

wxDECLARE_EVENT(PAGECTRL_MESSAGE_SCROLL_V5R, RegisteredMessageEvent);
wxDECLARE_EVENT(PAGECTRL_MESSAGE_SELECTION_V5R, RegisteredMessageEvent);
wxDECLARE_EVENT(PAGECTRL_MESSAGE_GOTO_V5R, RegisteredMessageEvent);
wxDECLARE_EVENT(PAGECTRL_MESSAGE_GOTOR_V5R, RegisteredMessageEvent);
wxDECLARE_EVENT(PAGECTRL_MESSAGE_LAUNCH_V5R, RegisteredMessageEvent);
wxDECLARE_EVENT(PAGECTRL_MESSAGE_FLYOVER_V5R, RegisteredMessageEvent);
wxDECLARE_EVENT(PAGECTRL_MESSAGE_URL_V5R, RegisteredMessageEvent);
wxDECLARE_EVENT(HTMLCTRL_MESSAGE_URL_JX, RegisteredMessageEvent);
wxDECLARE_EVENT(HTMLCTRL_MESSAGE_APP_JX, RegisteredMessageEvent);
wxDECLARE_EVENT(TABCTRL_MESSAGE_SELECTION_JX, RegisteredMessageEvent);
wxDECLARE_EVENT(NoteEditMouseout, RegisteredMessageEvent);

namespace RegisteredMessages {

// Runs the parent's handler now; true when the parent handled the message. A window without a
// parent sends nothing.
bool SendToParent(wxWindow* sender, RegisteredMessageEvent& event);

// Queues the message for the parent. It is dropped when the sender or the parent is destroyed
// before it arrives.
void PostToParent(wxWindow* sender, const RegisteredMessageEvent& event);

}  // namespace RegisteredMessages
