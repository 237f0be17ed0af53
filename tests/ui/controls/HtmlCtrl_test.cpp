#include "ui/controls/HtmlCtrl.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>

#include "platform/shell/OpenLink.h"
#include "tests/testing/InProcessHttpServer.h"
#include "tests/testing/NginxServer.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/controls/TestSkin.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "ui/controls/RegisteredMessages.h"
#include "ui/controls/WebModule.h"

namespace {

using MFC_Controls::HtmlCtrl;
using varolis::testing::NginxServer;
using varolis::testing::Pump;
using varolis::testing::PumpUntil;

// Two links filling the top of the page: an app link and an outside link, which asks for a
// window of its own when a target is given ("_blank", as the banners' pages write theirs).
std::string LinkPage(const std::string& outside, const std::string& target = "") {
    return "<html><body style=\"margin:0\">"
           "<a href=\"app:book=Yellow%20Pages&amp;page=3\" "
           "style=\"display:block;width:400px;height:80px;background:#8c8\">app</a>"
           "<a href=\"" +
           outside + "\"" + (target.empty() ? "" : " target=\"" + target + "\"") +
           " style=\"display:block;width:400px;height:80px;background:#c88\">out</a>"
           "</body></html>";
}

// The two roads of an outside link: the page itself, and a new window.
const std::string kLinkTargets[] = {"", "_blank"};

// The arguments of every program the shell layer starts while it lives, caught so nothing
// opens.
class CaughtLaunches {
public:
    CaughtLaunches() {
        platform::shell::SetLauncher([this](const std::vector<std::string>& arguments) {
            launched.push_back(arguments);
            return true;
        });
    }
    ~CaughtLaunches() { platform::shell::SetLauncher({}); }
    CaughtLaunches(const CaughtLaunches&) = delete;
    CaughtLaunches& operator=(const CaughtLaunches&) = delete;

