#pragma once
// A sticky note on the page: a small window of the page control with a title bar (minimise
// and delete buttons, and the text while collapsed) over a body that shows the note's text.
// The user moves it by its title bar, resizes it by the grip in its bottom-right corner,
// collapses it to its title bar, edits its text in place and deletes it after confirming.
// Every change goes to the book's notes file at once through the page control.

#include <wx/window.h>

#include <memory>
#include <string>

namespace Kv {
class StickyNote;
}

namespace MFC_Controls {

class KvLabel;
class PageCtrl;
class SkinButtonCtrl;
class StickyEditCtrl;

class StickyNoteCtrl : public wxWindow {
public:
    static constexpr int kDeleteButton = 1000;
    static constexpr int kMinimiseButton = 1001;
    static constexpr int kTitleLabel = 1002;
    static constexpr int kTextLabel = 1003;
    static constexpr int kEditor = 1004;
    static constexpr int kTitleHeight = 20;
    static constexpr int kGrip = 7;
    static constexpr int kMinWidth = 90;
    static constexpr int kMaxWidth = 500;
    static constexpr int kMinHeight = 80;
    static constexpr std::size_t kTitleLength = 75;

    explicit StickyNoteCtrl(PageCtrl& page);

    // The note shown; set before Create.
    void SetNote(std::shared_ptr<Kv::StickyNote> note) { note_ = std::move(note); }
    const std::shared_ptr<Kv::StickyNote>& GetNote() const { return note_; }
    // Makes the window on the page control with its children, collapsed when the note is.
    bool Create(wxWindowID id, const wxRect& rect);

    // Ends an edit in progress, storing the text.
    void FinishEditing();
    bool IsEditing() const;
    bool IsCollapsed() const { return collapsed_; }
    // The text as the user edited it (lines separated by line feeds).
    const std::string& GetEditedText() const { return editedText_; }
    KvLabel* GetTextLabel() const { return textLabel_; }
    SkinButtonCtrl* GetDeleteButton() const { return delete_; }
    SkinButtonCtrl* GetMinimiseButton() const { return minimise_; }
    KvLabel* GetTitleLabel() const { return titleLabel_; }
    StickyEditCtrl* GetEditor() const { return editor_; }
    // The grip's rectangle in client pixels.
    wxRect GetGripRect() const { return grip_; }

    // The title a text gets: its first 75 characters and "..." when it is longer.
    static std::string TitleOf(const std::string& text);

private:
    enum class Drag { kNone, kMove, kResize };

    void CreateChildren();
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnButton(wxCommandEvent& event);
    void ComeToTop();
    void MoveBy(const wxPoint& step);
    void ResizeBy(const wxPoint& step);
    // Stores the window's place and size as the note's location.
    void StoreLocation();
    void StartEditing();
    void EndEditing();
    void GrowForText();
    // The window's look only; SetCollapsed also stores the state.
    void ApplyCollapsed(bool collapsed);
    void SetCollapsed(bool collapsed);
    void AskToDelete();
    void Delete();
    void ShowText();

    PageCtrl& page_;
    std::shared_ptr<Kv::StickyNote> note_;
    wxRect titleBar_;
    wxRect body_;
    wxRect grip_;
    wxRect dragRect_;
    wxSize expandedSize_;
    SkinButtonCtrl* minimise_ = nullptr;
    SkinButtonCtrl* delete_ = nullptr;
    KvLabel* textLabel_ = nullptr;
    KvLabel* titleLabel_ = nullptr;
    StickyEditCtrl* editor_ = nullptr;
    std::string editedText_;
    Drag drag_ = Drag::kNone;
    wxPoint lastCursor_;
    bool collapsed_ = false;
    wxColour titleColour_;
    wxColour bodyColour_;
};

}  // namespace MFC_Controls
