#include "ui/controls/HtmlCtrl.h"

#include <dlfcn.h>
#include <glib-object.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include <algorithm>

#include "platform/inet/Inet.h"
#include "platform/shell/OpenLink.h"
#include "support/core/Ascii.h"
#include "ui/controls/RegisteredMessages.h"
#include "ui/controls/UiResources.h"

namespace MFC_Controls {

namespace {

constexpr char kAppScheme[] = "app:";
constexpr char kFileScheme[] = "file://";
constexpr char kNotShownPage[] =
    "<html><head><title>The page could not be shown</title></head>"
    "<body style=\"font-family:sans-serif\"><p>The page could not be shown.</p></body></html>";
constexpr char kMailScheme[] = "mailto:";

std::function<void(wxWindow*, const std::string&)>& MessageBox() {
    static std::function<void(wxWindow*, const std::string&)> show = [](wxWindow* parent,
                                                                        const std::string& text) {
        wxMessageDialog(parent, wxString::FromUTF8(text), wxS("Varolis"), wxOK).ShowModal();
    };
    return show;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    std::string head = text.substr(0, prefix.size());
    v5r::ToAsciiLower(head);
    return head == prefix;
}

// The empty page the view starts with: its events may come after the program's first
// navigation began, and are neither the program's nor the user's.
bool IsStartPage(const std::string& url) { return StartsWithNoCase(url, "about:"); }

// The kind of the navigation being decided: whether a person started it (a link followed, a form
// sent, by the user's own click or key), read from WebKit's decision before the toolkit's
// handler turns it into an event, which does not carry it. The decision's "navigation-type" is
// WebKitNavigationType: 0 a link clicked, 1 a form submitted, 4 a form resubmitted; a script's
// click() on a link is a link clicked too, so the decision's navigation action must also say
// that a user gesture started it. Every web view runs on the window's thread.
bool& DecidingAsked() {
    static bool asked = false;
    return asked;
}

// WebKit's own calls that read the navigation action of a decision, looked up in the WebKit
// library the toolkit's web view has loaded (the program is not linked with it). Null when
// they cannot be found: no navigation then counts as asked for.
struct NavigationActionCalls {
    using Action = void* (*)(void* decision);
    using UserGesture = gboolean (*)(void* action);
    Action action = nullptr;
    UserGesture userGesture = nullptr;
};

const NavigationActionCalls& ActionCalls() {
    static const NavigationActionCalls calls = [] {
        NavigationActionCalls found;
        for (const char* library : {"libwebkit2gtk-4.0.so.37", "libwebkit2gtk-4.1.so.0"}) {
            void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
            if (!handle) continue;
            found.action = reinterpret_cast<NavigationActionCalls::Action>(
                dlsym(handle, "webkit_navigation_policy_decision_get_navigation_action"));
            found.userGesture = reinterpret_cast<NavigationActionCalls::UserGesture>(
                dlsym(handle, "webkit_navigation_action_is_user_gesture"));
            if (found.action && found.userGesture) break;
        }
        return found;
    }();
    return calls;
}

// Whether the user's own click or key started the navigation of the decision.
bool ByUserGesture(GObject* decision) {
    const NavigationActionCalls& calls = ActionCalls();
    if (!calls.action || !calls.userGesture) return false;
    if (!g_object_class_find_property(G_OBJECT_GET_CLASS(decision), "navigation-action"))
        return false;
    void* action = calls.action(decision);
    return action && calls.userGesture(action);
}

gboolean NoteNavigationKind(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
    DecidingAsked() = false;
    GObject* decision = count > 1 && G_VALUE_HOLDS_OBJECT(&values[1])
                            ? static_cast<GObject*>(g_value_get_object(&values[1]))
                            : nullptr;
    if (!decision ||
        !g_object_class_find_property(G_OBJECT_GET_CLASS(decision), "navigation-type")) {
        return TRUE;
    }
    gint type = -1;
    g_object_get(decision, "navigation-type", &type, nullptr);
    DecidingAsked() = (type == 0 || type == 1 || type == 4) && ByUserGesture(decision);
    return TRUE;
}

// Emission hooks run before any handler of the signal, the toolkit's included.
void WatchNavigationKinds(void* webView) {
    static bool watching = false;
    if (watching || !webView || !G_IS_OBJECT(webView)) return;
    const guint signal = g_signal_lookup("decide-policy", G_OBJECT_TYPE(webView));
    if (signal == 0) return;
    g_signal_add_emission_hook(signal, 0, NoteNavigationKind, nullptr, nullptr);
    watching = true;
}

// Whether a person started the navigation being decided now; taken once.
bool TakeAsked() {
    const bool asked = DecidingAsked();
    DecidingAsked() = false;
    return asked;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The file a file URL names, made absolute and free of "." and ".."; a URL that names a host
// gives a relative path, which is inside no folder.
std::filesystem::path FileOf(const std::string& url) {
    std::string rest = url.substr(sizeof kFileScheme - 1);
    const std::size_t cut = rest.find_first_of("?#");
    if (cut != std::string::npos) rest.resize(cut);
    return std::filesystem::path(HtmlCtrl::DecodeURL(rest)).lexically_normal();
}

// The file with every symbolic link on its way followed.
std::filesystem::path Resolved(const std::filesystem::path& file) {
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(file, error);
    return error ? std::filesystem::path() : resolved;
}

// "scheme://host:port" of an http or https URL; empty for any other.
std::string OriginOf(const std::string& url) {
    const std::optional<platform::inet::UrlParts> parts = platform::inet::ParseUrl(url);
    if (!parts) return {};
    return parts->scheme + "://" + parts->host + ":" + std::to_string(parts->port);
}

bool IsWeb(const std::string& url) { return !OriginOf(url).empty(); }

// The same address but for the escapes and a final '/' that the web view may add or take away.
bool SameAddress(const std::string& a, const std::string& b) {
    std::string left = HtmlCtrl::DecodeURL(a);
    std::string right = HtmlCtrl::DecodeURL(b);
    if (!left.empty() && left.back() == '/') left.pop_back();
    if (!right.empty() && right.back() == '/') right.pop_back();
    return left == right;
}

bool Inside(const std::filesystem::path& file, const std::filesystem::path& folder) {
    const auto [end, unused] =
        std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    static_cast<void>(unused);
    return end == folder.end();
}

}  // namespace

HtmlCtrl::~HtmlCtrl() {
    *alive_ = nullptr;
    if (view_ && processWatch_ != 0)
        g_signal_handler_disconnect(view_->GetNativeBackend(), processWatch_);
    if (tester_.joinable()) tester_.join();
}

bool HtmlCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
    if (!wxPanel::Create(parent, id, pos, size, wxBORDER_NONE)) return false;
    view_ = wxWebView::New(this, wxID_ANY);
    if (!view_) return false;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(view_, 1, wxEXPAND);
    SetSizer(sizer);
    WatchNavigationKinds(view_->GetNativeBackend());
    WatchWebProcess();
    reloadTimer_.SetOwner(this);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { Load(endedAddress_); }, reloadTimer_.GetId());
    view_->Bind(wxEVT_WEBVIEW_NAVIGATING, &HtmlCtrl::OnNavigating, this);
    view_->Bind(wxEVT_WEBVIEW_NEWWINDOW, &HtmlCtrl::OnNewWindow, this);
    view_->Bind(wxEVT_WEBVIEW_NAVIGATED, &HtmlCtrl::OnCommitted, this);
    view_->Bind(wxEVT_WEBVIEW_LOADED, &HtmlCtrl::OnLoaded, this);
    view_->Bind(wxEVT_WEBVIEW_ERROR, &HtmlCtrl::OnError, this);
    Layout();
    return true;
}