    std::vector<std::vector<std::string>> launched;
};

// An address on 127.0.0.1 where nothing listens: a port just given up by a socket.
std::string ClosedAddress(const std::string& name) {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/" + name;
}

// Pumps until the condition holds: pages load in WebKit's own process.
bool WaitFor(const std::function<bool()>& condition) { return PumpUntil(condition); }

TEST(DecodeURL, EscapesBecomeTheirBytesAndBrokenOnesStay) {
    const std::pair<std::string, std::string> cases[] = {
        {"a%20b", "a b"}, {"%41%42", "AB"},       {"50%", "50%"}, {"%4", "%4"},
        {"%zz1", "%zz1"}, {"%c3%a9", "\xc3\xa9"}, {"", ""}};
    for (const auto& [text, decoded] : cases) EXPECT_EQ(HtmlCtrl::DecodeURL(text), decoded) << text;
}

class HtmlCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        HtmlCtrl::SetMessageBox(
            [this](wxWindow*, const std::string& text) { messages_.push_back(text); });
        frame_ = new wxFrame(nullptr, wxID_ANY, wxS("web"), wxPoint(0, 0), wxSize(500, 400));
        panel_ = new wxPanel(frame_);
        new wxPanel(panel_, 1001, wxPoint(10, 10), wxSize(450, 300));
        html_ = new HtmlCtrl;
        ASSERT_TRUE(html_->CreateFromStatic(1001, panel_));
        panel_->Bind(HTMLCTRL_MESSAGE_APP_JX, [this](RegisteredMessageEvent& event) {
            apps_.push_back(event.text);
            EXPECT_EQ(event.controlId, 1001);
        });
        panel_->Bind(HTMLCTRL_MESSAGE_URL_JX,
                     [this](RegisteredMessageEvent& event) { urls_.push_back(event.text); });
        html_->GetWebView()->Bind(wxEVT_WEBVIEW_LOADED, [this](wxWebViewEvent& event) {
            loaded_.push_back(event.GetURL().utf8_string());
            event.Skip();
        });
        html_->GetWebView()->Bind(wxEVT_WEBVIEW_ERROR, [this](wxWebViewEvent& event) {
            ++errors_;
            event.Skip();
        });
        // The control's decisions reach its parent, as the control made them.
        html_->Bind(wxEVT_WEBVIEW_NAVIGATING, [this](wxWebViewEvent& event) {
            decisions_.push_back({event.GetURL().utf8_string(), event.IsAllowed()});
            event.Skip();
        });
        html_->AddTrustedOrigin(server_.Url(""));
        std::filesystem::create_directories(local_.path() / "help");
        html_->AddTrustedFolder(local_.path() / "help");
        frame_->Show();
        Pump();
    }
    void TearDown() override {
        varolis::testing::CloseFrame(frame_);
        HtmlCtrl::SetMessageBox([](wxWindow*, const std::string&) {});
    }
    // Loads the address and waits until it has loaded. The empty start page's own "loaded" can
    // come after the navigation began, and a click then would land on the empty page.
    void Load(const std::string& address) {
        const std::size_t before = loaded_.size();
        html_->Navigate(address);
        ASSERT_TRUE(WaitFor([&] {
            return std::any_of(loaded_.begin() + static_cast<std::ptrdiff_t>(before), loaded_.end(),
                               [](const std::string& url) { return url.rfind("about:", 0) != 0; });
        })) << address;
        Pump();
    }
    void ClickLink(int which) {
        sim_.MouseMove(html_->ClientToScreen(wxPoint(100, 40 + 80 * which)));
        Pump();
        sim_.MouseClick();
        Pump();
    }
    std::string LocalHost(const std::string& name) const {
        return "http://localhost:" + std::to_string(server_.Port()) + "/" + name;
    }
    // Waits for the control's decision on the first navigation to the address (compared
    // without its escapes); whether it let the navigation go on.
    bool Allowed(const std::string& address) {
        const auto decided = [&] {
            return std::find_if(decisions_.begin(), decisions_.end(), [&](const auto& d) {
                return HtmlCtrl::DecodeURL(d.first) == address;
            });
        };
        EXPECT_TRUE(WaitFor([&] { return decided() != decisions_.end(); }))
            << "no decision on " << address;
        return decided() != decisions_.end() && decided()->second;
    }
    std::string FileUrl(const std::filesystem::path& file) const {
        return "file://" + file.string();
    }

    NginxServer server_;
    varolis::testing::ScratchDir local_;
    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    HtmlCtrl* html_ = nullptr;
    wxUIActionSimulator sim_;
    std::vector<std::string> apps_;
    std::vector<std::string> urls_;
    std::vector<std::string> loaded_;
    std::vector<std::string> messages_;
    std::vector<std::pair<std::string, bool>> decisions_;
    int errors_ = 0;
};

TEST_F(HtmlCtrlTest, AnAppLinkFromTheCataloguesHostReachesTheParentDecoded) {
    server_.Put("links.html", LinkPage("https://example.invalid/"));
    Load(server_.Url("links.html"));
    EXPECT_EQ(html_->GetRect(), wxRect(10, 10, 450, 300));
    ClickLink(0);
    ASSERT_TRUE(WaitFor([&] { return !apps_.empty(); }));
    EXPECT_EQ(apps_, std::vector<std::string>{"book=Yellow Pages&page=3"});
    EXPECT_EQ(html_->GetLastAppText(), "book=Yellow Pages&page=3");
    EXPECT_EQ(html_->GetWebView()->GetCurrentURL().utf8_string(), server_.Url("links.html"));
}

TEST_F(HtmlCtrlTest, TheSameAppLinkFromAnotherOriginIsRefused) {
    NginxServer otherPort;
    const std::string page = LinkPage("https://example.invalid/");
    server_.Put("links.html", page);
    otherPort.Put("links.html", page);
    for (const std::string& address : {LocalHost("links.html"), otherPort.Url("links.html")}) {
        decisions_.clear();
        Load(address);
        ClickLink(0);
        EXPECT_FALSE(Allowed("app:book=Yellow Pages&page=3")) << address;
        EXPECT_TRUE(apps_.empty()) << address;
        EXPECT_EQ(html_->GetWebView()->GetCurrentURL().utf8_string(), address);
    }
}

