// PageCtrl: the sticky-note windows of the shown page.
#include "book/StickyNote.h"
#include "book/StickyNoteList.h"
#include "pdf/content/page/Page.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/page/PageCtrl.h"
#include "ui/controls/page/StickyNoteCtrl.h"

namespace MFC_Controls {

namespace {

// Ids of text resources: the two switches are read through SwitchOn, kNoNotesHere is a message for
// the user.
constexpr int kNotesSwitch = 303;
constexpr int kHighlightsSwitch = 351;
constexpr int kNoNotesHere = 281;
// Serves both as the window size in pixels and as the size stored in the note's rectangle, with no
// scaling between them.
constexpr int kNewNoteSize = 150;
// The view's page index of a cover picture.
constexpr std::int32_t kCoverPictures = -1;
// SaveNotes puts the file name between this text and kNotSavedEnd.
constexpr const char* kNotSaved =
    "The notes could not be written to their file: ";
constexpr const char* kNotSavedEnd =
    ". They are kept, and saved again with the next change.";

// Only the exact text "YES" turns a switch on; anything else, an empty text included, leaves it
// off.
bool SwitchOn(int id) { return UiResources::LoadString(id) == "YES"; }

}  // namespace

// The note is handed over before the window is created. Ids count up from kFirstNoteId and are not
// reused when windows go.
StickyNoteCtrl* PageCtrl::MakeNoteWindow(const std::shared_ptr<Kv::StickyNote>& note,
                                         const wxRect& rect) {
    auto* window = new StickyNoteCtrl(*this);
    window->SetNote(note);
    window->Create(nextNoteId_++, rect);
    noteWindows_.push_back(window);
    return window;
}

// Adds windows without removing those already there, so ClearStickyNotes has to run before a
// second load or the notes get a second window each.
void PageCtrl::LoadStickyNotes() {
    Kv::Page* page = GetPage();
    if (!page || !noteTarget_.notes || !SwitchOn(kNotesSwitch)) return;
    const std::int32_t index = page->GetPageIndex();
    std::vector<std::shared_ptr<Kv::StickyNote>> notes =
        noteTarget_.notes->GetNotesAt(noteTarget_.sectionIndex, index);
    // A double truck shows two pages at once, so the notes of the following index belong to it
    // too.
    if (page->IsDoubleTruck()) {
        for (const auto& note : noteTarget_.notes->GetNotesAt(noteTarget_.sectionIndex, index + 1))
            notes.push_back(note);
    }
    if (noteTarget_.pageIndex < kCoverPictures) return;
    for (const auto& note : notes) {
        const std::vector<v5r::Rect>& rects = note->GetLocation().GetRectangles();
        // The rectangle test also guards front() below, which needs at least one element.
        if (note->GetKind() != Kv::StickyNote::kNote || rects.empty()) continue;
        const v5r::Rect& r = rects.front();
        const v5r::Point corner = PageToWindow({r.x, r.y});
        MakeNoteWindow(note, wxRect(static_cast<int>(corner.x), static_cast<int>(corner.y),
                                    static_cast<int>(r.width), static_cast<int>(r.height)));
    }
    // The corners used above leave out the view area's edge and the scroll position; this call
    // moves the windows to their final places.
    RepositionStickyNotes();
}

void PageCtrl::PlaceNoteWindows() {
    Kv::Page* page = GetPage();
    if (!page) return;
    const std::int32_t index = page->GetPageIndex();
    for (StickyNoteCtrl* window : noteWindows_) {
        const Kv::PageLocation& location = window->GetNote()->GetLocation();
        if (location.GetRectangles().empty()) continue;
        v5r::Point corner{location.GetRectangles().front().x, location.GetRectangles().front().y};
        // A note on the right half of a double truck keeps coordinates of its own page, so they
        // are turned into spread coordinates first.
        if (location.GetPageIndex() == index + 1) corner = RightPageToSpreadPoint(corner.x, corner.y);
        const v5r::Point image = PageToWindow(corner);
        const PageBox& view = layout_.viewArea;
        // View left 1, image x 250 and position 100 give client x 151. Only the place changes; a
        // note window keeps its size at any zoom.
        window->Move(view.left + static_cast<int>(image.x) - HorizontalPosition(),
                     view.top + static_cast<int>(image.y) - VerticalPosition());
        window->Refresh();
    }
}

void PageCtrl::RepositionStickyNotes() {
    PlaceNoteWindows();
    if (noteTarget_.notes && SwitchOn(kHighlightsSwitch)) ShowNoteHighlights();
}

void PageCtrl::AddStickyNote() {
    if (!noteTarget_.notes) return;
    auto note = std::make_shared<Kv::StickyNote>();
    if (noteTarget_.pageIndex < 0 || !GetPage()) {
        if (noteTarget_.tell) noteTarget_.tell(UiResources::LoadString(kNoNotesHere));
        return;
    }
    const wxSize client = GetClientSize();
    const int left = client.GetWidth() / 2 - kNewNoteSize / 2;
    const int top = client.GetHeight() / 2 - kNewNoteSize / 2;
    const PageBox& view = layout_.viewArea;
    // Turns the client corner into a page-image point, the reverse of PlaceNoteWindows, with a
    // view edge of 1 or less counted as 0. In a client 800 wide, left is 325; with position 100
    // and view left 40 the x is 385.
    const v5r::Point corner = WindowToPage(
        {static_cast<double>(HorizontalPosition() + left - (view.left > 1 ? view.left : 0)),
         static_cast<double>(VerticalPosition() + top - (view.top > 1 ? view.top : 0))});
    Kv::PageLocation location(noteTarget_.pageIndex, corner.x, corner.y);
    location.SetRectangles({v5r::Rect(corner.x, corner.y, kNewNoteSize, kNewNoteSize)});
    location.SetSectionIndex(noteTarget_.sectionIndex);
    location.SetBookCode(noteTarget_.bookCode);
    location.SetBookYear(noteTarget_.bookYear);
    location.SetCataloguePath(noteTarget_.cataloguePath);
    // Comes before the window and the list entry, so a refusal leaves neither behind.
    if (!PlaceNewNote(*note, location)) return;
    MakeNoteWindow(note, wxRect(left, top, kNewNoteSize, kNewNoteSize));
    noteTarget_.notes->Add(note);
    // The result is not needed: after a failed save the note stays in the list, and the view is
    // told of it all the same.
    SaveNotes();
    NotesChanged();
}

// On false the note already carries the location and section, so the caller has to drop it.
// Without an articleTitleAt function the note is accepted with its title untouched.
bool PageCtrl::PlaceNewNote(Kv::StickyNote& note, const Kv::PageLocation& location) const {
    note.SetLocation(location);
    note.SetSectionName(noteTarget_.sectionName);
    note.SetSectionType(noteTarget_.sectionType);
    if (!noteTarget_.articleTitleAt) return true;
    const std::optional<std::string> title = noteTarget_.articleTitleAt(location);
    if (!title) return false;
    note.SetArticleTitle(*title);
    return true;
}

void PageCtrl::ClearStickyNotes() {
    std::vector<StickyNoteCtrl*> windows;
    // The list is emptied first, so a RemoveNoteWindow call during the loop would change the
    // member and not the list being walked.
    windows.swap(noteWindows_);
    for (StickyNoteCtrl* window : windows) {
        window->FinishEditing();
        window->Destroy();
    }
}

void PageCtrl::MoveNoteWindows(int dx, int dy) {
    for (StickyNoteCtrl* window : noteWindows_) {
        // Marks the old place for repainting before the window leaves it, so the page underneath
        // is drawn again.
        RefreshRect(window->GetRect(), false);
        window->Move(window->GetPosition() + wxPoint(dx, dy));
        window->Refresh();
    }
}

void PageCtrl::InvalidateNoteWindows() {
    for (StickyNoteCtrl* window : noteWindows_) window->Refresh();
}

void PageCtrl::RemoveNoteWindow(StickyNoteCtrl* window) { std::erase(noteWindows_, window); }

// Without a notes list there is nothing to write, which counts as success. Three failures in a row
// give one message; a successful save clears the flag, so a later failure is told again.
bool PageCtrl::SaveNotes() {
    if (!noteTarget_.notes) return true;
    if (noteTarget_.notes->Save()) {
        notesUnsaved_ = false;
        return true;
    }
    if (!notesUnsaved_ && noteTarget_.tell)
        noteTarget_.tell(kNotSaved + noteTarget_.notes->GetFileName() + kNotSavedEnd);
    notesUnsaved_ = true;
    return false;
}

void PageCtrl::NotesChanged() {
    if (noteTarget_.notesChanged) noteTarget_.notesChanged();
}

}  // namespace MFC_Controls
