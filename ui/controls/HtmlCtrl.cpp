#include "ui/controls/HtmlCtrl.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include <algorithm>

#include "platform/inet/Inet.h"
#include "support/core/Ascii.h"
#include "ui/controls/RegisteredMessages.h"
#include "ui/controls/UiResources.h"

namespace MFC_Controls {

namespace {

constexpr char kAppScheme[] = "app:";
constexpr char kHttp[] = "http://";
constexpr char kFileScheme[] = "file://";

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

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The file a file URL names, made absolute and free of "." and "..".
std::filesystem::path FileOf(const std::string& url) {
    std::string rest = HtmlCtrl::DecodeURL(url.substr(sizeof kFileScheme - 1));
    const std::size_t cut = rest.find_first_of("?#");
    if (cut != std::string::npos) rest.resize(cut);
    return std::filesystem::path(rest).lexically_normal();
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
    if (tester_.joinable()) tester_.join();
}

bool HtmlCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
    if (!wxPanel::Create(parent, id, pos, size, wxBORDER_NONE)) return false;
    view_ = wxWebView::New(this, wxID_ANY);
    if (!view_) return false;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(view_, 1, wxEXPAND);
    SetSizer(sizer);
    view_->Bind(wxEVT_WEBVIEW_NAVIGATING, &HtmlCtrl::OnNavigating, this);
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
    if (!view_) return;
    ownNavigation_ = true;
    const bool local =
        address.find("://") == std::string::npos && !StartsWithNoCase(address, kAppScheme);
    const wxString url = local ? wxFileName::FileNameToURL(wxFileName(wxString::FromUTF8(address)))
                               : wxString::FromUTF8(address);
    view_->LoadURL(url);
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

void HtmlCtrl::AddTrustedFolder(const std::filesystem::path& folder) {
    const std::filesystem::path normal = std::filesystem::absolute(folder).lexically_normal();
    if (std::find(trustedFolders_.begin(), trustedFolders_.end(), normal) != trustedFolders_.end()) return;
    trustedFolders_.push_back(normal);
}

void HtmlCtrl::AddTrustedHost(const std::string& host) {
    std::string lower = host;
    v5r::ToAsciiLower(lower);
    trustedHosts_.push_back(lower);
}

bool HtmlCtrl::IsTrustedOrigin(const std::string& pageUrl) const {
    if (StartsWithNoCase(pageUrl, kFileScheme)) {
        const std::filesystem::path file = FileOf(pageUrl);
        return std::any_of(trustedFolders_.begin(), trustedFolders_.end(),
                           [&](const auto& folder) { return Inside(file, folder); });
    }
    const std::optional<platform::inet::UrlParts> parts = platform::inet::ParseUrl(pageUrl);
    if (!parts) return false;
    std::string host = parts->host;
    v5r::ToAsciiLower(host);
    return std::find(trustedHosts_.begin(), trustedHosts_.end(), host) != trustedHosts_.end();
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
    const std::string address = event.GetURL().utf8_string();
    if (IsStartPage(address)) return;
    const bool own = ownNavigation_;
    ownNavigation_ = false;
    if (StartsWithNoCase(address, kAppScheme)) {
        event.Veto();
        if (IsTrustedOrigin(view_->GetCurrentURL().utf8_string())) {
            OnAppCommand(address.substr(sizeof kAppScheme - 1));
        }
        return;
    }
    if (own || address.rfind(kHttp, 0) != 0) return;
    if (address == approved_) {
        approved_.clear();
        return;
    }
    event.Veto();
    TestReachability(address);
}

void HtmlCtrl::TestReachability(const std::string& address) {
    if (testing_) return;
    testing_ = true;
    if (tester_.joinable()) tester_.join();
    const std::shared_ptr<HtmlCtrl*> self = alive_;
    tester_ = std::thread([address, self]() {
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
        wxTheApp->CallAfter([self, address, answered]() {
            if (*self) (*self)->Reached(address, answered);
        });
    });
}

void HtmlCtrl::Reached(const std::string& address, bool answered) {
    // The tester that reported has nothing left to do but return.
    if (tester_.joinable()) tester_.join();
    testing_ = false;
    if (!answered) {
        MessageBox()(this, UiResources::LoadString(kNoConnectionString));
        return;
    }
    RegisteredMessageEvent url(HTMLCTRL_MESSAGE_URL_JX, this);
    url.controlId = GetId();
    url.text = address;
    RegisteredMessages::SendToParent(this, url);
    approved_ = address;
    view_->LoadURL(wxString::FromUTF8(address));
}

void HtmlCtrl::OnLoaded(wxWebViewEvent& event) {
    const std::string url = event.GetURL().utf8_string();
    if (IsStartPage(url)) return;
    ownNavigation_ = false;
    OnDocumentComplete(url);
}

void HtmlCtrl::OnError(wxWebViewEvent& event) {
    if (!IsStartPage(event.GetURL().utf8_string())) ownNavigation_ = false;
}

}  // namespace MFC_Controls
