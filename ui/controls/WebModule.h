#pragma once
// The web controls' code (HtmlCtrl, CBannerCtrl: WebKit through the toolkit's web view) is a
// module of its own, varolis-web.so, opened the first time a web control is made: a window that
// shows only pages loads no WebKit library and starts no web process. The program makes web
// controls and calls their own code only through this class; it may call their inline members
// and the window's and web view's virtual ones directly, which need no code of the module.
// The module takes the program's own code (its messages, resources and drawing) from the
// program, which exports its symbols for it.
//
// The module is looked for where a program linked with it already has it, beside the program
// (the build tree) and where the installation puts it (VAROLIS_WEB_MODULE_FROM_PROGRAM, relative
// to the program's folder). Every call is made on the window's thread.

#include <wx/gdicmn.h>

#include <functional>
#include <string>

class wxWindow;

namespace MFC_Controls {

class CBannerCtrl;
class HtmlCtrl;

// The module's entry points, handed over as one table by its function
// varolis_web_module_calls.
struct WebModuleCalls {
    // Controls made as windows of the parent; null when the window cannot be made.
    HtmlCtrl* (*makeHtml)(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size);
    HtmlCtrl* (*makeHtmlInPlace)(int id, wxWindow* parent);
    CBannerCtrl* (*makeBanner)(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size);
    void (*navigate)(HtmlCtrl& control, const std::string& address);
    void (*addTrustedFolder)(HtmlCtrl& control, const std::string& folder);
    void (*whenLoaded)(HtmlCtrl& control, std::function<void()> loaded);
    bool (*loadBanner)(CBannerCtrl& banner, bool force);
    int (*imageWidth)(const CBannerCtrl& banner);
    int (*imageHeight)(const CBannerCtrl& banner);
};

class WebModule {
public:
    static constexpr char kFileName[] = "varolis-web.so";
    static constexpr char kEntry[] = "varolis_web_module_calls";

    // Whether the module has been opened in this process.
    static bool IsLoaded();
    // The module's entry points, opened on the first call; null when it cannot be opened
    // (LoadError is the text to tell the user; the log has the reason).
    static const WebModuleCalls* Calls();
    static const std::string& LoadError();

    // A web control made as the parent's child; null without the module.
    static HtmlCtrl* MakeHtmlCtrl(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size);
    // A web control in place of the parent's child with the id (HtmlCtrl::CreateFromStatic);
    // null without the module or that child.
    static HtmlCtrl* MakeHtmlCtrlInPlace(int id, wxWindow* parent);
    static CBannerCtrl* MakeBanner(wxWindow* parent, int id, const wxPoint& pos,
                                   const wxSize& size);
    // Whether a control made here is shown on the screen and its page still loading.
    static bool AnyShownLoading();

    // HtmlCtrl's and CBannerCtrl's own members, for a control the module made.
    static void Navigate(HtmlCtrl& control, const std::string& address);
    static void AddTrustedFolder(HtmlCtrl& control, const std::string& folder);
    // Runs once, on the window's thread, when the control's next page (not its empty start
    // page) has loaded or failed to.
    static void WhenLoaded(HtmlCtrl& control, std::function<void()> loaded);
    static bool LoadBanner(CBannerCtrl& banner, bool force);
    static int ImageWidth(const CBannerCtrl& banner);
    static int ImageHeight(const CBannerCtrl& banner);
};

}  // namespace MFC_Controls
