// KvView: the settings a newly shown book gives the view: the window title (the book's title,
// else its name) and the page control's link frames, link colouring and selection colour.
#include "book/Book.h"
#include "support/core/Ascii.h"
#include "ui/controls/UiResources.h"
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

void KvView::ApplyLinkStyle(bool production) {
    if (production) return pdf_->SetLinkFrameStyle('/', '/');
    if (!book_) return;
    pdf_->SetLinkFrameStyle(LinkFrameStyle(book_->GetLinkStyle()),
                            LinkFrameStyle(book_->GetLinkStyleOutsideArticles()));
}
