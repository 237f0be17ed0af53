/*
 * Builds the view's row of skinned buttons with its page entry and count labels, and lays the row
 * out anew for the selected tab and the view's width. Create makes a control for each table entry,
 * but only those WantsButton accepts get bitmaps and enter skinned_; showing, placing and changing
 * looks pass over the others. Arrange hides what the last layout showed, except the logo, then
 * ArrangeRow fills the row from the left by advancing row_.x and PlaceRightButtons packs the rest
 * from the right. The page entry's font depends on the label MeasureLabels found widest, so
 * measuring comes before arranging.
 */
#include "ui/view/ViewToolbar.h"

#include <wx/image.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <optional>

#include "book/Book.h"
#include "book/sections/BookImages.h"
#include "book/sections/Image.h"
#include "support/core/Ascii.h"
#include "support/streams/Log.h"
#include "ui/controls/BookPicture.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/skin/KvLabel.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/view/ProductionModes.h"
#include "ui/view/ViewHost.h"

namespace {

using MFC_Controls::SkinButtonCtrl;

// The ids down to kPageBoxSwitch name string resources: a link holds its target or NONE, a switch
// is compared with YES or NO through SwitchIs.
constexpr int kLogoLink = 143;
constexpr int kCartLink = 198;
constexpr int kOptionsSwitch = 293;
constexpr int kLogoSwitch = 295;
constexpr int kReversePrintSwitch = 296;
constexpr int kListingExportSwitch = 297;
constexpr int kPrintSwitch = 298;
constexpr int kCloseSwitch = 299;
constexpr int kPageExportSwitch = 300;
constexpr int kOptimalSwitch = 301;
constexpr int kNotesSwitch = 303;
constexpr int kTitleViewSetting = 339;
constexpr int kHighlightsSwitch = 351;
constexpr int kPageBoxSwitch = 368;
// The padding the toolkit keeps around the text of a frameless entry, on each side.
constexpr int kPageBoxPadding = 2;
constexpr int kSmallestPageBoxPoints = 6;
constexpr int kHandCursor = 331;
constexpr int kLogoBitmap = 159;
// A back button bitmap this wide or wider makes the skin large.
constexpr int kLargeSkinWidth = 53;
// The right edge of the right-aligned buttons is never left of these.
constexpr int kRightEdgeMinimum = 926;
// Used for the first tab and on a narrow screen.
constexpr int kRightEdgeMinimumFirstTab = 786;
constexpr int kRightMargin = 6;
constexpr int kCountLabelWidth = 50;
// The count labels' height in dialog units.
constexpr int kCountLabelRows = 12;
constexpr int kLabelText = 190;
constexpr int kLabelBackground = 178;

// The condition under which an entry of the table gets its bitmaps, tested by WantsButton. An
// entry that fails it keeps a hidden control without a look.
enum class SetUp {
    kAlways,
    kSpacerHidden,
    kNotesSpacer,
    kNotes,
    kHighlights,
    kSmallSkin,
    kPrint,
    kPageExport,
    kCart,
    kClose,
    kLogo
};

// The looks stand here as normal, hover, pressed, while SetBitmaps is given normal, pressed,
// hover; the calls below swap the two, and a new call has to do the same.
struct ToolbarButton {
    int id;
    int normal;
    int hover;
    int pressed;
    int disabled;
    int tooltip;
    bool caption;
    SetUp setUp;
};

// In the order the buttons are set up; 0 for no bitmap or no tooltip.
constexpr ToolbarButton kToolbar[] = {
    {ViewIds::kLogo, kLogoBitmap, kLogoBitmap, 0, 0, 0, true, SetUp::kLogo},
    {ViewIds::kBack, 170, 206, 184, 344, 115, false, SetUp::kAlways},
    {ViewIds::kForward, 133, 171, 185, 345, 116, false, SetUp::kAlways},
    {ViewIds::kOptions, 205, 155, 187, 0, 118, false, SetUp::kAlways},
    {ViewIds::kSpacerAfterHistory, 142, 142, 0, 0, 0, true, SetUp::kAlways},
    {ViewIds::kFacing, 398, 203, 204, 0, 122, false, SetUp::kAlways},
    {ViewIds::kSpacerAfterFacing, 142, 142, 0, 0, 0, true, SetUp::kSpacerHidden},
    {ViewIds::kFitPage, 144, 175, 189, 0, 119, false, SetUp::kAlways},
    {ViewIds::kFitWidth, 146, 176, 190, 0, 121, false, SetUp::kAlways},
    {ViewIds::kOptimal, 400, 401, 402, 0, 399, false, SetUp::kAlways},
    {ViewIds::kZoomIn, 249, 317, 318, 319, 127, false, SetUp::kAlways},
    {ViewIds::kZoomOut, 322, 324, 323, 325, 129, false, SetUp::kAlways},
    {ViewIds::kSpacerAfterZoom, 142, 142, 0, 0, 0, true, SetUp::kAlways},
    {ViewIds::kPreviousPage, 164, 202, 200, 320, 131, false, SetUp::kAlways},
    {ViewIds::kPageBand, 168, 168, 168, 0, 125, false, SetUp::kAlways},
    {ViewIds::kNextPage, 169, 201, 196, 321, 132, false, SetUp::kAlways},
    {ViewIds::kSpacerBeforePages, 142, 142, 0, 0, 0, true, SetUp::kAlways},
    {ViewIds::kCommentKind0, 567, 565, 568, 566, 0, false, SetUp::kAlways},
    {ViewIds::kCommentKind1, 575, 573, 572, 574, 0, false, SetUp::kAlways},
    {ViewIds::kCommentKind2, 563, 561, 560, 562, 0, false, SetUp::kAlways},
    {ViewIds::kTabsPane, 436, 436, 433, 0, 170, false, SetUp::kSmallSkin},
    {ViewIds::kPrint, 151, 179, 193, 506, 124, false, SetUp::kPrint},
    {ViewIds::kSpacerBeforeExport, 142, 142, 0, 0, 0, true, SetUp::kSpacerHidden},
    {ViewIds::kPageExport, 495, 494, 492, 493, 175, false, SetUp::kPageExport},
    {ViewIds::kListingExport, 495, 494, 492, 493, 236, false, SetUp::kAlways},
    {ViewIds::kViewMenu, 430, 429, 428, 432, 168, false, SetUp::kAlways},
    {ViewIds::kRowCount, 440, 440, 440, 0, 0, true, SetUp::kAlways},
    {ViewIds::kSelectedCount, 504, 504, 504, 0, 0, true, SetUp::kAlways},
    {ViewIds::kSpacerBeforeNotes, 142, 142, 0, 0, 0, true, SetUp::kNotesSpacer},
    {ViewIds::kSpacerAfterNotes, 142, 142, 0, 0, 0, true, SetUp::kNotesSpacer},
    {ViewIds::kAddNote, 517, 515, 514, 0, 280, false, SetUp::kNotes},
    {ViewIds::kAddHighlight, 542, 540, 539, 0, 352, false, SetUp::kHighlights},
    {ViewIds::kCart, 471, 470, 469, 0, 251, false, SetUp::kCart},
    {ViewIds::kHelp, 163, 183, 197, 0, 126, false, SetUp::kAlways},
    {ViewIds::kClose, 474, 473, 472, 0, 212, false, SetUp::kClose},
    {ViewIds::kTitleViewButton, 178, 103, 103, 0, 306, false, SetUp::kAlways},
};

// The title-view button's looks: on, then off.
constexpr int kTitleOn[] = {178, 103, 103};
// The look when off takes the on look's resting bitmap, 178, for its hover.
constexpr int kTitleOff[] = {158, 178, 199};

}  // namespace

