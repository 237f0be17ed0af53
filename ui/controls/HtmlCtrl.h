#pragma once
// The program's web control: a web view (WebKitGTK) filling a child window. Every navigation
// the program did not start itself is decided by its scheme and by the page shown on top:
// - "app:" links are never followed: their decoded text goes to the parent
//   (HTMLCTRL_MESSAGE_APP_JX) when the top page is of a trusted origin (a local page inside a
//   trusted folder, a page of a trusted http or https origin), and is refused otherwise;
// - local files open only inside a trusted folder (the book's, the program's), links resolved;
// - an outside http or https address that the user asked for (a link, a form) is first tested
//   for reachability on a worker thread with a short deadline; the window goes on meanwhile,
//   and the address opens as the top page, announced to the parent (HTMLCTRL_MESSAGE_URL_JX),
//   only when it answered; otherwise the user is told that a connection is needed;
// - any other http or https navigation (a frame, a script, a redirect) goes on in place
//   without a test, except that a page of a trusted origin takes in nothing from an untrusted
//   one: its frames are trusted content, which is what makes its app links trustworthy;
// - a "mailto:" link that the user asked for (a link clicked, a form sent) goes to the
//   desktop's mail program through the shell layer's launcher, once, as the page's outside
//   links do; any other mail navigation (a frame's source, a script, a redirect) opens
//   nothing; none is ever shown;
// - every other scheme is refused;
// - a link that asks for a new window (target="_blank", as the banners' pages write their web
//   links) opens no window: clicked by a person, an http or https address is tested as above
//   and goes to the user's browser only when it answered (otherwise the user is told that a
//   connection is needed), a mail or phone address goes to the desktop at once, and an app
//   link is taken as above.
// WebKitGTK does not say which frame a navigation is for, so these rules never need to know:
// nothing a frame asks for is ever loaded as the top page except a link the user clicked.
// The decided event goes on to the parent, vetoed or not.
#include <wx/panel.h>
#include <wx/timer.h>
#include <wx/webview.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace MFC_Controls {

class HtmlCtrl : public wxPanel {
public:
    // The text shown when an outside address cannot be reached.
    static constexpr int kNoConnectionString = 171;
    static constexpr std::chrono::milliseconds kReachDeadline{3000};
    // How often a page whose web process ended is loaded again, and the pause before the first
    // time (each later one waits longer).
    static constexpr int kReloadsAfterProcessEnd = 2;
    static constexpr std::chrono::milliseconds kReloadPause{1000};

    HtmlCtrl() = default;
    ~HtmlCtrl() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);
    // Takes the place, size, id and tab position of the parent's child with the id, which is
    // destroyed; false when there is none.
    bool CreateFromStatic(int id, wxWindow* parent);
    // The program's own navigation to an address or a local file.
    void Navigate(const std::string& address);
    // %XX escapes decoded; a '%' without two hexadecimal digits stays as it is.
    static std::string DecodeURL(const std::string& text);

    // Where local files may open from and app links are accepted from: local pages under the
    // folder (a folder given again is kept once; an http or https folder trusts its origin),
    // pages of the origin (scheme, host and port) of the URL.
    void AddTrustedFolder(const std::string& folder);
    void AddTrustedOrigin(const std::string& url);
    bool IsTrustedOrigin(const std::string& pageUrl) const;

    const std::string& GetLastAppText() const { return lastAppText_; }
    bool IsOwnNavigation() const { return !ownAddress_.empty(); }
    wxWebView* GetWebView() const { return view_; }
    // Whether a reachability test is running.
    bool IsTesting() const { return testing_; }
    // Whether the page the program last asked for, or an outside address that answered, has
    // neither loaded nor failed yet.
    bool IsLoading() const { return loading_; }

    // Shows the program's messages; a plain message dialog until the application sets its own.
    static void SetMessageBox(std::function<void(wxWindow*, const std::string&)> show);

protected:
    // Decodes the text, keeps it and sends it to the parent.
    virtual void OnAppCommand(const std::string& text);
    // A page finished loading; nothing here.
    virtual void OnDocumentComplete(const std::string& url) {}
    // Loads the shown page again, bypassing the cache.
    void Reload();

private:
    void OnNavigating(wxWebViewEvent& event);
    void OnNewWindow(wxWebViewEvent& event);
    // Whether the navigation may go on; it may test the address and open it later.
    bool Decide(const std::string& address, bool asked);
    bool DecideWeb(const std::string& address, bool asked);
    bool IsOwn(const std::string& address);
    bool IsTrustedFile(const std::string& url) const;
    void OnCommitted(wxWebViewEvent& event);
    void OnLoaded(wxWebViewEvent& event);
    void OnError(wxWebViewEvent& event);
    void Load(const std::string& address);
    void WatchWebProcess();
    static void OnWebProcessEnded(void* webView, unsigned reason, void* self);
    void WebProcessEnded();
    // Where an outside address that answered its test opens.
    enum class Opening { kHere, kBrowser };
    void TestReachability(const std::string& address, Opening opening);
    void Reached(const std::string& address, Opening opening, bool answered);

    wxWebView* view_ = nullptr;
    // The address of the program's own navigation until WebKit has decided on every request
    // for it (the program may ask for the same page again before the first is decided). Only
    // those decisions take the mark away: the end of a load cannot tell which page ended, since
    // WebKit names it by the address last asked for, which may already be the next page.
    std::string ownAddress_;
    int ownRequests_ = 0;
    // Between a top page load the program started or approved and its commit or failure: its
    // redirects go on untested.
    bool topLoadPending_ = false;
    // From the program's own load (or an approved address) until a page loads or fails.
    bool loading_ = false;
    // The top page last asked for or committed: what shows again when the web process ends.
    std::string shownAddress_;
    // The connection to the web view's "web-process-terminated" signal; 0 when not connected.
    unsigned long processWatch_ = 0;
    // The page whose web process ended, how often in a row, and the pause before it loads again.
    std::string endedAddress_;
    int processEnds_ = 0;
    wxTimer reloadTimer_;
    std::string lastAppText_;
    std::vector<std::filesystem::path> trustedFolders_;
    std::vector<std::string> trustedOrigins_;
    // An outside address that answered and may now be navigated to once.
    std::string approved_;
    // At most one test runs; a navigation asked for meanwhile is dropped.
    bool testing_ = false;
    std::thread tester_;
    // The control while it lives, for the tester's answer queued to the window's thread.
    std::shared_ptr<HtmlCtrl*> alive_ = std::make_shared<HtmlCtrl*>(this);
};

}  // namespace MFC_Controls
