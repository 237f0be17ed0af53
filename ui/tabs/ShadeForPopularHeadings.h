#pragma once
// The View tab's popular categories: the section's popular-headings page in a web control;
// its "app:" links move the main view.

#include "ui/controls/SkinShadePage.h"

#include <string>

class RegisteredMessageEvent;
class wxSizeEvent;

namespace MFC_Controls {
class HtmlCtrl;
}

namespace Tabs::View {

class ShadeForPopularHeadings : public MFC_Controls::SkinShadePage {
public:
    static constexpr int kTemplate = 186;
    static constexpr int kHtml = 1085;

    ShadeForPopularHeadings();

    // Navigates the web control to the file or address.
    void ShowPage(const std::string& address);
    MFC_Controls::HtmlCtrl* GetHtml() const { return html_; }

protected:
    void OnInitPane() override;
    void OnTabStripPainted() override { Refresh(); }

private:
    void OnSize(wxSizeEvent& event);
    void OnHtmlApp(RegisteredMessageEvent& event);

    MFC_Controls::HtmlCtrl* html_ = nullptr;
    int left_ = 0;
};

}  // namespace Tabs::View