ViewToolbar::ViewToolbar(wxWindow& view, ViewHost& app, bool titleViewOn,
                         std::function<void(const std::string&)> typed)
    : view_(view), app_(app) {
    Create(titleViewOn, std::move(typed));
}

// The text is raised to upper case first, so value must be given in upper case. Testing for YES
// makes a feature off unless its text says so, testing for NO makes it on unless its text says so;
// a text that is neither leaves print out and the options button in.
bool ViewToolbar::SwitchIs(int id, const char* value) {
    return v5r::AsciiUpperCopy(UiResources::LoadString(id)) == value;
}

void ViewToolbar::Create(bool titleViewOn, std::function<void(const std::string&)> typed) {
    const bool notes = SwitchIs(kNotesSwitch, "YES");
    const bool highlights = SwitchIs(kHighlightsSwitch, "YES");
    for (const ToolbarButton& b : kToolbar) {
        auto* button = new SkinButtonCtrl(&view_, b.id);
        buttons_[b.id] = button;
        button->Hide();
        // An unwanted entry stays in buttons_, so GetButton still finds it, but it is missing from
        // skinned_, which keeps ShowButton and PlaceInRow from showing it.
        if (!WantsButton(b.id, static_cast<int>(b.setUp), notes, highlights)) continue;
        button->SetBitmaps(b.normal, b.pressed, b.hover, b.disabled, 0, 0, 0, false, 0, b.caption);
        skinned_.insert(b.id);
        if (b.tooltip == 0) continue;
        const wxString tooltip = UiResources::LoadText(b.tooltip);
        button->SetTooltipText(tooltip);
        button->SetLabel(tooltip);
    }
    // This has to follow the loop, as it does nothing until the button is in skinned_.
    ShowTitleViewLook(titleViewOn);
    // Without the toolkit's frame the entry keeps only a thin padding, and a label fills the
    // narrow band between the page buttons.
    pageBox_ = new wxTextCtrl(&view_, kPageBox, wxString(), wxDefaultPosition, wxSize(36, 19),
                              wxTE_PROCESS_ENTER | wxTE_CENTRE | wxBORDER_NONE);
    // The handler keeps typed for as long as the entry lives and passes it the text as UTF-8 when
    // Enter is pressed. Both handlers capture this, so the toolbar must still exist whenever the
    // entry gets an event.
    pageBox_->Bind(wxEVT_TEXT_ENTER, [this, typed = std::move(typed)](wxCommandEvent&) {
        typed(pageBox_->GetValue().utf8_string());
    });
    // Selecting the text waits until the focus event is done, because the control's own handling,
    // let through by Skip, may set the caret and undo a selection made here.
    pageBox_->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        view_.CallAfter([this] { pageBox_->SelectAll(); });
        event.Skip();
    });
    // Dialog units follow the view's font, so the labels grow with the text they hold.
    const int labelHeight = view_.ConvertDialogToPixels(wxSize(0, kCountLabelRows)).y;
    for (MFC_Controls::KvLabel*& label : countLabels_) {
        label = new MFC_Controls::KvLabel(&view_, wxID_ANY, wxDefaultPosition,
                                          wxSize(kCountLabelWidth, labelHeight));
        label->SetText("0");
        label->SetTextColor(UiResources::LoadColor(kLabelText));
        label->SetAlignment("center");
        label->SetTransparent(false);
        label->SetBkColor(UiResources::LoadColor(kLabelBackground));
        label->Hide();
    }
    // Without a book this sets the plain logo and reads the logo's link, so both are in place
    // before the first book comes. It needs the logo to be in skinned_ already.
    SetLogoButton(nullptr);
    ShowButton(kLogo, true);
}