bool HtmlCtrl::CreateFromStatic(int id, wxWindow* parent) {
    wxWindow* placeholder = parent->FindWindow(id);
    if (!placeholder || placeholder->GetParent() != parent) return false;
    const wxRect rect = placeholder->GetRect();
    const bool created = Create(parent, id, rect.GetPosition(), rect.GetSize());
    if (created) MoveAfterInTabOrder(placeholder);
    placeholder->Destroy();
    return created;
}

void HtmlCtrl::Navigate(const std::string& address) {
    processEnds_ = 0;
    reloadTimer_.Stop();
    Load(address);
}

void HtmlCtrl::Load(const std::string& address) {
    if (!view_) return;
    const bool local =
        address.find("://") == std::string::npos && !StartsWithNoCase(address, kAppScheme);
    const wxString url = local ? wxFileName::FileNameToURL(wxFileName(wxString::FromUTF8(address)))
                               : wxString::FromUTF8(address);
    const std::string asked = url.utf8_string();
    if (ownRequests_ > 0 && SameAddress(asked, ownAddress_)) {
        ++ownRequests_;
    } else {
        ownAddress_ = asked;
        ownRequests_ = 1;
    }
    shownAddress_ = asked;
    loading_ = true;
    view_->LoadURL(url);
}

void HtmlCtrl::Reload() {
    if (!view_) return;
    loading_ = true;
    view_->Reload(wxWEBVIEW_RELOAD_NO_CACHE);
}

