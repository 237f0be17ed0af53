// The note-deletion question beside its note, the comment prompt and the annotation export
// choice, each answered as a person answers it.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "tests/ui/page/PageFixture.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "ui/controls/DeleteNoteDlg.h"
#include "ui/controls/page/KvAnnotationExport.h"
#include "ui/dialogs/KvCommentStrDlg.h"

namespace {

using MFC_Application_Framework::KvCommentStrDlg;
using MFC_Controls::DeleteNoteDlg;
using MFC_Controls::KvAnnotationExport;
using page_testing::PageFrame;
using varolis::testing::ModalAnswers;

constexpr int kCommentTemplate = 559;

// Gives the dialogs a plain frame with no book or page open. Its fixed place and client width of
// 900 pixels are what the note positions in the first test count on.
class NoteDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, wxS("notes"), wxPoint(0, 0));
        frame->SetClientSize(900, 600);
        frame->Show();
        PageFrame::Settle();
    }
    void TearDown() override {
        // Destroy only queues a frame for deletion, so events are settled afterwards to let it go
        // before the next test makes its own.
        frame->Destroy();
        PageFrame::Settle();
    }
    wxFrame* frame = nullptr;
};

TEST_F(NoteDialogs, TheDeleteQuestionStandsBesideTheNote) {
    struct Case {
        wxPoint notePlace;
        bool onTheRight;
    };
    // The first note covers x 100 to 200 and has wide room on its right. The second covers 780 to
    // 880 of 900, leaving 20 pixels of the frame, so the question is expected on its left.
    for (const Case& c : {Case{{100, 50}, true}, Case{{780, 120}, false}}) {
        auto* note = new wxWindow(frame, wxID_ANY, c.notePlace, wxSize(100, 100));
        PageFrame::Settle();
        DeleteNoteDlg dialog;
        dialog.m_pNote = note;
        // The answer is queued before ShowModal, which blocks until the dialog closes. The lambda
        // runs inside that call, so the locals it captures by reference are still alive.
        ModalAnswers::Instance().ExpectShown([&](wxDialog& shown) {
            const wxRect box = shown.GetScreenRect();
            const wxRect at = note->GetScreenRect();
            if (c.onTheRight) {
                // GetRight is the last pixel inside a wxRect, so the +1 means touching without gap
                // or overlap: a note from 100 with width 100 ends at 199 and the question starts
                // at 200.
                EXPECT_EQ(box.GetLeft(), at.GetRight() + 1);
            } else {
                EXPECT_EQ(box.GetRight() + 1, at.GetLeft());
            }
            EXPECT_EQ(box.GetTop(), at.GetTop());
            EXPECT_FALSE(shown.HasFlag(wxCAPTION)) << "the question has no caption";
            EXPECT_EQ(shown.FindWindow(DeleteNoteDlg::IDOK)->GetLabel(), wxS("Delete"));
            EXPECT_EQ(shown.FindWindow(DeleteNoteDlg::kQuestion)->GetLabel(),
                      wxS("Delete this sticky note?"));
            ModalAnswers::PressEscape(shown);
        });
        EXPECT_EQ(dialog.ShowModal(), DeleteNoteDlg::IDCANCEL);
        note->Destroy();
    }
}

TEST_F(NoteDialogs, TheCommentIsTheTextTypedOnOkOnly) {
    struct Case {
        const char* typed;
        int button;
        const char* comment;
    };
    // An empty comment is accepted with OK, a line break is kept, and text typed before Cancel
    // does not reach m_strComment.
    for (const Case& c : {Case{"", KvCommentStrDlg::IDOK, ""},
                          Case{"first line\nsecond", KvCommentStrDlg::IDOK, "first line\nsecond"},
                          Case{"never kept", KvCommentStrDlg::IDCANCEL, ""}}) {
        KvCommentStrDlg dialog(kCommentTemplate, frame);
        ModalAnswers::Instance().ExpectShown([&](wxDialog& shown) {
            auto* box = dynamic_cast<wxTextCtrl*>(shown.FindWindow(KvCommentStrDlg::kCommentBox));
            ASSERT_NE(box, nullptr);
            EXPECT_FALSE(shown.HasFlag(wxCAPTION)) << "the comment dialog has no caption";
            EXPECT_EQ(wxWindow::FindFocus(), box);
            // ChangeValue sends no text event, so the dialog has to take the comment from the box
            // itself when OK is pressed.
            box->ChangeValue(wxString::FromUTF8(c.typed));
            ModalAnswers::Click(shown, c.button);
        });
        EXPECT_EQ(dialog.ShowModal(), c.button);
        EXPECT_EQ(dialog.m_strComment, c.comment);
    }
}

TEST_F(NoteDialogs, TheExportChoiceOpensWithBothKindsAndKeepsWhatOkSaw) {
    struct Case {
        bool notes;
        bool highlights;
    };
    // All four combinations are tried, each on a fresh dialog, because both boxes must be found
    // ticked before they are set.
    for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        KvAnnotationExport dialog(frame);
        ModalAnswers::Instance().ExpectShown([&](wxDialog& shown) {
            auto* notes = dynamic_cast<wxCheckBox*>(shown.FindWindow(KvAnnotationExport::kStickyNotesBox));
            auto* highlights = dynamic_cast<wxCheckBox*>(shown.FindWindow(KvAnnotationExport::kHighlightsBox));
            ASSERT_TRUE(notes && highlights);
            EXPECT_TRUE(notes->GetValue());
            EXPECT_TRUE(highlights->GetValue());
            notes->SetValue(c.notes);
            highlights->SetValue(c.highlights);
            ModalAnswers::Click(shown, KvAnnotationExport::IDOK);
        });
        EXPECT_EQ(dialog.ShowModal(), KvAnnotationExport::IDOK);
        // The members are compared as 1 and 0, the values their checkboxes had when OK was
        // pressed.
        EXPECT_EQ(dialog.m_bStickyNotes, c.notes ? 1 : 0);
        EXPECT_EQ(dialog.m_bHighlights, c.highlights ? 1 : 0);
    }
    // After Cancel the return value alone is checked, not the two choices.
    KvAnnotationExport cancelled(frame);
    ModalAnswers::Instance().ExpectShown(
        [](wxDialog& shown) { ModalAnswers::Click(shown, KvAnnotationExport::IDCANCEL); });
    EXPECT_EQ(cancelled.ShowModal(), KvAnnotationExport::IDCANCEL);
}

}  // namespace