// Answers whether a table entry gets its bitmaps. The condition comes as an int because SetUp is
// local to this file and the class declaration cannot name it. For the cart the call also stores
// the link, so it is more than a test.
bool ViewToolbar::WantsButton(int id, int setUp, bool notes, bool highlights) {
    const bool small = IsSmallSkin();
    switch (static_cast<SetUp>(setUp)) {
        case SetUp::kSpacerHidden:
            return true;
        case SetUp::kNotesSpacer:
            return notes || highlights;
        case SetUp::kNotes:
            return notes;
        case SetUp::kHighlights:
            return highlights;
        case SetUp::kSmallSkin:
            return small;
        case SetUp::kPrint:
            return SwitchIs(kPrintSwitch, "YES");
        case SetUp::kPageExport:
            return SwitchIs(kPageExportSwitch, "YES");
        case SetUp::kClose:
            return small && SwitchIs(kCloseSwitch, "YES");
        case SetUp::kCart: {
            // The link is stored even when the large skin then leaves the cart button out. NONE,
            // in any letter case, becomes an empty link, and an empty link means no cart.
            cartLink_ = UiResources::LoadString(kCartLink);
            if (v5r::AsciiUpperCopy(cartLink_) == "NONE") cartLink_.clear();
            return small && !cartLink_.empty();
        }
        case SetUp::kLogo:
            return IsLogoAllowed();
        default:
            return id != 0;
    }
}

bool ViewToolbar::IsLogoAllowed() const {
    return app_.AreLogosAllowed() && !SwitchIs(kLogoSwitch, "NO");
}

