#pragma once
// What the tab pages and their shade buttons ask of the main view: navigation, each inside
// one view change. The view hands itself to the tab pages it makes.

#include <string>

namespace Kv {
class PageLocation;
}

namespace MFC_Controls {

class ViewServices {
public:
    virtual ~ViewServices() = default;

    // Open and close one view change; the outermost close records a history entry.
    virtual void BeginChange() = 0;
    virtual void EndChange() = 0;
    // Shows the HTML control in place of the page control, navigated to the path.
    virtual void ShowHtmlPage(const std::string& path) = 0;
    virtual void GoToLocation(const Kv::PageLocation& location) = 0;
    // Follows the text of an "app:" link.
    virtual void GoToAppLink(const std::string& text) = 0;
};

}  // namespace MFC_Controls
