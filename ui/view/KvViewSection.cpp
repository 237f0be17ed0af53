// KvView: the settings a newly shown book gives the view (the window title, the page control's
// link frames, link colouring and selection colour), the set-up of a newly entered section, the
// title view over the page, and what the panes ask around a chosen hit: outlines of page
// locations drawn on the shown page, their removal, and the page-view report.
#include <algorithm>
#include <cctype>

#include "book/Book.h"
#include "book/PageLocation.h"
#include "book/sections/Document.h"
#include "book/sections/PageViewLog.h"
#include "book/sections/Section.h"
#include "pdf/content/page/Page.h"
#include "support/core/Ascii.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/page/KvViewCtrl.h"
#include "ui/controls/page/KvfCtrl.h"
#include "ui/controls/page/PageCtrl.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/view/KvView.h"
#include "ui/view/ViewFrame.h"

namespace {

constexpr int kLinkColour = 355;
constexpr int kLinkColouring = 356;

// The page control's frame style character of a book's link style code.
char LinkFrameStyle(std::int32_t code) {
    switch (code) {
        case 1:
            return '.';  // INVISIBLE
        case 2:
            return '0';  // UNDERLINE
        case 3:
            return '/';  // BOX
        default:
            return '-';
    }
}

std::uint32_t ColorRef(const wxColour& colour) {
    return static_cast<std::uint32_t>(colour.Red()) |
           static_cast<std::uint32_t>(colour.Green()) << 8 |
           static_cast<std::uint32_t>(colour.Blue()) << 16;
}

}  // namespace

// The newly shown book's settings (KvViewSection.cpp): the window title becomes its name, the
// page control takes its link frame styles, the link colouring and its selection colour.
void KvView::SetUpBook() {
    if (!book_) return;
    document_.SetTitle(book_->GetTitle().empty() ? book_->GetName() : book_->GetTitle());
    if (auto* frame = dynamic_cast<ViewFrame*>(GetParent())) frame->OnUpdateFrameTitle();
    ApplyLinkStyle(false);
    if (v5r::AsciiUpperCopy(UiResources::LoadString(kLinkColouring)) == "YES") {
        pdf_->SetLinkFrameOption(1);
        pdf_->SetLinkFrameColors(ColorRef(UiResources::LoadColor(kLinkColour)));
    }
    const std::array<std::uint8_t, 3> selection = book_->GetSelectionRGB();
    pdf_->SetHighlightColor(static_cast<std::uint32_t>(selection[0]) |
                            static_cast<std::uint32_t>(selection[1]) << 8 |
                            static_cast<std::uint32_t>(selection[2]) << 16);
}

// The page control's link frames: boxes around every link while links are placed one
// after another (production), else the book's link styles.
void KvView::ApplyLinkStyle(bool production) {
    if (production) return pdf_->SetLinkFrameStyle('/', '/');
    if (!book_) return;
    pdf_->SetLinkFrameStyle(LinkFrameStyle(book_->GetLinkStyle()),
                            LinkFrameStyle(book_->GetLinkStyleOutsideArticles()));
}

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
// The size of the mark drawn for a location without rectangles, in page units.
constexpr double kPointMark = 0.0;

std::uint32_t ColorRef(const std::array<std::uint8_t, 3>& rgb) {
    return static_cast<std::uint32_t>(rgb[0]) | static_cast<std::uint32_t>(rgb[1]) << 8 |
           static_cast<std::uint32_t>(rgb[2]) << 16;
}

}  // namespace

// Every " -" and "--" folded into "-".
std::string KvView::CleanHeadingText(std::string text) {
    for (const char* pair : {" -", "--"}) {
        for (std::size_t at = text.find(pair); at != std::string::npos; at = text.find(pair)) {
            text.replace(at, 2, "-");
        }
    }
    return text;
}