// The skin is judged by the back button's normal bitmap: 52 pixels wide is small, 53 is large.
bool ViewToolbar::IsSmallSkin() const {
    return UiResources::LoadBitmap(170).GetWidth() < kLargeSkinWidth;
}

MFC_Controls::SkinButtonCtrl* ViewToolbar::GetButton(int id) const {
    const auto found = buttons_.find(id);
    return found == buttons_.end() ? nullptr : found->second;
}

// Asking to show a button without bitmaps hides it, so Arrange can ask for the cart and close
// buttons without testing their conditions again.
void ViewToolbar::ShowButton(int id, bool show) {
    SkinButtonCtrl* button = GetButton(id);
    if (button) button->Show(show && skinned_.count(id) > 0);
}

void ViewToolbar::ShowTitleViewLook(bool on) {
    SkinButtonCtrl* button = GetButton(kTitleViewButton);
    if (!button || skinned_.count(kTitleViewButton) == 0) return;
    const int* look = on ? kTitleOn : kTitleOff;
    button->SetBitmaps(look[0], look[2], look[1], 0, 0, 0, 0, false, 0, false);
}

// A skinned button's looks: normal, hover, pressed.
void ViewToolbar::SetButtonLook(int id, const std::array<int, 3>& look) {
    SkinButtonCtrl* button = GetButton(id);
    if (!button || skinned_.count(id) == 0) return;
    button->SetBitmaps(look[0], look[2], look[1], 0, 0, 0, 0, false, 0, false);
    button->Refresh();
    button->Update();
}

// The zoom is compared exactly with the three mode constants, so at most the matching button gets
// its active look, and a zoom that is none of them returns all three to normal. An active look
// rests on the bitmap that the normal look uses for hover, as 175 for fit page.
void ViewToolbar::ShowZoomMode(double zoom) {
    // Per button: its zoom, its normal look and its look while that zoom is on (normal, hover,
    // pressed).
    struct ZoomLook {
        int id;
        double zoom;
        std::array<int, 3> normal;
        std::array<int, 3> active;
    };
    constexpr ZoomLook kLooks[] = {{kFitPage, kFitPageZoom, {144, 175, 189}, {175, 403, 403}},
                                   {kFitWidth, kFitWidthZoom, {146, 176, 190}, {176, 404, 404}},
                                   {kOptimal, kOptimalZoom, {400, 401, 402}, {401, 405, 405}}};
    for (const ZoomLook& look : kLooks)
        SetButtonLook(look.id, zoom == look.zoom ? look.active : look.normal);
}

// The look for a pane that is not hidden repeats the one in kToolbar, so false restores what
// Create set; the two must be changed together.
void ViewToolbar::ShowTabsPaneLook(bool hidden) {
    SetButtonLook(kTabsPane,
                  hidden ? std::array<int, 3>{434, 435, 435} : std::array<int, 3>{436, 436, 433});
}

// As with the tabs pane, the look for off repeats the button's entry in kToolbar.
void ViewToolbar::ShowFacingLook(bool on) {
    SetButtonLook(kFacing,
                  on ? std::array<int, 3>{203, 396, 396} : std::array<int, 3>{398, 203, 204});
}

// The chosen kind's button shows pressed and cannot be chosen again; the others show normal.
void ViewToolbar::ShowCommentKind(int kind) {
    // A button's position here is its kind, and kLooks follows the same order.
    constexpr std::array<int, 3> kIds = {kCommentKind0, kCommentKind1, kCommentKind2};
    // Per button: normal, hover, pressed, disabled; then its look when chosen.
    constexpr int kLooks[3][2][4] = {{{567, 565, 568, 566}, {565, 566, 566, 0}},
                                     {{575, 573, 572, 574}, {573, 574, 574, 0}},
                                     {{563, 561, 560, 562}, {561, 562, 562, 0}}};
    for (std::size_t i = 0; i < kIds.size(); ++i) {
        SkinButtonCtrl* button = GetButton(kIds[i]);
        if (!button || skinned_.count(kIds[i]) == 0) continue;
        // With kind 1 the second button rests on 573 and shows 574 when hovered or pressed, while
        // the others take their first row. A kind outside 0 to 2 matches no button, so all three
        // look normal.
        const int* look = kLooks[i][static_cast<int>(i) == kind ? 1 : 0];
        button->SetBitmaps(look[0], look[2], look[1], look[3], 0, 0, 0, false, 0, false);
        button->Refresh();
    }
}

