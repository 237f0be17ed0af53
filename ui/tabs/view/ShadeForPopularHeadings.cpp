/*
 * Shows a section's popular-headings page in a web control that takes the place of a template
 * control. The folders of the program and of the current book are registered with the control
 * before the first navigation. App messages coming back from the page are handed to the view, and
 * a resize keeps the control's left and top while stretching the rest.
 */
#include "ui/tabs/view/ShadeForPopularHeadings.h"

#include "book/Book.h"
#include "book/sections/Section.h"
#include "ui/app/KvApp.h"
#include "ui/controls/HtmlCtrl.h"
#include "ui/controls/RegisteredMessages.h"
#include "ui/controls/WebModule.h"
#include "ui/view/KvView.h"

namespace Tabs::View {

namespace {

constexpr int kBottomGap = 12;

}  // namespace

ShadeForPopularHeadings::ShadeForPopularHeadings(KvView& view)
    : SkinShadePage(kTemplate), view_(view) {}

void ShadeForPopularHeadings::OnInitPane() {
    html_ = MFC_Controls::WebModule::MakeHtmlCtrlInPlace(kHtml, this);
    if (!html_) return;
    // Measured once, and used by OnSize for the right margin too.
    left_ = html_->GetPosition().x;
    MFC_Controls::WebModule::AddTrustedFolder(*html_, KvApp::Get().GetProgramFolder());
    if (view_.GetCurrentBook()) {
        MFC_Controls::WebModule::AddTrustedFolder(*html_, view_.GetCurrentBook()->GetFolder());
    }
    Bind(HTMLCTRL_MESSAGE_APP_JX, &ShadeForPopularHeadings::OnHtmlApp, this);
    Bind(wxEVT_SIZE, &ShadeForPopularHeadings::OnSize, this);
    if (view_.GetSection()) ShowPage(view_.GetSection()->GetPopularHeadingFile());
}

void ShadeForPopularHeadings::ShowPage(const std::string& address) {
    if (html_) MFC_Controls::WebModule::Navigate(*html_, address);
}

// The link may open another section or book, which deletes this pane and its web control:
// it is followed once the web control's navigation handler has returned.
void ShadeForPopularHeadings::OnHtmlApp(RegisteredMessageEvent& event) {
    CallAfter([&view = view_, text = event.text] { view.GoToAppLink(text); });
}

void ShadeForPopularHeadings::OnSize(wxSizeEvent& event) {
    event.Skip();
    if (!html_) return;
    const int top = html_->GetPosition().y;
    // With left_ 10, top 30 and a 200 by 400 pane the control becomes 180 by 358.
    html_->SetSize(left_, top, event.GetSize().GetWidth() - 2 * left_,
                   event.GetSize().GetHeight() - kBottomGap - top);
}

}  // namespace Tabs::View
