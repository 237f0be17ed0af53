/*
 * Finds typed text in one of a section's role-2 indexes and lists the hits as rows of a one-column
 * list. InitPane keeps the section, the controls and the template's measurements; OnSearch picks
 * an index and stores it with its hits, and FillResultList turns those hits into rows step by
 * step. Row i of the list stands for hits_[i] of index_, which is how an activated row leads
 * GoToHit to its target. LayOut stacks the controls from the top down and gives the list the
 * height that is left.
 */
#include "ui/tabs/search/ShadeForHeadingSearch.h"

#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

#include <algorithm>

#include "book/sections/Index.h"
#include "book/sections/Section.h"
#include "ui/controls/UiResources.h"
#include "ui/tabs/search/HitNavigation.h"
#include "ui/tabs/search/SearchGuard.h"

namespace Tabs::View {

namespace {

constexpr int kHeadingsRole = 2;
constexpr int kYellowPages = 4;
constexpr int kGap = 3;
constexpr int kColumnInset = 24;
constexpr int kBilingualHint = 288;
constexpr int kEnglishHint = 289;
constexpr int kBilingualPrompt = 259;
constexpr int kEnglishLabel = 262;
constexpr int kSpanishLabel = 263;
constexpr int kHintShrink = 4;

}  // namespace

ShadeForHeadingSearch::ShadeForHeadingSearch(KvView& view)
    : SearchPane(view, kTemplate, kResultsLine), online_(view) {}

wxRadioButton* ShadeForHeadingSearch::Radio(int id) const {
    return dynamic_cast<wxRadioButton*>(Control(id));
}

void ShadeForHeadingSearch::InitPane() {
    list_ = dynamic_cast<wxListCtrl*>(Control(kResultList));
    link_ = MakeResultTree(kLinkTree);
    wxWindow* hint = Control("hint");
    if (!list_ || !link_ || !hint) return;
    leftMargin_ = LeftMarginOf(list_);
    bottomMargin_ = BottomMarginOf(list_);
    // The hint's top and height are taken from the template here because LayOut resizes the hint;
    // each layout starts from these values and not from the result of the last one.
    hintTop_ = hint->GetPosition().y;
    hintHeight_ = hint->GetSize().GetHeight();
    section_ = CurrentSection();
    if (section_) languages_ = HeadingLanguages::Of(*section_, true);
    hint->Hide();
    const std::string language = PreferredLanguage();
    wxRadioButton* english = Radio(kEnglish);
    wxRadioButton* spanish = Radio(kSpanish);
    if (english && spanish) {
        // The group's third, hidden button stands checked while neither language is.
        auto* neither = dynamic_cast<wxRadioButton*>(Control("neither"));
        if (neither) neither->SetValue(true);
        // With a preferred language other than these two, neither button is set, and ChosenIndex
        // finds no index until the user picks one.
        if (IsBilingual() && language == "ENU") english->SetValue(true);
        if (IsBilingual() && language == "ESN") spanish->SetValue(true);
        english->Show(IsBilingual());
        spanish->Show(IsBilingual());
    }
    if (IsBilingual()) hint->Show();
    englishHint_ = languages_.EnglishHint(language, CurrentBook());
    if (englishHint_) hint->Show();
    link_->Hide();
    online_.Fill(*link_);
    Bind(
        MFC_Controls::NM_CLICK,
        [this](MFC_Controls::TreeNotifyEvent&) {
            online_.Open(ControlText(kQueryBox), kTypeString);
        },
        kLinkTree);
    // The column stays kColumnInset narrower than the list, so a list 200 wide gets a column of
    // 176; a very narrow list gives 0, not a negative width.
    list_->InsertColumn(0, wxS("Categories"), wxLIST_FORMAT_LEFT,
                        std::max(list_->GetSize().GetWidth() - kColumnInset, 0));
    BindListActivation(*list_, [this](long row) { GoToHit(row); });
    Results().Idle();
}

// Takes the first role-2 index that fits. If the section is not bilingual, that is the first one
// with the role, whatever the buttons say; otherwise it must match the checked button. Null means
// that no button is checked or no index matches. section_ is used unchecked, so the caller has to
// test it first, as OnSearch does.
Kv::Index* ShadeForHeadingSearch::ChosenIndex() {
    const wxRadioButton* english = Radio(kEnglish);
    const wxRadioButton* spanish = Radio(kSpanish);
    const bool wantEnglish = english && english->GetValue();
    const bool wantSpanish = !wantEnglish && spanish && spanish->GetValue();
    for (Kv::Index* index = section_->FirstIndex(); index; index = section_->NextIndex()) {
        if (index->GetRoleId() != kHeadingsRole) continue;
        if (!IsBilingual()) return index;
        if (wantEnglish && HeadingLanguages::IsEnglish(*index)) return index;
        if (wantSpanish && HeadingLanguages::IsSpanish(*index)) return index;
    }
    return nullptr;
}

void ShadeForHeadingSearch::OnSearch() {
    if (!list_) return;
    Results().Idle();
    SearchGuard::Run(Results(), [this] {
        // A fill left over from the previous search has to stop first: its row callback reads
        // hits_ and inserts into list_, and both are about to change.
        Fill().Stop();
        list_->DeleteAllItems();
        const std::string query = ControlText(kQueryBox);
        if (!section_ || section_->GetSectionType() != kYellowPages) return;
        Kv::Index* chosen = ChosenIndex();
        if (!chosen) return;
        index_ = chosen;
        if (query.empty()) return;
        bool exact = false;
        bool tooMany = false;
        hits_ = index_->Search(query, &exact, &tooMany);
        if (hits_.empty()) return Results().Count(0);
        FillResultList(exact, tooMany);
    });
}

// Hands the rows to a stepped job, so the outcome is told from the done callback. The two flags
// are captured by value because they are locals of the search that started the job; hits_ is read
// through this and must stay unchanged while the job runs.
void ShadeForHeadingSearch::FillResultList(bool exact, bool tooMany) {
    Kv::Index* index = index_;
    SteppedFill::Job job;
    job.count = hits_.size();
    job.row = [this, index](std::size_t i) {
        list_->InsertItem(static_cast<long>(i), wxString::FromUTF8(index->GetHitText(hits_[i])));
    };
    job.progress = [this](std::size_t done) {
        Results().Filling(static_cast<long>(done), static_cast<long>(hits_.size()));
    };
    // A fill that did not complete reports nothing. Otherwise the order of the tests decides: a
    // single exact hit shows the single-match text even if tooMany is set, and the alternate text
    // appears only when tooMany is not.
    job.done = [this, exact, tooMany](std::size_t, SteppedFill::Outcome outcome) {
        if (outcome != SteppedFill::Outcome::kComplete) return;
        Results().Count(static_cast<long>(hits_.size()));
        if (exact && hits_.size() == 1) return Results().SingleMatch();
        if (tooMany) {
            Results().Idle();
            ResultsLine::TellTooMany();
        } else if (!exact) {
            Results().Alternate();
        }
    };
    job.disable = {Control(kSearchButton)};
    job.focus = list_;
    Fill().Start(std::move(job));
}

// The row number serves directly as the index into hits_, which holds as long as rows are inserted
// in hit order and the list is not sorted.
void ShadeForHeadingSearch::GoToHit(long i) {
    if (!index_ || i < 0 || static_cast<std::size_t>(i) >= hits_.size()) return;
    SearchGuard::Run(Results(), [this, i] {
        const Kv::IndexHit& hit = hits_[static_cast<std::size_t>(i)];
        PageViewReport report;
        report.type = PageViewReport::kCategory;
        report.heading = index_->GetHitText(hit);
        HitNavigation::GoTo(MainView(), index_->GetHitTarget(hit), report);
    });
}

void ShadeForHeadingSearch::LayOut(int cx, int cy) {
    wxWindow* hint = Control("hint");
    if (!list_ || !hint) return;
    const int width = std::max(cx - 2 * leftMargin_, 0);
    int top = hintTop_;
    if (IsBilingual() || englishHint_) {
        // The hint wraps at the pane's width and is as high as its lines need, at least as
        // high as the template has it.
        hint->SetLabel(UiResources::LoadText(IsBilingual() ? kBilingualHint : kEnglishHint));
        // Wrap writes line breaks into the label, so the text is loaded again for each layout;
        // otherwise breaks made for an earlier width would stay.
        if (auto* text = dynamic_cast<wxStaticText*>(hint)) text->Wrap(width);
        const int least = IsBilingual() ? hintHeight_ - kHintShrink : hintHeight_;
        hint->SetSize(leftMargin_, hintTop_, width,
                      std::max(least, hint->GetBestSize().GetHeight()));
        top = hint->GetRect().GetBottom() + 1 + kGap;
    }
    // Places one control and moves top below it. GetBottom is the last pixel row inside the
    // rectangle, hence the + 1: a control at 10 with height 20 ends at 29, and the next one starts
    // at 33. A missing window leaves top as it was.
    auto place = [&top, width, this](wxWindow* window) {
        if (!window) return;
        window->SetSize(leftMargin_, top, width, window->GetSize().GetHeight());
        top = window->GetRect().GetBottom() + 1 + kGap;
    };
    wxWindow* prompt = Control(kPrompt);
    place(prompt);
    wxRadioButton* english = Radio(kEnglish);
    wxRadioButton* spanish = Radio(kSpanish);
    if (IsBilingual() && english && spanish && prompt) {
        prompt->SetLabel(UiResources::LoadText(kBilingualPrompt));
        english->SetLabel(UiResources::LoadText(kEnglishLabel));
        spanish->SetLabel(UiResources::LoadText(kSpanishLabel));
        const int w1 = english->GetSize().GetWidth();
        const int w2 = spanish->GetSize().GetWidth();
        // Three equal gaps share the width the buttons leave. With cx 200 and buttons 50 and 60
        // wide, t is 30, the buttons start at 30 and 110, and 30 remain on the right.
        const int t = (cx - w1 - w2) / 3;
        english->Move(t, top);
        spanish->Move(2 * t + w1, top);
        top = std::max(english->GetRect().GetBottom(), spanish->GetRect().GetBottom()) + 1 + kGap;
    }
    place(Control(kQueryBox));
    if (wxWindow* button = Control(kSearchButton)) {
        button->Move((cx - button->GetSize().GetWidth()) / 2, top);
        top = button->GetRect().GetBottom() + 1 + kGap;
    }
    place(Control(kResultsLine));
    if (online_.IsOn()) {
        place(link_);
        link_->Show();
    }
    list_->SetSize(leftMargin_, top, width, std::max(cy - bottomMargin_ - top, 0));
}

}  // namespace Tabs::View