TEST_F(HtmlCtrlTest, AppLinksAreAcceptedFromLocalPagesOnlyInsideTheTrustedFolder) {
    std::filesystem::create_directories(local_.path() / "elsewhere");
    local_.Write("help/page.html", LinkPage("https://example.invalid/"));
    local_.Write("elsewhere/page.html", LinkPage("https://example.invalid/"));
    Load((local_.path() / "help" / "page.html").string());
    ClickLink(0);
    ASSERT_TRUE(WaitFor([&] { return apps_.size() == 1; }));
    decisions_.clear();
    Load((local_.path() / "elsewhere" / "page.html").string());
    ClickLink(0);
    EXPECT_FALSE(Allowed("app:book=Yellow Pages&page=3"));
    EXPECT_EQ(apps_.size(), 1u);
    EXPECT_FALSE(html_->IsTrustedOrigin(
        "file://" + (local_.path() / "help" / ".." / "elsewhere" / "page.html").string()));
}

// A book page's script sends the view to a local file: only files inside the trusted folder,
// reached through no link that leads out of it, open.
TEST_F(HtmlCtrlTest, APageOpensLocalFilesOnlyInsideTheTrustedFolder) {
    std::filesystem::create_directories(local_.path() / "outside");
    local_.Write("outside/secret.html", "<html><body>secret</body></html>");
    local_.Write("help/next.html", "<html><body>next</body></html>");
    std::filesystem::create_directory_symlink(local_.path() / "outside",
                                              local_.path() / "help" / "link");
    const struct {
        std::filesystem::path target;
        bool opens;
    } cases[] = {{local_.path() / "outside" / "secret.html", false},
                 {local_.path() / "help" / "link" / "secret.html", false},
                 {"/etc/hostname", false},
                 {local_.path() / "help" / "next.html", true}};
    for (const auto& c : cases) {
        const std::string target = FileUrl(c.target);
        local_.Write("help/cover.html",
                     "<html><body onload=\"location.href='" + target + "'\">cover</body></html>");
        decisions_.clear();
        const std::size_t loads = loaded_.size();
        Load((local_.path() / "help" / "cover.html").string());
        EXPECT_EQ(Allowed(target), c.opens) << target;
        if (c.opens) {
            EXPECT_TRUE(WaitFor([&] { return loaded_.back() == target; })) << target;
            continue;
        }
        EXPECT_EQ(html_->GetWebView()->GetCurrentURL().utf8_string(),
                  FileUrl(local_.path() / "help" / "cover.html"));
        EXPECT_EQ(
            std::count(loaded_.begin() + static_cast<std::ptrdiff_t>(loads), loaded_.end(), target),
            0)
            << target;
    }
}

// A page of a trusted origin holds a frame of another origin whose page, shown on top, would
// send an app link: the frame is not loaded, nor tested, nor opened as the top page.
TEST_F(HtmlCtrlTest, AFrameOfAnotherOriginIsNeitherLoadedNorPromoted) {
    NginxServer hostile;
    hostile.Put("frame.html",
                "<html><body onload=\"location.href='app:book=Hostile'\">frame</body></html>");
    server_.Put("framed.html", "<html><body>book<iframe src=\"" + hostile.Url("frame.html") +
                                   "\"></iframe></body></html>");
    Load(server_.Url("framed.html"));
    EXPECT_FALSE(Allowed(hostile.Url("frame.html")));
    EXPECT_FALSE(html_->IsTesting());
    EXPECT_TRUE(hostile.Requests().empty());
    EXPECT_TRUE(apps_.empty());
    EXPECT_EQ(html_->GetWebView()->GetCurrentURL().utf8_string(), server_.Url("framed.html"));
}