// The cover is drawn again only when another book comes, since drawing can mean rendering a PDF
// page. Null brings back the plain logo.
void ViewToolbar::ShowLogoFor(Kv::Book* book) {
    if (book == logoBook_) return;
    logoBook_ = book;
    SetLogoButton(book);
}

void ViewToolbar::SetLogoButton(Kv::Book* book) {
    const bool skinOnly = book == nullptr;
    SkinButtonCtrl* logo = GetButton(kLogo);
    if (!logo || skinned_.count(kLogo) == 0) return;
    // The plain logo goes on first for two reasons: the cover is then fitted to the logo's bitmap
    // size, and a cover that cannot be shown leaves the plain logo standing, which is why the
    // answer of ShowCoverOnLogo is not needed.
    logo->SetBitmaps(kLogoBitmap, 0, kLogoBitmap, 0, 0, 0, 0, false, 0, true);
    if (!skinOnly) ShowCoverOnLogo(*book, *logo);
    logo->Refresh();
    // Going back to the plain logo keeps a link already read; a book, or a link still empty, has
    // it read from the resources.
    if (skinOnly && !logoLink_.empty()) return;
    logoLink_ = UiResources::LoadString(kLogoLink);
    if (v5r::AsciiUpperCopy(logoLink_) == "NONE") logoLink_.clear();
    // The hand cursor tells the user that the logo can be clicked, so a logo without a link does
    // not get it.
    logo->SetCursorId(logoLink_.empty() ? 0 : kHandCursor);
}

// Packs the shown buttons leftwards from the right edge, close outermost, then help, then cart. On
// a later tab of a wide screen a width of 1000 puts the edge at 994, and a close button 30 wide
// then starts at 964, where help ends. A width of 900 is under the minimum, so the edge is 926 and
// the buttons may run past the view's side.
void ViewToolbar::PlaceRightButtons(int width, bool firstTab) {
    const int minimum =
        firstTab || app_.IsNarrowScreen() ? kRightEdgeMinimumFirstTab : kRightEdgeMinimum;
    int right = width < minimum ? minimum : width - kRightMargin;
    for (int id : {kClose, kHelp, kCart}) {
        wxWindow* button = GetButton(id);
        // A hidden button takes no room, so the next one moves up to the edge.
        if (!button || !button->IsShown()) continue;
        right -= button->GetSize().GetWidth();
        button->Move(right, button->GetPosition().y);
    }
}

// Hides the row and shows again what this tab needs, so nothing stays behind from the tab before.
// The logo is left alone because ArrangeRow reads whether it is shown to find where the row
// starts.
void ViewToolbar::Arrange(const Inputs& in, int width) {
    for (const ToolbarButton& b : kToolbar) {
        if (b.id != kLogo) ShowButton(b.id, false);
    }
    pageBox_->Hide();
    for (MFC_Controls::KvLabel* label : countLabels_) label->Hide();
    ArrangeRow(in);
    // These are shown and given the row's top before PlaceRightButtons, which passes over hidden
    // buttons and changes only the horizontal place. Create makes a control for all three, wanted
    // or not, so GetButton finds them here.
    for (int id : {kCart, kHelp, kClose}) {
        ShowButton(id, true);
        GetButton(id)->Move(GetButton(id)->GetPosition().x, row_.top);
    }
    PlaceRightButtons(width, in.firstTab);
}

void ViewToolbar::ArrangeRow(const Inputs& in) {
    wxWindow* logo = GetButton(kLogo);
    const bool logoShown = logo && logo->IsShown() && !SwitchIs(kLogoSwitch, "NO");
    const int logoHeight = logoShown ? logo->GetSize().GetHeight() : 0;
    // The row is centred on the logo's height by the back button: a logo 60 high and a button 30
    // high give a top of 15. Without a logo the result would be negative and is raised to 0.
    row_.top = std::max((logoHeight - GetButton(kBack)->GetBitmapSize().GetHeight()) / 2, 0);
    row_.narrow = app_.IsNarrowScreen();
    // On a narrow screen the row starts at the given left edge even when the logo shows.
    row_.x = logoShown && !row_.narrow ? logo->GetSize().GetWidth() : in.left;
    row_.smallScreen = app_.IsSmallScreen();
    if (in.history) {
        PlaceInRow(kBack);
        PlaceInRow(kForward);
        if (!in.bookTypeTab && !SwitchIs(kOptionsSwitch, "NO")) PlaceInRow(kOptions);
        if (in.kind != ViewTabs::kDirectories) PlaceInRowUnlessNarrow(kSpacerAfterHistory);
    }
    // Reverse Search has a row of its own, and Directories ends after the history buttons; the
    // other kinds go on to the page buttons.
    if (in.kind == ViewTabs::kReverseSearch) return ArrangeReverseSearchRow();
    if (in.kind == ViewTabs::kDirectories) return;
    ArrangePageRow(in);
}