// The newly entered section's page-control settings (KvViewSection.cpp): its knockout
// colour, its render flags and its text layer; then the toolbar for it.
void KvView::SetUpSection() {
    if (!section_) return;
    // The control that will show the section's pages: the one shown now may be the other kind.
    const bool pageDescription = sectionDocument_ && sectionDocument_->IsPageDescription();
    MFC_Controls::PageCtrl& control =
        pageDescription ? static_cast<MFC_Controls::PageCtrl&>(*kvf_) : *pdf_;
    if (section_->HasOverlayRGB()) {
        control.SetKnockout(1, ColorRef(section_->GetOverlayRGB()));
    } else {
        control.SetKnockout(0, kWhite);
    }
    control.SetDeviceFlag(section_->GetAlternateRenderFlags());
    // A PDF page's words, and so the text at its caret, come through the text layer, which only
    // an interactive section whose document has article threads turns on; a page-description
    // page always has its listing text.
    const bool textLayer = section_->HasArticles();
    if (textLayer) {
        control.EnableTextLayer();
    } else {
        control.DisableTextLayer();
    }
    sectionHasTitleText_ = pageDescription || textLayer;
    bannerRotation_->Start(painted_);
    ShowLogoForTab();
    MeasureSectionLabels();
    UpdateControlStates();
}

bool KvView::IsBookTabSelected() const {
    if (!tabs_) return true;
    const ViewTabs::Kind kind = tabs_->KindAt(tabs_->GetCurSel());
    return kind == ViewTabs::kView || kind == ViewTabs::kCatalog || kind == ViewTabs::kTextBook;
}

// The document's title, which the frame shows, becomes the book's name.
void KvView::RefreshTitle() {
    if (!book_ || book_->GetSectionCount() == 0) return;
    const wxSize size = GetClientSize();
    if (!settings_.magnifierOn || !IsBookTabSelected() || history_.Live().pageIndex < 0) {
        if (!title_->IsShown()) return;
        title_->Hide();
        Layout(size.GetWidth(), size.GetHeight());
        return;
    }
    bannerRotation_->SetHeadingGroup();
    std::string title;
    current_->GetCaretWordText(title);
    if (!title.empty()) title.insert(0, " ");
    if (section_ && section_->IsUpperCaseKvView()) {
        for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    title_->SetText(title);
    current_->SetLabel(wxString::FromUTF8(CleanHeadingText(title)));
    const bool show = !title.empty();
    if (show == title_->IsShown()) {
        title_->Refresh();
        return;
    }
    title_->Show(show);
    Layout(size.GetWidth(), size.GetHeight());
}

// Draws the location's rectangles on the shown page (a spread's right page moved into the
// spread) in a colour (0x00BBGGRR), or marks the word at its point.
void KvView::OutlineLocation(const Kv::PageLocation& location, std::uint32_t rgb,
                             const std::string& flags) {
    if (!current_ || location.IsEmpty()) return;
    if (location.GetRectangles().empty()) {
        current_->AddHighlightAt(
            v5r::Rect(location.GetX(), location.GetY(), kPointMark, kPointMark), rgb, flags, true);
        return;
    }
    Kv::Page* shown = current_->GetPage();
    if (!shown) return;
    // On a spread the right page's rectangles are moved into the spread's space.
    const bool rightHalf =
        shown->IsDoubleTruck() && location.GetPageIndex() != shown->GetPageIndex();
    if (!rightHalf && location.GetPageIndex() != shownPage_) return;
    for (v5r::Rect rect : location.GetRectangles()) {
        if (rightHalf) {
            const v5r::Point corner = current_->RightPageToSpreadPoint(rect.x, rect.y);
            rect.x = corner.x;
            rect.y = corner.y;
        }
        current_->AddHighlightAt(rect, rgb, flags, true);
    }
}

void KvView::ClearPageOutlines() {
    if (current_) current_->ClearHighlights();
}

bool KvView::IsDoubleTruckShown() const {
    if (!current_) return false;
    Kv::Page* shown = current_->GetPage();
    return shown && shown->IsDoubleTruck();
}
