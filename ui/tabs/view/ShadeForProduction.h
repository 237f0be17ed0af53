#pragma once
// The production pane of the View tab: the display ads of the current section that the
// publishing process left unplaced, one row per "** DISPLAY AD NOT FOUND **" note ("name
// (page)"), listed page by page from the event loop. Choosing a row shows the note's name,
// heading and phone lines, tells the view which note production works on, moves the view to
// its page and outlines there every display ad that already holds a "** TEXT **" note.

#include <wx/timer.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/controls/skin/SkinShadePage.h"

class wxListBox;
class PdfNote;
class KvView;

namespace Kv {
class Page;
}

namespace Tabs::View {

class ShadeForProduction : public MFC_Controls::SkinShadePage {
public:
    static constexpr int kTemplate = 524;
    static constexpr int kDetails = 1185;
    static constexpr int kNotes = 1109;
    static constexpr const char* kNotFoundTitle = "** DISPLAY AD NOT FOUND **";
    static constexpr const char* kTextTitle = "** TEXT **";

    // A row's name and page number (from 1): the name is the text before the last " (", the
    // page the number after the last '('; nothing when the row has no such number.
    struct Row {
        std::string name;
        std::int32_t page = 0;
    };
    static std::optional<Row> ParseRow(const std::string& text);
    // The lines the details list shows for a note: name, heading, then each phone line that a
    // line feed ends (the whole phone section when it has no line feed).
    static std::vector<std::string> DetailLines(PdfNote& note);

    // The view outlives the pane (its tab page holds the pane).
    explicit ShadeForProduction(KvView& view);

    // Appends a row for every note of the section, one page a step; the steps stop when the
    // program is closing or an upgrade is pending. Callers clear first.
    void ListAll();
    bool IsListing() const { return stepper_.IsRunning(); }
    // Selects the row after the selected one (the first with none) and chooses it; nothing on
    // the last row.
    void SelectNext();
    void Clear();
    // The selected row's name; empty without a selection.
    std::string GetSelectedName() const;
    // What choosing the selected row does.
    void OnItemSelected();

    wxListBox* GetNotesList() const { return notes_; }
    wxListBox* GetDetailsList() const { return details_; }

protected:
    void OnInitPane() override;
    void OnPaneShown() override;

private:
    class StepTimer : public wxTimer {
    public:
        explicit StepTimer(ShadeForProduction& pane) : pane_(pane) {}
        void Notify() override { pane_.ListPage(); }

    private:
        ShadeForProduction& pane_;
    };

    void ListPage();
    static bool StopRequested();
    // The note a row stands for on its page, and its ordinal among the page's notes of its
    // title; null when the page holds none.
    PdfNote* NoteOfRow(Kv::Page& page, const Row& row, std::int32_t ordinal, std::int32_t& found);
    void OutlineLinkedAds(std::int32_t pageIndex);
    void LayOut(int cx, int cy);

    KvView& view_;
    wxListBox* notes_ = nullptr;
    wxListBox* details_ = nullptr;
    int left_ = 0;
    int bottom_ = 0;
    std::int32_t nextPage_ = 0;
    StepTimer stepper_{*this};
};

}  // namespace Tabs::View
