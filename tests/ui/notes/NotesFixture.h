/*
 * Gives each notes test a live program window and the means to act on it and check the result. A
 * test starts with the notes folder removed and the frame opened, drives the window with simulated
 * mouse input, then compares the notes the view holds in memory with a second list loaded from the
 * same folder. The frame pointer is the shared state: the accessors go through it, so they may be
 * used only between opening and closing.
 */
#pragma once
// The program's frame on the sample's yellow pages with the notes switched on, a clean notes
// folder, mouse and key helpers, and the notes file as it reads back from the disk.

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "book/Book.h"
#include "book/StickyNote.h"
#include "book/StickyNoteList.h"
#include "platform/shell/UserFolders.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/page/PageFixture.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/controls/page/StickyNoteCtrl.h"
#include "ui/view/KvView.h"

namespace notes_testing {

using MFC_Controls::StickyNoteCtrl;
using page_testing::PageFrame;

class NotesFrame : public ::testing::Test {
protected:
    // The folder goes before the frame opens, so notes saved by an earlier test cannot reach this
    // one. A missing folder is no error for remove_all.
    void SetUp() override {
        std::filesystem::remove_all(NotesFolder());
        Open();
    }
    void TearDown() override { Close(); }

    static std::filesystem::path NotesFolder() {
        return platform::shell::DocumentsFolder() / "KvStickyNotes";
    }
    // A failed ASSERT returns from this helper only, so a test that calls it directly runs on. It
    // overwrites the frame pointer, so close the current frame before opening another book.
    void Open(const std::string& book = "yel", const std::string& section = "Yellow Pages") {
        frame = varolis::testing::ShowSampleFrame(document, book, section, wxSize(1200, 900));
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(view().GetNotes(), nullptr);
    }
    // A second call does nothing, so a test may close the frame itself before TearDown. wxWidgets
    // defers the deletion of a top-level window, hence the settling after Destroy.
    void Close() {
        if (!frame) return;
        frame->Destroy();
        frame = nullptr;
        PageFrame::Settle();
    }

    KvView& view() { return *frame->GetView(); }
    MFC_Controls::PdfCtrl& page() { return *view().GetPageControl(); }
    const std::vector<StickyNoteCtrl*>& windows() { return page().GetNoteWindows(); }

    // The notes file read by a list of its own; fails the test when it does not read whole.
    std::vector<std::shared_ptr<Kv::StickyNote>> ReadFile() {
        Kv::Book& book = *view().GetCurrentBook();
        Kv::StickyNoteList list(NotesFolder().string(), book.GetCode(), book.GetYear());
        list.Load();
        EXPECT_EQ(list.GetLoadReport(), "");
        return list.GetNotes();
    }
    // The file holds every note the view holds, as it holds it.
    void ExpectFileHoldsEveryNote(const std::string& step) {
        // Notes are paired by position, so the file must also keep their order. The size check is
        // fatal because the loop indexes both lists.
        const auto held = view().GetNotes()->GetNotes();
        const auto read = ReadFile();
        ASSERT_EQ(read.size(), held.size()) << step;
        for (std::size_t i = 0; i < held.size(); ++i) {
            EXPECT_EQ(read[i]->GetId(), held[i]->GetId()) << step;
            EXPECT_EQ(read[i]->GetText(), held[i]->GetText()) << step;
            EXPECT_EQ(read[i]->GetTitle(), held[i]->GetTitle()) << step;
            EXPECT_EQ(read[i]->IsCollapsed(), held[i]->IsCollapsed()) << step;
            EXPECT_EQ(read[i]->GetArticleTitle(), held[i]->GetArticleTitle()) << step;
            EXPECT_EQ(read[i]->GetSectionName(), held[i]->GetSectionName()) << step;
            EXPECT_EQ(read[i]->GetSectionType(), held[i]->GetSectionType()) << step;
            EXPECT_EQ(read[i]->GetLocation().GetPageIndex(), held[i]->GetLocation().GetPageIndex())
                << step;
            ASSERT_EQ(read[i]->GetLocation().GetRectangles().size(), 1u) << step;
            const v5r::Rect a = read[i]->GetLocation().GetRectangles().front();
            const v5r::Rect b = held[i]->GetLocation().GetRectangles().front();
            EXPECT_NEAR(a.x, b.x, 1e-3) << step;
            EXPECT_NEAR(a.y, b.y, 1e-3) << step;
            EXPECT_NEAR(a.width, b.width, 1e-3) << step;
            EXPECT_NEAR(a.height, b.height, 1e-3) << step;
        }
    }

    wxPoint Centre(wxWindow& window) {
        const wxRect rect = window.GetScreenRect();
        return {rect.x + rect.width / 2, rect.y + rect.height / 2};
    }
    void MoveTo(const wxPoint& screen) {
        mouse.MouseMove(screen);
        PageFrame::Settle();
    }
    void ClickAt(const wxPoint& screen) {
        MoveTo(screen);
        mouse.MouseClick();
        PageFrame::Settle();
    }
    // Multiplying before dividing makes the last step land exactly on the target: a distance of 10
    // gives offsets 2, 5, 7 and 10.
    void Drag(const wxPoint& from, const wxPoint& to) {
        MoveTo(from);
        mouse.MouseDown();
        PageFrame::Settle();
        for (int step = 1; step <= 4; ++step) {
            MoveTo(from + wxPoint((to.x - from.x) * step / 4, (to.y - from.y) * step / 4));
        }
        mouse.MouseUp();
        PageFrame::Settle();
    }
    // Waits until the condition holds or the window tests' deadline passed.
    template <typename Condition>
    bool WaitFor(Condition condition) {
        return varolis::testing::PumpUntil(condition);
    }

    std::unique_ptr<KvDoc> document;
    // Not owned here: it ends through Destroy, never delete.
    KvFrame* frame = nullptr;
    wxUIActionSimulator mouse;
};

}  // namespace notes_testing