// Lays out print, export and the two counts, each count button followed by its label.
void ViewToolbar::ArrangeReverseSearchRow() {
    const bool print = SwitchIs(kReversePrintSwitch, "YES");
    const bool listing = SwitchIs(kListingExportSwitch, "YES");
    // Print needs this switch and kPrintSwitch as well: without the latter the button has no
    // bitmaps and PlaceInRow passes over it.
    if (print) PlaceInRow(kPrint);
    if (listing) PlaceInRow(kListingExport);
    // The spacer is left out only when both buttons stand here.
    if (!(print && listing)) PlaceInRowUnlessNarrow(kSpacerAfterZoom);
    constexpr int kGroupGap = 16;
    constexpr int kLabelGap = 5;
    row_.x += kGroupGap;
    for (auto [button, text] :
         {std::pair{kRowCount, countLabels_[0]}, std::pair{kSelectedCount, countLabels_[1]}}) {
        const int top = row_.top;
        PlaceInRow(button);
        const int height = GetButton(button)->GetSize().GetHeight();
        // PlaceInRow has already moved row_.x past the button. For a button at 200 that is 40
        // wide, the label starts at 245 and the next button at 295, which is 240 plus the gap of 5
        // and the label's 50. The label is centred on the button's height.
        text->Move(row_.x + kLabelGap, top + (height - text->GetSize().GetHeight()) / 2);
        text->Show();
        row_.x += kLabelGap + kCountLabelWidth;
    }
    PlaceInRowUnlessNarrow(kSpacerBeforePages);
}

// Lays out the row of the tabs that show pages. Buttons whose own switch is off may be asked for
// here too, as PlaceInRow gives them no room.
void ViewToolbar::ArrangePageRow(const Inputs& in) {
    const bool wide = !row_.narrow;
    // Facing and the fit buttons need a PDF section and a wide screen; a narrow one gets the view
    // menu button in place of these and of the zoom buttons.
    if (in.pdfSection && wide) {
        if (in.facing) {
            PlaceInRow(kFacing);
            PlaceInRowUnlessNarrow(kSpacerAfterFacing);
        }
        PlaceInRow(kFitPage);
        PlaceInRow(kFitWidth);
        if (!in.catalogType && SwitchIs(kOptimalSwitch, "YES")) PlaceInRow(kOptimal);
    }
    if (row_.narrow) {
        PlaceInRow(kViewMenu);
    } else {
        PlaceInRow(kZoomIn);
        PlaceInRow(kZoomOut);
    }
    PlaceInRowUnlessNarrow(kSpacerAfterZoom);
    if (IsSmallSkin()) PlaceInRow(kTabsPane);
    if (in.titleView && !SwitchIs(kTitleViewSetting, "NO")) PlaceInRow(kTitleViewButton);
    PlaceInRow(kPrint);
    if (in.bookTab && (in.pdfSection || in.pdfCover)) {
        PlaceInRowUnlessNarrow(kSpacerBeforeExport);
        PlaceInRow(kPageExport);
    }
    PlaceInRowUnlessNarrow(kSpacerBeforePages);
    PlaceInRow(kPreviousPage);
    // The entry lies over the band, so the band's left edge is kept before the row moves on. The
    // entry itself is placed after the next-page button, whose position gives its right edge.
    const int band = row_.x;
    const bool pageBox = !SwitchIs(kPageBoxSwitch, "NO");
    if (pageBox) PlaceInRow(kPageBand);
    PlaceInRow(kNextPage);
    if (pageBox) PlacePageBox(band);
    // Tear Pages has no buttons for notes, highlights or comment kinds.
    if (in.kind == ViewTabs::kTearPages) return;
    const bool notes = SwitchIs(kNotesSwitch, "YES");
    const bool highlights = SwitchIs(kHighlightsSwitch, "YES");
    if (notes || highlights) PlaceInRowUnlessNarrow(kSpacerBeforeNotes);
    if (notes) PlaceInRow(kAddNote);
    if (highlights) PlaceInRow(kAddHighlight);
    if (notes || highlights) PlaceInRowUnlessNarrow(kSpacerAfterNotes);
    if (!app_.Production().IsCommentMode()) return;
    for (int id : {kCommentKind2, kCommentKind0, kCommentKind1}) PlaceInRow(id);
}