// WebKit draws pages in a process of its own; when that process ends (it crashed, or the system
// took it for memory) the view shows nothing until it loads again.
void HtmlCtrl::WatchWebProcess() {
    void* backend = view_->GetNativeBackend();
    if (!backend || !G_IS_OBJECT(backend)) return;
    if (g_signal_lookup("web-process-terminated", G_OBJECT_TYPE(backend)) == 0) return;
    processWatch_ = g_signal_connect(backend, "web-process-terminated",
                                     G_CALLBACK(&HtmlCtrl::OnWebProcessEnded), this);
}

// The page's failed load is reported in the same turn, so the page loads again after it.
void HtmlCtrl::OnWebProcessEnded(void*, guint, gpointer self) {
    auto* control = static_cast<HtmlCtrl*>(self);
    control->CallAfter([alive = control->alive_] {
        if (*alive) (*alive)->WebProcessEnded();
    });
}

// A page that ends the web process each time it loads (a frame sent to a local file did, in
// some WebKit versions) would be loaded again without end: it is loaded again at most
// kReloadsAfterProcessEnd times, each after a longer pause, and then the page saying that it
// could not be shown takes its place.
void HtmlCtrl::WebProcessEnded() {
    if (shownAddress_.empty()) return;
    if (shownAddress_ != endedAddress_) {
        endedAddress_ = shownAddress_;
        processEnds_ = 0;
    }
    if (++processEnds_ > kReloadsAfterProcessEnd) {
        reloadTimer_.Stop();
        shownAddress_.clear();
        loading_ = false;
        view_->SetPage(wxString::FromUTF8(kNotShownPage), wxString());
        return;
    }
    reloadTimer_.StartOnce(static_cast<int>(kReloadPause.count()) * processEnds_);
}