// A link to another origin that the user clicks is tested and opens as the top page, whose
// app links are then refused.
TEST_F(HtmlCtrlTest, AClickedLinkToAnotherOriginOpensOnTopWithoutTrust) {
    NginxServer other;
    other.Put("links.html", LinkPage("https://example.invalid/"));
    server_.Put("links.html", LinkPage(other.Url("links.html")));
    Load(server_.Url("links.html"));
    ClickLink(1);
    ASSERT_TRUE(
        WaitFor([&] { return !loaded_.empty() && loaded_.back() == other.Url("links.html"); }));
    EXPECT_EQ(urls_, std::vector<std::string>{other.Url("links.html")});
    Pump();
    ClickLink(0);
    EXPECT_FALSE(Allowed("app:book=Yellow Pages&page=3"));
    EXPECT_TRUE(apps_.empty());
}

// An outside page's script clicks a link to another host, in a frame of the page and on the page
// itself: no person asked for it, so it is neither tested nor announced (no history entry), and
// it never becomes the top page from a frame.
TEST_F(HtmlCtrlTest, AScriptsClickOnAnOutsidePageIsNotTheUsersAsking) {
    NginxServer outside;
    NginxServer other;
    other.Put("target.html", "<html><body>target</body></html>");
    other.Put("top.html", "<html><body>top</body></html>");
    const auto clicking = [](const std::string& target) {
        return "<html><body><a id=\"go\" href=\"" + target +
               "\">go</a><script>document.getElementById('go').click();</script></body></html>";
    };
    outside.Put("frame.html", clicking(other.Url("target.html")));
    outside.Put("framed.html", "<html><body>outside<iframe src=\"" + outside.Url("frame.html") +
                                   "\"></iframe></body></html>");
    outside.Put("page.html", clicking(other.Url("top.html")));
    const auto gets = [&other](const std::string& target) {
        const auto requests = other.Requests();
        return std::count_if(requests.begin(), requests.end(), [&](const auto& request) {
            return request.method == "GET" && request.target == target;
        });
    };

    Load(outside.Url("framed.html"));
    ASSERT_TRUE(WaitFor([&] { return gets("/target.html") > 0; }))
        << "the frame's own navigation goes on in place";
    Pump();
    EXPECT_EQ(html_->GetWebView()->GetCurrentURL().utf8_string(), outside.Url("framed.html"));

    // On the top page itself the click goes on in place, as any script's navigation does.
    Load(outside.Url("page.html"));
    ASSERT_TRUE(
        WaitFor([&] { return !loaded_.empty() && loaded_.back() == other.Url("top.html"); }));
    EXPECT_FALSE(html_->IsTesting());
    EXPECT_TRUE(urls_.empty()) << "a script's click is announced as the user's";
    for (const auto& request : other.Requests())
        EXPECT_NE(request.method, "HEAD") << request.target;
}

TEST_F(HtmlCtrlTest, OtherSchemesAreRefused) {
    const std::string targets[] = {"data:text/html,<b>data</b>", "ftp://127.0.0.1/file.html"};
    for (const std::string& target : targets) {
        local_.Write("help/cover.html",
                     "<html><body onload=\"location.href='" + target + "'\">cover</body></html>");
        decisions_.clear();
        Load((local_.path() / "help" / "cover.html").string());
        EXPECT_FALSE(Allowed(target)) << target;
    }
}

// A mail link clicked on a page opens the mail program through the shell layer's launcher, as
// the program's other outside links do; the page stays and nothing is tested or announced.
TEST_F(HtmlCtrlTest, AMailLinkOpensTheMailProgramThroughTheLauncher) {
    const CaughtLaunches caught;
    const std::vector<std::vector<std::string>>& launched = caught.launched;
    const std::string mail = "mailto:editor@harbourcity.example?subject=Guide";
    server_.Put("links.html", LinkPage(mail));
    Load(server_.Url("links.html"));
    ClickLink(1);
    ASSERT_TRUE(WaitFor([&] { return !launched.empty(); })) << "the mail program not started";
    Pump();
    EXPECT_EQ(launched, (std::vector<std::vector<std::string>>{{"xdg-open", mail}}));
    EXPECT_EQ(html_->GetWebView()->GetCurrentURL().utf8_string(), server_.Url("links.html"));
    EXPECT_TRUE(urls_.empty());
    EXPECT_TRUE(messages_.empty());
}

