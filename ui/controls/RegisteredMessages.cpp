/*
 * Delivers each message's event to the handler of the sender's parent, either within the call or
 * later from the parent's queue. Both ways go through SafelyProcessEvent, so an exception in the
 * handler goes to the toolkit's exception handling instead of the caller.
 */
#include "ui/controls/RegisteredMessages.h"

#include <memory>

wxDEFINE_EVENT(PAGECTRL_MESSAGE_SCROLL_V5R, RegisteredMessageEvent);
wxDEFINE_EVENT(PAGECTRL_MESSAGE_SELECTION_V5R, RegisteredMessageEvent);
wxDEFINE_EVENT(PAGECTRL_MESSAGE_GOTO_V5R, RegisteredMessageEvent);
wxDEFINE_EVENT(PAGECTRL_MESSAGE_GOTOR_V5R, RegisteredMessageEvent);
wxDEFINE_EVENT(PAGECTRL_MESSAGE_LAUNCH_V5R, RegisteredMessageEvent);
wxDEFINE_EVENT(PAGECTRL_MESSAGE_FLYOVER_V5R, RegisteredMessageEvent);
wxDEFINE_EVENT(PAGECTRL_MESSAGE_URL_V5R, RegisteredMessageEvent);
wxDEFINE_EVENT(HTMLCTRL_MESSAGE_URL_JX, RegisteredMessageEvent);
wxDEFINE_EVENT(HTMLCTRL_MESSAGE_APP_JX, RegisteredMessageEvent);
wxDEFINE_EVENT(TABCTRL_MESSAGE_SELECTION_JX, RegisteredMessageEvent);
wxDEFINE_EVENT(NoteEditMouseout, RegisteredMessageEvent);

RegisteredMessageEvent::RegisteredMessageEvent(wxEventType type, wxWindow* sender)
    : wxEvent(sender ? sender->GetId() : wxID_ANY, type), sender_(sender) {
    SetEventObject(sender);
}

namespace RegisteredMessages {

bool SendToParent(wxWindow* sender, RegisteredMessageEvent& event) {
    wxWindow* parent = sender ? sender->GetParent() : nullptr;
    if (!parent) return false;
    // A plain wxEvent starts without propagation; this keeps it so even when the caller has turned
    // it on.
    event.StopPropagation();
    return parent->GetEventHandler()->SafelyProcessEvent(event);
}

void PostToParent(wxWindow* sender, const RegisteredMessageEvent& event) {
    wxWindow* parent = sender ? sender->GetParent() : nullptr;
    if (!parent) return;
    // The copy lives in the parent's queue, which the parent empties when it is destroyed.
    auto copy = std::shared_ptr<RegisteredMessageEvent>(
        static_cast<RegisteredMessageEvent*>(event.Clone()));
    // The parent is fixed here, so a sender moved to another parent before delivery still reports
    // to this one. CallAfter copies its functor, which is why the clone is held by a shared
    // pointer.
    wxWeakRef<wxWindow> weakParent(parent);
    parent->CallAfter([copy, weakParent]() {
        if (!weakParent || !copy->GetSender()) return;
        weakParent->GetEventHandler()->SafelyProcessEvent(*copy);
    });
}

}  // namespace RegisteredMessages
