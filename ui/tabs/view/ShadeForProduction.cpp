/*
 * Lists the not-found ad notes of a section and drives the view from the chosen one. A one-shot
 * timer fills the list page by page, sharing nextPage_ between steps. Each row keeps its note in
 * two halves: name and page in the row text, which ParseRow takes apart again, and the ordinal in
 * the row's client data. Choosing a row reads the note afresh from its page, fills the details,
 * reports the choice to production and then moves the view.
 */
#include "ui/tabs/view/ShadeForProduction.h"

#include <wx/listbox.h>

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "book/sections/Document.h"
#include "pdf/content/page/PdfNote.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfBead.h"
#include "ui/app/KvApp.h"
#include "ui/view/KvView.h"

namespace Tabs::View {

namespace {

constexpr const char* kDisplayAdTitle = "** DISPLAY AD **";
constexpr const char* kName = "** NAME **";
constexpr const char* kPhone = "** PHONE **";
constexpr const char* kHeading = "** HEADING **";
constexpr std::uint32_t kBlue = 0xFF0000;  // 0x00BBGGRR
// Milliseconds between two pages: enough for the toolkit to read input in between.
constexpr int kStepPause = 1;

// ParseRow undoes this format, so the two must change together.
std::string RowText(const std::string& name, std::int32_t page) {
    return name + " (" + std::to_string(page) + ")";
}

}  // namespace

ShadeForProduction::ShadeForProduction(KvView& view) : SkinShadePage(kTemplate), view_(view) {}

// Searching from the end lets a name hold brackets itself: "Joe (North) (12)" gives the name "Joe
// (North)" and page 12. "Joe (North)" alone gives nothing, as no digits follow the bracket.
std::optional<ShadeForProduction::Row> ShadeForProduction::ParseRow(const std::string& text) {
    const std::size_t open = text.rfind('(');
    const std::size_t cut = text.rfind(" (");
    if (open == std::string::npos || cut == std::string::npos) return std::nullopt;
    const char* digits = text.c_str() + open + 1;
    char* end = nullptr;
    const long page = std::strtol(digits, &end, 10);
    if (end == digits || *end != ')' || page < 1) return std::nullopt;
    return Row{text.substr(0, cut), static_cast<std::int32_t>(page)};
}

std::vector<std::string> ShadeForProduction::DetailLines(PdfNote& note) {
    std::vector<std::string> lines{note.GetSection(kName), note.GetSection(kHeading)};
    const std::string phone = note.GetSection(kPhone);
    if (phone.find('\n') == std::string::npos) {
        lines.push_back(phone);
        return lines;
    }
    // Each pass takes the text up to a line feed and drops a carriage return before it, so
    // "555-1\r\n555-2\n" gives "555-1" and "555-2".
    for (std::size_t start = 0, end; (end = phone.find('\n', start)) != std::string::npos;
         start = end + 1) {
        std::string line = phone.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

void ShadeForProduction::OnInitPane() {
    notes_ = dynamic_cast<wxListBox*>(FindWindow(kNotes));
    details_ = dynamic_cast<wxListBox*>(FindWindow(kDetails));
    if (!notes_ || !details_) return;
    left_ = notes_->GetPosition().x;
    // Room kept under the notes list; LayOut takes it off the new height, so the list grows and
    // shrinks with the pane.
    bottom_ = GetClientSize().GetHeight() - notes_->GetRect().GetBottom() - 1;
    // Moving the view must not take the keys away from the list the row was chosen in.
    notes_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) {
        OnItemSelected();
        CallAfter([this] { notes_->SetFocus(); });
    });
    // The details are for reading: a click there selects nothing.
    details_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { details_->SetSelection(wxNOT_FOUND); });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        LayOut(event.GetSize().GetWidth(), event.GetSize().GetHeight());
    });
}

void ShadeForProduction::OnPaneShown() {
    if (notes_) notes_->SetFocus();
}

bool ShadeForProduction::StopRequested() {
    const KvApp& app = KvApp::Get();
    return app.IsClosePending() || app.IsUpgradePending();
}

void ShadeForProduction::ListAll() {
    if (!notes_ || !view_.GetSectionDocument()) return;
    notes_->Show();
    view_.LayOutSinglePagesAnew();
    // Starting again from the first page without clearing would append the same rows a second
    // time. The first page is read at once, the others from the timer.
    nextPage_ = 0;
    ListPage();
}

void ShadeForProduction::ListPage() {
    Kv::Document* document = view_.GetSectionDocument();
    // Checked anew at each step, because the document may be gone or the program closing by the
    // time the timer fires.
    if (!notes_ || !document || StopRequested() || nextPage_ >= document->GetPageCount()) return;
    // Moved on before the read, so a page that fails is passed over and the listing still reaches
    // the end.
    const std::int32_t index = nextPage_++;
    // A page whose objects cannot be read is told by the view and left out of the list.
    std::vector<std::pair<std::string, std::int32_t>> rows;
    // The callback only collects text and ordinals; the list box is filled after the read, when no
    // note pointer is needed any more.
    view_.GetSectionReads().ReadsPageParts(index, [&rows, index](Kv::Page& page) {
        const std::int32_t count = page.CountNotes(kNotFoundTitle);
        for (std::int32_t i = 0; i < count; ++i) {
            if (PdfNote* note = page.GetNote(i, kNotFoundTitle))
                rows.emplace_back(RowText(note->GetSection(kName), index + 1), i);
        }
    });
    for (const auto& [text, ordinal] : rows) {
        const int row = notes_->Append(wxString::FromUTF8(text));
        // The ordinal itself travels in the pointer value, so there is nothing to free when the
        // list is cleared.
        notes_->SetClientData(static_cast<unsigned int>(row),
                              reinterpret_cast<void*>(static_cast<std::intptr_t>(ordinal)));
    }
    // The timer is armed again only after this page is done, so steps cannot overlap, and after
    // the last page it is left idle.
    if (nextPage_ < document->GetPageCount()) stepper_.StartOnce(kStepPause);
}