// An outside page asks for mail on its own: a frame whose source is a mail address and a timer
// that sends the page to one, again and again. Nothing of that opens the mail program; the
// user's click on a mail link of the same page opens it once.
TEST_F(HtmlCtrlTest, MailOpensOnlyForTheUsersClickOncePerClick) {
    const CaughtLaunches caught;
    const std::vector<std::vector<std::string>>& launched = caught.launched;
    const std::string clicked = "mailto:editor@harbourcity.example?subject=Guide";
    NginxServer outside;
    outside.Put("mail.html",
                "<html><body style=\"margin:0\">"
                "<a href=\"" + clicked + "\" "
                "style=\"display:block;width:400px;height:80px;background:#8c8\">mail</a>"
                "<iframe src=\"mailto:frame@harbourcity.example\" width=\"50\" height=\"20\"></iframe>"
                "<script>var sent = 0; setInterval(function() {"
                "location.href = 'mailto:timer' + (++sent) + '@harbourcity.example'; }, 100);</script>"
                "</body></html>");
    const auto decided = [&](const std::string& prefix) {
        return std::count_if(decisions_.begin(), decisions_.end(),
                             [&](const auto& d) { return d.first.rfind(prefix, 0) == 0; });
    };
    Load(outside.Url("mail.html"));
    ASSERT_TRUE(WaitFor([&] { return decided("mailto:frame@") > 0 && decided("mailto:timer") >= 3; }))
        << "the frame's and the timer's mail navigations were not decided";
    EXPECT_TRUE(launched.empty()) << launched.front().back();
    ClickLink(0);
    ASSERT_TRUE(WaitFor([&] { return !launched.empty(); })) << "the mail program not started";
    // The timer goes on after the click: none of its later navigations opens anything either.
    const auto timerBefore = decided("mailto:timer");
    ASSERT_TRUE(WaitFor([&] { return decided("mailto:timer") >= timerBefore + 3; }));
    EXPECT_EQ(launched, (std::vector<std::vector<std::string>>{{"xdg-open", clicked}}));
    EXPECT_EQ(html_->GetWebView()->GetCurrentURL().utf8_string(), outside.Url("mail.html"));
    EXPECT_TRUE(urls_.empty());
}

// On the page and in a new window alike: the message, the page stays, nothing is announced and
// the user's browser is not started.
TEST_F(HtmlCtrlTest, AnOutsideLinkToAnUnreachableAddressShowsTheMessageAndCancels) {
    const CaughtLaunches browser;
    const std::string closed = ClosedAddress("nothing.html");
    const std::string schemes[] = {closed, "https" + closed.substr(4)};
    for (const std::string& target : kLinkTargets) {
        for (const std::string& address : schemes) {
            messages_.clear();
            server_.Put("links.html", LinkPage(address, target));
            Load(server_.Url("links.html"));
            ClickLink(1);
            ASSERT_TRUE(WaitFor([&] { return !messages_.empty(); })) << address << " " << target;
            EXPECT_EQ(
                messages_.front().rfind("This operation requires a connection to the Internet.", 0),
                0u);
            Pump();
            EXPECT_EQ(html_->GetWebView()->GetCurrentURL().utf8_string(),
                      server_.Url("links.html"));
            EXPECT_TRUE(urls_.empty());
            EXPECT_TRUE(browser.launched.empty()) << browser.launched.front().back();
        }
    }
}

TEST_F(HtmlCtrlTest, AnOutsideLinkThatAnswersIsAnnouncedAndFollowed) {
    server_.Put("next.html", "<html><body>next</body></html>");
    server_.Put("links.html", LinkPage(server_.Url("next.html")));
    Load(server_.Url("links.html"));
    ClickLink(1);
    ASSERT_TRUE(
        WaitFor([&] { return !loaded_.empty() && loaded_.back() == server_.Url("next.html"); }));
    EXPECT_EQ(urls_, std::vector<std::string>{server_.Url("next.html")});
    EXPECT_TRUE(messages_.empty());
    int heads = 0;
    for (const auto& request : server_.Requests()) heads += request.method == "HEAD";
    EXPECT_EQ(heads, 1);
}