// The box fills the band between the page buttons, in a font small enough for the section's
// widest label, as tall as its text; it is centred on the band, which is too low to set it
// lower.
void ViewToolbar::PlacePageBox(int left) {
    const wxRect band = GetButton(kPageBand)->GetRect();
    const int right = GetButton(kNextPage)->GetPosition().x;
    // One pixel stays free on each side: with the band from 100 to 160 the box is 58 wide and
    // starts at 101.
    const int width = right - left - 2;
    pageBox_->SetFont(PageBoxFontFor(width));
    // The height follows the font chosen just above, so the font has to be set first; the band's
    // height is the limit.
    const int height = std::min(band.height, pageBox_->GetCharHeight() + 2 * kPageBoxPadding);
    pageBox_->SetSize(left + 1, band.y + (band.height - height) / 2, width, height);
    pageBox_->Show();
}

// Keeps the text of the widest label, not its width, because PageBoxFontFor measures it again in
// smaller fonts.
void ViewToolbar::MeasureLabels(const std::vector<std::string>& labels) {
    widestLabel_.clear();
    const wxFont full = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    // Starting below zero lets even a label of no width be taken. Of labels equally wide the first
    // stays, and an empty list leaves an empty text, which fits at once.
    int widest = -1;
    for (const std::string& label : labels) {
        int width = 0;
        pageBox_->GetTextExtent(wxString::FromUTF8(label), &width, nullptr, nullptr, nullptr,
                                &full);
        if (width <= widest) continue;
        widest = width;
        widestLabel_ = label;
    }
}

// The toolkit's font for controls, made smaller step by step until the widest label fits the
// width inside the box's padding, but no smaller than can be read.
wxFont ViewToolbar::PageBoxFontFor(int width) const {
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    const wxString widest = wxString::FromUTF8(widestLabel_);
    // The padding of both sides and two more pixels come off, so a box 58 wide leaves 52 for the
    // text.
    const int room = width - 2 * kPageBoxPadding - 2;
    // The loop ends at the first size that fits, or at 6 points without measuring again, so a very
    // long label may still be wider than the box. A default font already that small is used as it
    // is.
    while (font.GetPointSize() > kSmallestPageBoxPoints) {
        int needed = 0;
        pageBox_->GetTextExtent(widest, &needed, nullptr, nullptr, nullptr, &font);
        if (needed <= room) break;
        font.SetPointSize(font.GetPointSize() - 1);
    }
    return font;
}

// Sets the button at the row's current place in the size of its bitmap, shows it and moves the row
// past it. A button without bitmaps is skipped and the row stays where it is, so no gap opens.
void ViewToolbar::PlaceInRow(int id) {
    SkinButtonCtrl* button = GetButton(id);
    if (!button || skinned_.count(id) == 0) return;
    button->SetSize(row_.x, row_.top, button->GetBitmapSize().GetWidth(),
                    button->GetBitmapSize().GetHeight());
    button->Show();
    row_.x += button->GetBitmapSize().GetWidth();
}

// The spacers go on every screen 1024 pixels wide or less, narrow or not.
void ViewToolbar::PlaceInRowUnlessNarrow(int id) {
    // Hiding the spacer without moving row_.x lets the next button close up.
    if (row_.smallScreen) {
        ShowButton(id, false);
        return;
    }
    PlaceInRow(id);
}