std::string HtmlCtrl::DecodeURL(const std::string& text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int high = text[i] == '%' && i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
        if (low < 0) {
            decoded += text[i];
            continue;
        }
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

void HtmlCtrl::AddTrustedFolder(const std::string& folder) {
    if (IsWeb(folder)) return AddTrustedOrigin(folder);
    std::filesystem::path normal =
        std::filesystem::absolute(std::filesystem::path(folder)).lexically_normal();
    // A folder named with a final separator ends in an empty part, which no file has.
    if (!normal.has_filename()) normal = normal.parent_path();
    normal = Resolved(normal);
    if (normal.empty()) return;
    if (std::find(trustedFolders_.begin(), trustedFolders_.end(), normal) != trustedFolders_.end())
        return;
    trustedFolders_.push_back(normal);
}

void HtmlCtrl::AddTrustedOrigin(const std::string& url) {
    const std::string origin = OriginOf(url);
    if (origin.empty()) return;
    if (std::find(trustedOrigins_.begin(), trustedOrigins_.end(), origin) != trustedOrigins_.end())
        return;
    trustedOrigins_.push_back(origin);
}

bool HtmlCtrl::IsTrustedFile(const std::string& url) const {
    if (!StartsWithNoCase(url, kFileScheme)) return false;
    const std::filesystem::path file = FileOf(url);
    if (!file.is_absolute()) return false;
    const std::filesystem::path resolved = Resolved(file);
    return !resolved.empty() &&
           std::any_of(trustedFolders_.begin(), trustedFolders_.end(),
                       [&](const auto& folder) { return Inside(resolved, folder); });
}

bool HtmlCtrl::IsTrustedOrigin(const std::string& pageUrl) const {
    if (StartsWithNoCase(pageUrl, kFileScheme)) return IsTrustedFile(pageUrl);
    const std::string origin = OriginOf(pageUrl);
    return !origin.empty() && std::find(trustedOrigins_.begin(), trustedOrigins_.end(), origin) !=
                                  trustedOrigins_.end();
}

void HtmlCtrl::SetMessageBox(std::function<void(wxWindow*, const std::string&)> show) {
    MessageBox() = std::move(show);
}

void HtmlCtrl::OnAppCommand(const std::string& text) {
    lastAppText_ = DecodeURL(text);
    RegisteredMessageEvent app(HTMLCTRL_MESSAGE_APP_JX, this);
    app.controlId = GetId();
    app.text = lastAppText_;
    RegisteredMessages::SendToParent(this, app);
}

void HtmlCtrl::OnNavigating(wxWebViewEvent& event) {
    // The decided navigation goes on to the parent.
    event.Skip();
    const bool asked = TakeAsked();
    const std::string address = event.GetURL().utf8_string();
    if (IsStartPage(address)) return;
    if (!StartsWithNoCase(address, kAppScheme) && IsOwn(address)) {
        topLoadPending_ = true;
        return;
    }
    if (!Decide(address, asked)) event.Veto();
}

void HtmlCtrl::OnNewWindow(wxWebViewEvent& event) {
    const bool asked = TakeAsked();
    const std::string address = event.GetURL().utf8_string();
    if (StartsWithNoCase(address, kAppScheme)) {
        Decide(address, asked);
        return;
    }
    if (!asked || !platform::shell::IsOutsideLink(address)) return;
    // A web address in a new window is tested as the page's own outside links are; a mail or
    // phone address needs no connection to be handed on.
    if (IsWeb(address)) {
        TestReachability(address, Opening::kBrowser);
        return;
    }
    platform::shell::OpenOutsideLink(address);
}

bool HtmlCtrl::IsOwn(const std::string& address) {
    if (ownRequests_ == 0 || !SameAddress(address, ownAddress_)) return false;
    if (--ownRequests_ == 0) ownAddress_.clear();
    return true;
}

bool HtmlCtrl::Decide(const std::string& address, bool asked) {
    if (StartsWithNoCase(address, kAppScheme)) {
        if (IsTrustedOrigin(view_->GetCurrentURL().utf8_string())) {
            OnAppCommand(address.substr(sizeof kAppScheme - 1));
        }
        return false;
    }
    if (StartsWithNoCase(address, kFileScheme)) return IsTrustedFile(address);
    // A mail link the user followed opens the mail program, once, as every outside link of
    // the program does; a frame's source, a script or a redirect opens nothing. The web view
    // never shows it.
    if (StartsWithNoCase(address, kMailScheme)) {
        if (asked) platform::shell::OpenOutsideLink(address);
        return false;
    }
    if (IsWeb(address)) return DecideWeb(address, asked);
    return false;
}

bool HtmlCtrl::DecideWeb(const std::string& address, bool asked) {
    if (address == approved_) {
        approved_.clear();
        topLoadPending_ = true;
        return true;
    }
    if (asked) {
        TestReachability(address, Opening::kHere);
        return false;
    }
    if (topLoadPending_) return true;
    return !IsTrustedOrigin(view_->GetCurrentURL().utf8_string()) || IsTrustedOrigin(address);
}

void HtmlCtrl::TestReachability(const std::string& address, Opening opening) {
    if (testing_) return;
    testing_ = true;
    if (tester_.joinable()) tester_.join();
    const std::shared_ptr<HtmlCtrl*> self = alive_;
    tester_ = std::thread([address, opening, self]() {
        bool answered = false;
        try {
            platform::inet::Session session("Varolis");
            session.SetStallTimeout(kReachDeadline);
            platform::inet::Request request(session, platform::inet::Method::Head, address, {});
            request.Send();
            request.Close();
            answered = true;
        } catch (const std::exception&) {
            answered = false;
        }
        // The guard is read on the window's thread only, where the control clears it.
        wxTheApp->CallAfter([self, address, opening, answered]() {
            if (*self) (*self)->Reached(address, opening, answered);
        });
    });
}

void HtmlCtrl::Reached(const std::string& address, Opening opening, bool answered) {
    // The tester that reported has nothing left to do but return.
    if (tester_.joinable()) tester_.join();
    testing_ = false;
    if (!answered) {
        MessageBox()(this, UiResources::LoadString(kNoConnectionString));
        return;
    }
    if (opening == Opening::kBrowser) {
        platform::shell::OpenOutsideLink(address);
        return;
    }
    RegisteredMessageEvent url(HTMLCTRL_MESSAGE_URL_JX, this);
    url.controlId = GetId();
    url.text = address;
    RegisteredMessages::SendToParent(this, url);
    approved_ = address;
    loading_ = true;
    view_->LoadURL(wxString::FromUTF8(address));
}

void HtmlCtrl::OnCommitted(wxWebViewEvent& event) {
    topLoadPending_ = false;
    event.Skip();
}

void HtmlCtrl::OnLoaded(wxWebViewEvent& event) {
    const std::string url = event.GetURL().utf8_string();
    if (IsStartPage(url)) return;
    shownAddress_ = url;
    // Another page shown: its web process's ends are counted afresh.
    if (url != endedAddress_) processEnds_ = 0;
    topLoadPending_ = false;
    loading_ = false;
    OnDocumentComplete(url);
}

void HtmlCtrl::OnError(wxWebViewEvent& event) {
    const std::string url = event.GetURL().utf8_string();
    if (IsStartPage(url)) return;
    // A load given up for the next request (the same page asked for again, say) leaves that
    // request pending.
    if (event.GetInt() == wxWEBVIEW_NAV_ERR_USER_CANCELLED) return;
    topLoadPending_ = false;
    loading_ = false;
}

}  // namespace MFC_Controls
