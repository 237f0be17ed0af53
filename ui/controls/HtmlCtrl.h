#pragma once
// The program's web control: a web view (WebKitGTK) filling a child window. Links beginning
// "app:" are never followed: from the program's own local pages and the catalogue's hosts
// their decoded text goes to the parent (HTMLCTRL_MESSAGE_APP_JX); from anywhere else they are
// refused. An outside "http://" navigation that the program did not start is first tested for
// reachability on a worker thread with a short deadline; the window goes on meanwhile, and the
// navigation follows, announced to the parent (HTMLCTRL_MESSAGE_URL_JX), only when the address
// answered. Otherwise the user is told that a connection is needed.

#include <wx/panel.h>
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

    // Where app links are accepted from: local pages under the folder (a folder given again is
    // kept once), pages of the host.
    void AddTrustedFolder(const std::filesystem::path& folder);
    void AddTrustedHost(const std::string& host);
    bool IsTrustedOrigin(const std::string& pageUrl) const;

    const std::string& GetLastAppText() const { return lastAppText_; }
    bool IsOwnNavigation() const { return ownNavigation_; }
    wxWebView* GetWebView() const { return view_; }
    // Whether a reachability test is running.
    bool IsTesting() const { return testing_; }

    // Shows the program's messages; a plain message dialog until the application sets its own.
    static void SetMessageBox(std::function<void(wxWindow*, const std::string&)> show);

protected:
    // Decodes the text, keeps it and sends it to the parent.
    virtual void OnAppCommand(const std::string& text);
    // A page finished loading; nothing here.
    virtual void OnDocumentComplete(const std::string& url) {}

private:
    void OnNavigating(wxWebViewEvent& event);
    void OnLoaded(wxWebViewEvent& event);
    void OnError(wxWebViewEvent& event);
    void TestReachability(const std::string& address);
    void Reached(const std::string& address, bool answered);

    wxWebView* view_ = nullptr;
    bool ownNavigation_ = false;
    std::string lastAppText_;
    std::vector<std::filesystem::path> trustedFolders_;
    std::vector<std::string> trustedHosts_;
    // An outside address that answered and may now be navigated to once.
    std::string approved_;
    // At most one test runs; a navigation asked for meanwhile is dropped.
    bool testing_ = false;
    std::thread tester_;
    // The control while it lives, for the tester's answer queued to the window's thread.
    std::shared_ptr<HtmlCtrl*> alive_ = std::make_shared<HtmlCtrl*>(this);
};

}  // namespace MFC_Controls