void ShadeForProduction::SelectNext() {
    if (!notes_) return;
    // With no selection GetSelection gives wxNOT_FOUND, which is -1, so the next row is 0.
    const int next = notes_->GetSelection() + 1;
    if (next >= static_cast<int>(notes_->GetCount())) return;
    notes_->SetSelection(next);
    // SetSelection sends no wxEVT_LISTBOX event, so the choice has to be carried out by hand.
    OnItemSelected();
}

void ShadeForProduction::Clear() {
    // Stopped first: a step still waiting would otherwise add rows to the emptied list.
    stepper_.Stop();
    if (notes_) notes_->Clear();
    if (details_) details_->Clear();
}

std::string ShadeForProduction::GetSelectedName() const {
    if (!notes_ || notes_->GetSelection() == wxNOT_FOUND) return {};
    const std::optional<Row> row = ParseRow(notes_->GetStringSelection().utf8_string());
    return row ? row->name : std::string();
}

// A note linked since the list was filled is retitled "** TEXT **", and the notes not found
// after it on its page move one place up: the note is looked up by its name first, its
// ordinal from the listing serving only when no note of the page carries the name.
PdfNote* ShadeForProduction::NoteOfRow(Kv::Page& page, const Row& row, std::int32_t ordinal,
                                       std::int32_t& found) {
    const std::int32_t missing = page.CountNotes(kNotFoundTitle);
    // Once the page has no not-found note left, the row's note can only be sought among the text
    // notes, which is where linking puts it.
    const char* title = missing > 0 ? kNotFoundTitle : kTextTitle;
    for (std::int32_t i = 0; i < page.CountNotes(title); ++i) {
        PdfNote* note = page.GetNote(i, title);
        if (note && note->GetSection(kName) == row.name) {
            found = i;
            return note;
        }
    }
    if (missing == 0) return nullptr;
    found = ordinal;
    return page.GetNote(ordinal, kNotFoundTitle);
}

void ShadeForProduction::OnItemSelected() {
    if (!notes_ || !details_) return;
    details_->Clear();
    // The details are emptied before this check, so losing the selection also clears what was
    // shown for the old row.
    const int selected = notes_->GetSelection();
    if (selected == wxNOT_FOUND) return;
    const std::optional<Row> row =
        ParseRow(notes_->GetString(static_cast<unsigned int>(selected)).utf8_string());
    if (!row) return;
    const auto ordinal = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(
        notes_->GetClientData(static_cast<unsigned int>(selected))));
    // NoteOfRow overwrites this when the note now stands at another ordinal; SetChoice must get
    // the present one, not the one from the listing.
    std::int32_t found = ordinal;
    // A note that cannot be read is told by the view; production then works on no note.
    std::vector<std::string> lines;
    // Row pages count from 1, the view's page indexes from 0. The lines are copied out inside the
    // callback, as the note belongs to the page being read.
    if (!view_.GetSectionReads().ReadsPageParts(row->page - 1, [&](Kv::Page& page) {
            if (PdfNote* note = NoteOfRow(page, *row, ordinal, found)) lines = DetailLines(*note);
        })) {
        return;
    }
    for (const std::string& line : lines) details_->Append(wxString::FromUTF8(line));
    if (!lines.empty()) details_->Update();
    view_.GetProduction().GetHost().SetChoice(row->page, found);
    // Another row of the page already shown changes only the details and the choice; history, zoom
    // and outlines stay as they are.
    if (view_.GetPageIndex() == row->page - 1) return;
    // The page move and the zoom change sit in one BeginChange and EndChange pair, which must stay
    // matched on every path.
    view_.GetHistory().BeginChange();
    // A page the view cannot show is told there, once.
    const bool shown = view_.SetPage(row->page - 1);
    if (view_.GetHistory().Live().zoom != KvView::kFitPageZoom) view_.OnFitPage();
    view_.GetHistory().EndChange();
    if (shown) OutlineLinkedAds(row->page - 1);
}

void ShadeForProduction::OutlineLinkedAds(std::int32_t pageIndex) {
    std::vector<v5r::Rect> linked;
    view_.GetSectionReads().ReadsPageParts(pageIndex, [&linked](Kv::Page& held) {
        // Beads exist only on PDF pages; for another kind of page nothing is outlined.
        auto* page = dynamic_cast<PdfPage*>(&held);
        if (!page) return;
        for (std::int32_t i = 0; i < page->GetBeadCount(); ++i) {
            PdfBead* bead = page->GetBead(i);
            if (!bead) continue;
            std::string title;
            bead->GetArticleTitle(title, false);
            // Both conditions are needed: the bead's article must be a display ad, and a text note
            // must lie in its rectangle.
            if (title == kDisplayAdTitle && page->HasNoteInRect(bead->GetRect(), kTextTitle))
                linked.push_back(bead->GetRect());
        }
    });
    // Drawn after the page read has ended, from copied rectangles.
    for (const v5r::Rect& ad : linked) view_.GetProduction().OutlinePageRectangle(ad, kBlue);
}

void ShadeForProduction::LayOut(int cx, int cy) {
    if (!notes_ || !details_) return;
    details_->SetSize(left_, details_->GetPosition().y, cx - 2 * left_,
                      details_->GetSize().GetHeight());
    // The details keep their height and the notes take what is left: height 500, bottom_ 10 and
    // top 150 give 340.
    const int top = notes_->GetPosition().y;
    notes_->SetSize(left_, top, cx - 2 * left_, cy - bottom_ - top);
}

}  // namespace Tabs::View