// A link asking for a new window is tested the same way; once it answered, the address goes to
// the user's browser, once, and the control stays on its page.
TEST_F(HtmlCtrlTest, AnOutsideLinkForANewWindowThatAnswersOpensInTheUsersBrowser) {
    const CaughtLaunches browser;
    server_.Put("next.html", "<html><body>next</body></html>");
    server_.Put("links.html", LinkPage(server_.Url("next.html"), "_blank"));
    Load(server_.Url("links.html"));
    ClickLink(1);
    ASSERT_TRUE(WaitFor([&] { return !browser.launched.empty(); })) << "the browser not started";
    Pump();
    EXPECT_EQ(browser.launched,
              (std::vector<std::vector<std::string>>{{"xdg-open", server_.Url("next.html")}}));
    int heads = 0;
    for (const auto& request : server_.Requests()) heads += request.method == "HEAD";
    EXPECT_EQ(heads, 1) << "the address was not tested first";
    EXPECT_EQ(html_->GetWebView()->GetCurrentURL().utf8_string(), server_.Url("links.html"));
    EXPECT_TRUE(urls_.empty());
    EXPECT_TRUE(messages_.empty());
    EXPECT_FALSE(html_->IsTesting());
}

TEST_F(HtmlCtrlTest, TheOwnNavigationMarkIsGoneAfterALoadError) {
    html_->Navigate(ClosedAddress("gone.html"));
    ASSERT_TRUE(WaitFor([&] { return errors_ > 0; }));
    EXPECT_FALSE(html_->IsOwnNavigation());
}

// The program asks for a page outside any trusted folder (a picture page it wrote to the
// temporary folder) while the page it asked for before still ends its load: that end, a load
// or a failure, comes before WebKit's decision on the new page, which is the program's own all
// the same and shows. WebKit names the ended load by the address the view asked for last, so
// the end may carry the new page's address as well as the earlier one's.
TEST_F(HtmlCtrlTest, APageAskedForWhileTheEarlierOneEndsItsLoadStillShows) {
    local_.Write("first.html", "<html><body>first</body></html>");
    local_.Write("second.html", "<html><body>second</body></html>");
    const std::string first = FileUrl(local_.path() / "first.html");
    const std::string second = FileUrl(local_.path() / "second.html");
    for (const wxEventType ending : {wxEVT_WEBVIEW_LOADED, wxEVT_WEBVIEW_ERROR}) {
        for (const std::string& named : {first, second}) {
            Load(first);
            decisions_.clear();
            html_->Navigate(second);
            wxWebView& view = *html_->GetWebView();
            wxWebViewEvent late(ending, view.GetId(), wxString::FromUTF8(named), wxString());
            late.SetEventObject(&view);
            view.HandleWindowEvent(late);
            EXPECT_TRUE(Allowed(second)) << "after an end of " << ending << " naming " << named;
            EXPECT_TRUE(WaitFor([&] { return loaded_.back() == second; }))
                << "after an end of " << ending << " naming " << named;
        }
    }
}

// The program asks for a page outside any trusted folder twice before WebKit decides on the
// first request: the second request gives the first up, and both are the program's own, so
// the page shows.
TEST_F(HtmlCtrlTest, APageAskedForTwiceInARowShows) {
    local_.Write("first.html", "<html><body>first</body></html>");
    local_.Write("again.html", "<html><body>again</body></html>");
    Load(FileUrl(local_.path() / "first.html"));
    const std::string again = FileUrl(local_.path() / "again.html");
    decisions_.clear();
    html_->Navigate(again);
    html_->Navigate(again);
    ASSERT_TRUE(WaitFor([&] { return !loaded_.empty() && loaded_.back() == again; }))
        << "the page asked for twice did not show";
    for (const auto& [address, allowed] : decisions_) EXPECT_TRUE(allowed) << address;
    EXPECT_FALSE(html_->IsOwnNavigation());
}

