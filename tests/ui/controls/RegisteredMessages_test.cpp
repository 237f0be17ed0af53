/*
 * Checks that a family of control events goes from a sender to its direct parent and no further. A
 * sent message is handled at once and the result tells whether the parent took it; a posted one
 * waits for the event loop and is dropped if its sender or receiver has gone by then. The frame
 * above the parent listens to all the types, so its counters expose a message that climbs too far.
 */
#include "ui/controls/RegisteredMessages.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/utils.h>

#include <map>

namespace {

using MessageType = wxEventTypeTag<RegisteredMessageEvent>;

// Addresses are stored, not values, because event type numbers are handed out at run time. The
// table thus doesn't depend on which source file is initialised first.
const MessageType* const kAllMessages[] = {
    &PAGECTRL_MESSAGE_SCROLL_V5R,
    &PAGECTRL_MESSAGE_SELECTION_V5R,
    &PAGECTRL_MESSAGE_GOTO_V5R,
    &PAGECTRL_MESSAGE_GOTOR_V5R,
    &PAGECTRL_MESSAGE_LAUNCH_V5R,
    &PAGECTRL_MESSAGE_FLYOVER_V5R,
    &PAGECTRL_MESSAGE_URL_V5R,
    &HTMLCTRL_MESSAGE_URL_JX,
    &HTMLCTRL_MESSAGE_APP_JX,
    &TABCTRL_MESSAGE_SELECTION_JX,
    &NoteEditMouseout,
};

// A frame holding a receiving panel that holds the sending control.
class MessageFamily : public ::testing::Test {
protected:
    // The frame listens in each test, but the parent only after ParentHandlesAll, so a test can
    // also see what happens when nobody at the parent answers.
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, wxS("messages"));
        parent_ = new wxPanel(frame_, 100);
        sender_ = new wxPanel(parent_, 200);
        for (const MessageType* type : kAllMessages) {
            frame_->Bind(*type, [this](RegisteredMessageEvent& event) {
                ++frameSeen_[event.GetEventType()];
            });
        }
    }
    void TearDown() override {
        frame_->Destroy();
        wxYield();
    }

    // The handlers don't call Skip, so wxWidgets treats the event as handled.
    void ParentHandlesAll() {
        for (const MessageType* type : kAllMessages) {
            parent_->Bind(*type, [this](RegisteredMessageEvent& event) {
                ++parentSeen_[event.GetEventType()];
                lastText_ = event.text;
                lastControlId_ = event.controlId;
                lastSender_ = event.GetSender();
            });
        }
    }

    // The frame owns the panel and the panel owns the sender, so destroying the frame frees all
    // three.
    wxFrame* frame_ = nullptr;
    wxPanel* parent_ = nullptr;
    wxPanel* sender_ = nullptr;
    // A type that never arrived has no entry, and operator[] then creates one with 0, so the tests
    // can compare with 0 directly.
    std::map<wxEventType, int> parentSeen_;
    std::map<wxEventType, int> frameSeen_;
    std::string lastText_;
    int lastControlId_ = 0;
    wxWindow* lastSender_ = nullptr;
};

TEST_F(MessageFamily, EachSentMessageReachesTheParentOnceAndClimbsNoFurther) {
    ParentHandlesAll();
    for (const MessageType* type : kAllMessages) {
        RegisteredMessageEvent message(*type, sender_);
        message.text = "https://example.com/a b";
        // The sender's window id is 200, so reading back 1234 shows that the id comes from the
        // message and not from the window.
        message.controlId = 1234;
        EXPECT_TRUE(RegisteredMessages::SendToParent(sender_, message));
        EXPECT_EQ(parentSeen_[*type], 1);
        EXPECT_EQ(frameSeen_[*type], 0);
        EXPECT_EQ(lastText_, "https://example.com/a b");
        EXPECT_EQ(lastControlId_, 1234);
        EXPECT_EQ(lastSender_, sender_);
    }
}

TEST_F(MessageFamily, AMessageThatTheParentDoesNotHandleIsDroppedThere) {
    for (const MessageType* type : kAllMessages) {
        RegisteredMessageEvent message(*type, sender_);
        // False reports that no handler took the message. The frame does have one, and its count
        // of 0 shows that the search ended at the parent.
        EXPECT_FALSE(RegisteredMessages::SendToParent(sender_, message));
        EXPECT_EQ(frameSeen_[*type], 0);
    }
}

TEST_F(MessageFamily, APostedMessageArrivesLaterAndOnlyWhileItsSenderLives) {
    ParentHandlesAll();
    RegisteredMessages::PostToParent(sender_, RegisteredMessageEvent(NoteEditMouseout, sender_));
    // Still 0, since posting must not call the handler before the event loop runs.
    EXPECT_EQ(parentSeen_[NoteEditMouseout], 0);
    wxYield();
    EXPECT_EQ(parentSeen_[NoteEditMouseout], 1);

    RegisteredMessages::PostToParent(sender_, RegisteredMessageEvent(NoteEditMouseout, sender_));
    // The parent stays alive with its handlers bound, so only the sender's death can keep the
    // count at 1.
    delete sender_;
    sender_ = nullptr;
    wxYield();
    EXPECT_EQ(parentSeen_[NoteEditMouseout], 1);
    EXPECT_EQ(frameSeen_[NoteEditMouseout], 0);
}

TEST_F(MessageFamily, APostedMessageWhoseReceiverIsGoneIsDropped) {
    ParentHandlesAll();
    wxPanel* orphan = new wxPanel(frame_);
    wxPanel* child = new wxPanel(orphan);
    RegisteredMessages::PostToParent(child, RegisteredMessageEvent(NoteEditMouseout, child));
    // Deleting a window deletes its children, so sender and receiver both go while the message
    // waits. The frame lives on and would count the message if it were passed upwards instead.
    delete orphan;
    wxYield();
    EXPECT_EQ(frameSeen_[NoteEditMouseout], 0);
}

}  // namespace
