// The web module's one entry point: the table of what the program calls of the web controls
// (see ui/controls/WebModule.h).
#include <memory>
#include <utility>

#include "ui/controls/HtmlCtrl.h"
#include "ui/controls/WebModule.h"
#include "ui/controls/skin/CBannerCtrl.h"

namespace MFC_Controls {

namespace {

// A window whose Create failed is deleted, never destroyed: it has no native window.
template <typename Control>
Control* Made(Control* control, bool created) {
    if (created) return control;
    delete control;
    return nullptr;
}

HtmlCtrl* MakeHtml(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size) {
    auto* control = new HtmlCtrl();
    return Made(control, control->Create(parent, id, pos, size));
}

HtmlCtrl* MakeHtmlInPlace(int id, wxWindow* parent) {
    auto* control = new HtmlCtrl();
    return Made(control, control->CreateFromStatic(id, parent));
}

CBannerCtrl* MakeBanner(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size) {
    auto* control = new CBannerCtrl();
    return Made(control, control->Create(parent, id, pos, size));
}

// The empty page a web view starts with is not the page asked for.
void WhenLoaded(HtmlCtrl& control, std::function<void()> loaded) {
    auto pending = std::make_shared<std::function<void()>>(std::move(loaded));
    const auto done = [pending](wxWebViewEvent& event) {
        event.Skip();
        if (!*pending || event.GetURL().StartsWith(wxS("about:"))) return;
        std::exchange(*pending, nullptr)();
    };
    control.GetWebView()->Bind(wxEVT_WEBVIEW_LOADED, done);
    control.GetWebView()->Bind(wxEVT_WEBVIEW_ERROR, done);
}

const WebModuleCalls kCalls = {
    MakeHtml,
    MakeHtmlInPlace,
    MakeBanner,
    [](HtmlCtrl& control, const std::string& address) { control.Navigate(address); },
    [](HtmlCtrl& control, const std::string& folder) { control.AddTrustedFolder(folder); },
    WhenLoaded,
    [](CBannerCtrl& banner, bool force) { return banner.LoadBanner(force); },
    [](const CBannerCtrl& banner) { return banner.GetImageWidth(); },
    [](const CBannerCtrl& banner) { return banner.GetImageHeight(); },
};

}  // namespace

}  // namespace MFC_Controls

extern "C" __attribute__((visibility("default"))) const MFC_Controls::WebModuleCalls*
varolis_web_module_calls() {
    return &MFC_Controls::kCalls;
}