namespace {

// The same colour resource as the count labels' background.
constexpr int kBackground = 178;

// The cover as a picture for a logo of the size: a GIF or BMP as it is, a one-page PDF
// rendered to fit the size; not OK when there is none or it cannot be read or decoded.
wxImage CoverPicture(Kv::Image& cover, const wxSize& size) {
    // A picture file is loaded in its own size and scaled later by Fitted; a PDF page is rendered
    // for the logo's size from the start.
    if (cover.GetKind() != Kv::Image::kPdfCover) {
        return MFC_Controls::BookPicture::Load(cover.GetSourceFile());
    }
    const std::optional<Kv::Picture> picture =
        cover.RenderPicture(size.GetWidth(), size.GetHeight());
    // A default wxImage is not OK, which ShowCoverOnLogo takes as a cover that cannot be shown.
    return picture ? MFC_Controls::BookPicture::ToImage(*picture) : wxImage();
}

// The picture over the background colour, its transparent pixels showing the background.
wxImage OverBackground(const wxImage& picture, const wxColour& back) {
    if (!picture.HasAlpha()) return picture;
    // Copies of a wxImage share their pixels, so a real copy is made before writing through
    // GetData; the caller's picture stays unchanged.
    wxImage flat = picture.Copy();
    const std::size_t pixels = static_cast<std::size_t>(flat.GetWidth()) * flat.GetHeight();
    unsigned char* rgb = flat.GetData();
    const unsigned char* alpha = flat.GetAlpha();
    const unsigned char backRgb[3] = {back.Red(), back.Green(), back.Blue()};
    for (std::size_t i = 0; i < pixels; ++i) {
        for (std::size_t c = 0; c < 3; ++c) {
            unsigned char& value = rgb[3 * i + c];
            // Adding 127 before dividing by 255 rounds to the nearest value. A value of 200 at
            // alpha 128 over a background of 100 gives 38300, then 38427, and so 150. Alpha 255
            // keeps the picture's value and alpha 0 gives the background's.
            value = static_cast<unsigned char>(
                (value * alpha[i] + backRgb[c] * (255 - alpha[i]) + 127) / 255);
        }
    }
    // The alpha bytes are read until the loop ends, so they go last; without them the picture is
    // pasted as plain colours.
    flat.ClearAlpha();
    return flat;
}

// The picture scaled to fit the size, centred on the view's background.
wxImage Fitted(const wxImage& picture, const wxSize& size) {
    // The smaller ratio keeps the whole picture inside the size and its proportions intact. A
    // picture of 640 by 320 in a logo of 160 by 160 gets the scale 0.25, becomes 160 by 80 and is
    // pasted at 0, 40. A picture smaller than the logo is enlarged.
    const double scale = std::min(static_cast<double>(size.GetWidth()) / picture.GetWidth(),
                                  static_cast<double>(size.GetHeight()) / picture.GetHeight());
    // A very long, thin picture could come out with a side of 0 pixels, which cannot be scaled to,
    // so a side is at least 1.
    const int width = std::max(static_cast<int>(picture.GetWidth() * scale), 1);
    const int height = std::max(static_cast<int>(picture.GetHeight() * scale), 1);
    wxImage fitted(size.GetWidth(), size.GetHeight());
    const wxColour back = UiResources::LoadColor(kBackground);
    fitted.SetRGB(wxRect(size), back.Red(), back.Green(), back.Blue());
    fitted.Paste(OverBackground(picture, back).Scale(width, height, wxIMAGE_QUALITY_HIGH),
                 (size.GetWidth() - width) / 2, (size.GetHeight() - height) / 2);
    return fitted;
}

}  // namespace

// Puts the book's cover on the logo and answers whether it did. A book without images or cover is
// passed over quietly, while a cover that cannot be read or drawn is logged. Standard exceptions
// end here, so a bad cover does not stop the book from being shown.
bool ViewToolbar::ShowCoverOnLogo(Kv::Book& book, MFC_Controls::SkinButtonCtrl& logo) {
    const std::shared_ptr<Kv::BookImages> images = book.GetImages();
    if (!images || !images->cover) return false;
    const wxSize size = logo.GetBitmapSize();
    // A logo without an area gives nothing to fit to, and Fitted could not make its image.
    if (size.GetWidth() <= 0 || size.GetHeight() <= 0) return false;
    try {
        const wxImage picture = CoverPicture(*images->cover, size);
        if (!picture.IsOk()) {
            v5r::Log("The book's cover is no picture the program can show: " +
                     images->cover->GetFileName());
            return false;
        }
        logo.SetPicture(Fitted(picture, size));
        return true;
    } catch (const std::exception& error) {
        v5r::Log(std::string("The book's cover could not be drawn on the logo: ") + error.what());
        return false;
    }
}