// The web processes this program started: WebKit runs every page in a child process.
std::vector<pid_t> WebProcesses() {
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const std::size_t close = line.rfind(')');
        const std::size_t open = line.find('(');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == getpid() &&
            line.substr(open + 1, close - open - 1).rfind("WebKitWebProces", 0) == 0)
            found.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return found;
}

TEST_F(HtmlCtrlTest, APageWhoseWebProcessEndsIsLoadedAgain) {
    server_.Put("page.html", LinkPage("https://example.invalid/"));
    Load(server_.Url("page.html"));
    const std::vector<pid_t> processes = WebProcesses();
    ASSERT_FALSE(processes.empty()) << "no web process runs the page";
    const std::size_t before = loaded_.size();
    for (const pid_t process : processes) kill(process, SIGKILL);
    ASSERT_TRUE(WaitFor([&] {
        return std::find(loaded_.begin() + static_cast<std::ptrdiff_t>(before), loaded_.end(),
                         server_.Url("page.html")) != loaded_.end();
    })) << "the page was not loaded again after its web process ended";
    ClickLink(0);
    ASSERT_TRUE(WaitFor([&] { return !apps_.empty(); })) << "the loaded page answers no click";
    EXPECT_EQ(apps_.front(), "book=Yellow Pages&page=3");
}

// Kills the web processes running now that were not killed before; how many it killed.
std::size_t KillWebProcesses(std::vector<pid_t>& killed) {
    std::size_t count = 0;
    for (const pid_t process : WebProcesses()) {
        if (std::find(killed.begin(), killed.end(), process) != killed.end()) continue;
        kill(process, SIGKILL);
        killed.push_back(process);
        ++count;
    }
    return count;
}

// The web process of the page ends each time the page has loaded (it is killed here, as a crash
// or the system's memory killer ends it): the page loads again at most twice, each time after a
// pause, and then the page saying that it could not be shown takes its place; the server hears
// of the page no more.
TEST_F(HtmlCtrlTest, APageWhoseWebProcessKeepsEndingLoadsAgainTwiceThenShowsItCouldNotBeShown) {
    server_.Put("page.html", LinkPage("https://example.invalid/"));
    const auto hits = [&] {
        const auto requests = server_.Requests();
        return std::count_if(requests.begin(), requests.end(), [](const auto& request) {
            return request.method == "GET" && request.target == "/page.html";
        });
    };
    Load(server_.Url("page.html"));
    ASSERT_EQ(hits(), 1);
    std::vector<pid_t> killed;
    for (int reload = 1; reload <= HtmlCtrl::kReloadsAfterProcessEnd; ++reload) {
        const std::size_t before = loaded_.size();
        ASSERT_GT(KillWebProcesses(killed), 0u) << "no web process runs the page";
        ASSERT_TRUE(WaitFor([&] {
            return std::find(loaded_.begin() + static_cast<std::ptrdiff_t>(before), loaded_.end(),
                             server_.Url("page.html")) != loaded_.end();
        })) << "load "
            << reload << " after the web process ended";
        EXPECT_EQ(hits(), 1 + reload);
    }
    ASSERT_GT(KillWebProcesses(killed), 0u) << "no web process runs the page";
    ASSERT_TRUE(WaitFor([&] {
        return html_->GetWebView()->GetCurrentTitle() == wxS("The page could not be shown");
    })) << "the page saying it could not be shown";
    // The page that says so is shown: it gets ink, where an ended web process leaves the view
    // empty. Its title comes before its first paint, so the picture is taken until it has ink.
    wxImage shown;
    const auto hasInk = [&] {
        shown = varolis::testing::GrabWindow(*html_);
        for (int y = 0; y < shown.GetHeight(); ++y)
            for (int x = 0; x < shown.GetWidth(); ++x)
                if (varolis::testing::PixelAt(shown, x, y).Red() < 128) return true;
        return false;
    };
    const bool ink = WaitFor(hasInk);
    varolis::testing::SaveForInspection(shown, "html_not_shown");
    EXPECT_EQ(hits(), 1 + HtmlCtrl::kReloadsAfterProcessEnd);
    EXPECT_TRUE(ink) << "the page that says the page could not be shown is not drawn";
    EXPECT_FALSE(html_->IsLoading()) << "the page given up still counts as loading";
}

