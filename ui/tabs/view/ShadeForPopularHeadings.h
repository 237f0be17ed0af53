#pragma once
// The View tab's popular categories: the section's popular-headings page in a web control;
// its "app:" links move the main view.

#include <string>

#include "ui/controls/skin/SkinShadePage.h"

class RegisteredMessageEvent;
class wxSizeEvent;

class KvView;

namespace MFC_Controls {
class HtmlCtrl;
}

namespace Tabs::View {

class ShadeForPopularHeadings : public MFC_Controls::SkinShadePage {
public:
    static constexpr int kTemplate = 186;
    static constexpr int kHtml = 1085;

    // The view outlives the pane (its tab page holds the pane).
    explicit ShadeForPopularHeadings(KvView& view);

    // Navigates the web control to the file or address.
    void ShowPage(const std::string& address);
    MFC_Controls::HtmlCtrl* GetHtml() const { return html_; }

protected:
    void OnInitPane() override;
    void OnTabStripPainted() override { Refresh(); }

private:
    void OnSize(wxSizeEvent& event);
    void OnHtmlApp(RegisteredMessageEvent& event);

    KvView& view_;
    MFC_Controls::HtmlCtrl* html_ = nullptr;
    int left_ = 0;
};

}  // namespace Tabs::View
