/*
 * Looks a typed name up in the section's names index, then either moves the view straight to the
 * first hit or fills a list of areas to choose from. InitPane settles which of the two applies by
 * asking the section whether it is an aggregate, and the search and the layout follow that flag.
 * The list is filled from the stored hits in order, so row n stands for hit n and choosing a row
 * reads the hit back by that position.
 */
#include "ui/tabs/search/ShadeForNameSearch.h"

#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cctype>

#include "book/sections/Index.h"
#include "book/sections/Section.h"
#include "ui/controls/UiResources.h"
#include "ui/tabs/search/HitFields.h"
#include "ui/tabs/search/HitNavigation.h"
#include "ui/tabs/search/SearchGuard.h"

namespace Tabs::View {

namespace {

constexpr int kNamesRole = 1;
constexpr int kExactAreas = 290;
constexpr int kClosestAreas = 291;
constexpr int kButtonGap = 10;
constexpr int kColumnInset = 5;

// The example of what to type, by section type.
int ExampleString(std::int32_t type) {
    switch (type) {
        case 5:
            return 106;
        case 6:
            return 107;
        case 7:
            return 108;
        // Zero means no example; InitPane then blanks the label instead of loading a string.
        default:
            return 0;
    }
}

}  // namespace

ShadeForNameSearch::ShadeForNameSearch(KvView& view) : SearchPane(view, kTemplate, 0) {}

void ShadeForNameSearch::InitPane() {
    areas_ = dynamic_cast<wxListCtrl*>(Control(kAreaList));
    wxWindow* box = Control(kQueryBox);
    margin_ = LeftMarginOf(box);
    if (auto* text = dynamic_cast<wxTextCtrl*>(box)) SearchPane::UpperCaseAsTyped(*text);
    section_ = CurrentSection();
    listsAreas_ = section_ && section_->IsAggregate();
    wxWindow* caption = Control(kAreasCaption);
    if (listsAreas_ && areas_) {
        areas_->InsertColumn(0, wxS("result"), wxLIST_FORMAT_LEFT);
        BindListActivation(*areas_, [this](long row) { ActivateArea(row); });
    } else {
        if (caption) caption->Hide();
        if (areas_) areas_->Hide();
        if (wxWindow* button = Control(kSearchButton)) {
            // GetBottom is the last pixel row inside the button, hence the + 1: a button at y 100
            // and 24 high ends at 123, which gives a height of 134 with the gap.
            maximumHeight = button->GetRect().GetBottom() + 1 + kButtonGap;
        }
    }
    const int example = ExampleString(section_ ? section_->GetSectionType() : 0);
    if (auto* label = dynamic_cast<wxStaticText*>(Control(kExample))) {
        label->SetLabel(example ? UiResources::LoadText(example) : wxString());
    }
}

// Null when there is no section or no index of that role. NextIndex takes no argument, so the
// section keeps the place of the walk; another walk must not start inside this loop.
Kv::Index* ShadeForNameSearch::NamesIndex() {
    if (!section_) return nullptr;
    for (Kv::Index* index = section_->FirstIndex(); index; index = section_->NextIndex()) {
        if (index->GetRoleId() == kNamesRole) return index;
    }
    return nullptr;
}

void ShadeForNameSearch::OnSearch() {
    SearchGuard::Run(Results(), [this] {
        index_ = NamesIndex();
        const std::string query = ControlText(kQueryBox);
        // Returning here leaves the rows and hits of the previous search in place.
        if (query.empty() || !index_) return;
        if (listsAreas_ && areas_) {
            // The row callback of a running fill reads hits_, so the fill stops before the rows
            // are cleared and the hits replaced.
            Fill().Stop();
            areas_->DeleteAllItems();
            bool exact = false;
            bool truncated = false;
            hits_ = index_->Search(query, &exact, &truncated);
            FillAreas(query, exact);
            return;
        }
        bool exact = false;
        bool truncated = false;
        hits_ = index_->Search(query, &exact, &truncated);
        if (hits_.empty()) return;
        // The first hit is taken whether or not the match was exact.
        HitNavigation::GoToGroup(MainView(), {index_->GetHitTarget(hits_.front())});
    });
}

void ShadeForNameSearch::FillAreas(const std::string& query, bool exact) {
    SteppedFill::Job job;
    job.count = hits_.size();
    // An area SALEM with trailing number 12 shows as "SALEM (12)", but as plain "SALEM" after a
    // one-letter query. The flag is captured by value, so the job does not depend on the caller's
    // query string.
    job.row = [this, counted = query.size() > 1](std::size_t i) {
        const HitFields fields(*index_, hits_[i]);
        std::string text = fields[1];
        if (counted) text += " (" + std::to_string(hits_[i].GetTrailingNumber()) + ")";
        areas_->InsertItem(static_cast<long>(i), wxString::FromUTF8(text));
    };
    job.done = [this, exact](std::size_t, SteppedFill::Outcome) {
        if (wxWindow* caption = Control(kAreasCaption)) {
            caption->SetLabel(UiResources::LoadText(exact ? kExactAreas : kClosestAreas));
            // A label takes its new text's size: the caption goes back across the pane.
            const wxSize size = GetClientSize();
            LayOut(size.GetWidth(), size.GetHeight());
        }
    };
    job.disable = {Control(kSearchButton)};
    job.focus = areas_;
    Fill().Start(std::move(job));
}

void ShadeForNameSearch::ActivateArea(long row) {
    if (!index_ || row < 0 || static_cast<std::size_t>(row) >= hits_.size()) return;
    SearchGuard::Run(Results(), [this, row] {
        const Kv::IndexHit& hit = hits_[static_cast<std::size_t>(row)];
        HitNavigation::GoToGroup(MainView(), {index_->GetHitTarget(hit)});
    });
}

void ShadeForNameSearch::LayOut(int cx, int cy) {
    wxWindow* box = Control(kQueryBox);
    if (!box) return;
    for (int id : {1056, kQueryBox, kExample}) PlaceAcross(Control(id), margin_, cx - 2 * margin_);
    Centre(Control(kSearchButton), cx);
    if (!listsAreas_ || !areas_) return;
    PlaceAcross(Control(kAreasCaption), margin_, cx - 2 * margin_);
    FitLine(Control(kAreasCaption));
    const int top = areas_->GetPosition().y;
    // The list keeps its top and takes the rest of the pane: with cx 200 and a margin of 10 it is
    // 180 wide and its column 175. The clamps stop a very small pane from giving negative sizes.
    areas_->SetSize(margin_, top, std::max(cx - 2 * margin_, 0), std::max(cy - margin_ - top, 0));
    areas_->SetColumnWidth(0, std::max(areas_->GetSize().GetWidth() - kColumnInset, 0));
}

}  // namespace Tabs::View