// A server that holds every page it is asked for until the test lets it go.
class HeldPages {
public:
    HeldPages()
        : server_([this](const varolis::testing::HttpRequest&,
                         varolis::testing::HttpConnection& connection) {
              while (!released_) {
                  if (!connection.Wait(std::chrono::milliseconds(20))) return;
              }
              connection.Send(varolis::testing::HttpReply(200, {"Content-Type: text/html"},
                                                          "<html><body>held</body></html>"));
          }) {}
    std::string Url(const std::string& path) const { return server_.Url(path); }
    bool Asked() const { return server_.RequestCount() > 0; }
    void Release() { released_ = true; }

private:
    std::atomic<bool> released_{false};
    varolis::testing::InProcessHttpServer server_;
};

// The control is loading from the program's asking for a page until the page has loaded or
// failed, however long its server takes.
TEST_F(HtmlCtrlTest, APageIsLoadingFromItsAskingUntilItLoadedOrFailed) {
    HeldPages held;
    html_->AddTrustedOrigin(held.Url("/"));
    EXPECT_FALSE(html_->IsLoading());
    html_->Navigate(held.Url("/held.html"));
    EXPECT_TRUE(html_->IsLoading());
    ASSERT_TRUE(WaitFor([&] { return held.Asked(); }));
    Pump();
    EXPECT_TRUE(html_->IsLoading()) << "not loading while its server holds the page";
    held.Release();
    ASSERT_TRUE(WaitFor([&] { return !html_->IsLoading(); }));
    EXPECT_EQ(loaded_.back(), held.Url("/held.html"));
    html_->Navigate(ClosedAddress("gone.html"));
    EXPECT_TRUE(html_->IsLoading());
    ASSERT_TRUE(WaitFor([&] { return errors_ > 0; }));
    EXPECT_FALSE(html_->IsLoading()) << "still loading after its load failed";
}

// The program asks whether any web control it made is shown on the screen and loading: a
// control loading while hidden is not, and neither is one that has gone.
TEST_F(HtmlCtrlTest, OnlyAShownControlThatIsLoadingCountsAsLoading) {
    using MFC_Controls::WebModule;
    HeldPages held;
    HtmlCtrl* made = WebModule::MakeHtmlCtrl(panel_, 1002, wxPoint(10, 320), wxSize(200, 40));
    ASSERT_NE(made, nullptr);
    made->AddTrustedOrigin(held.Url("/"));
    Pump();
    EXPECT_FALSE(WebModule::AnyShownLoading());
    WebModule::Navigate(*made, held.Url("/held.html"));
    EXPECT_TRUE(WebModule::AnyShownLoading());
    made->Hide();
    EXPECT_FALSE(WebModule::AnyShownLoading()) << "a hidden control counts";
    made->Show();
    EXPECT_TRUE(WebModule::AnyShownLoading());
    made->Destroy();
    EXPECT_FALSE(WebModule::AnyShownLoading()) << "a destroyed control counts";
    held.Release();
    made = WebModule::MakeHtmlCtrl(panel_, 1002, wxPoint(10, 320), wxSize(200, 40));
    ASSERT_NE(made, nullptr);
    made->AddTrustedOrigin(held.Url("/"));
    WebModule::Navigate(*made, held.Url("/held.html"));
    EXPECT_TRUE(WebModule::AnyShownLoading());
    ASSERT_TRUE(WaitFor([&] { return !WebModule::AnyShownLoading(); }))
        << "still loading after the page loaded";
}

}  // namespace
