// The sample catalogue as it is built, served online by a plain static web server on
// 127.0.0.1 (nginx, and Python's http.server, which sends whole files for byte ranges): the
// program started on its yellow pages there tells once that the local parent and historical
// catalogues the catalogue names are left out, opens the book, and turns to a page typed in the
// page box. Every file the program asks the server for is there in the letter case asked for.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wx/uiaction.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "book/sections/Section.h"
#include "tests/testing/NginxServer.h"
#include "tests/testing/Peers.h"
#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/app/KvFrame.h"
#include "ui/controls/skin/KvLabel.h"
#include "ui/view/KvView.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using varolis::testing::ModalAnswers;
using varolis::testing::PumpUntil;

// Python's http.server over a folder, each request logged as `"GET /path HTTP/1.1" 404 -`.
class PythonHttpServer {
public:
    // Returns as soon as the process is started, perhaps before it accepts connections, so a
    // caller polls Listening() before the first request. The port is chosen first because both the
    // command line and Url() need it. The log lies beside the root folder, not inside it, so it is
    // not among the files served.
    PythonHttpServer() : port_(varolis::testing::FreePort()) {
        fs::create_directories(Root());
        pid_ =
            varolis::testing::StartProgram({"python3", "-m", "http.server", std::to_string(port_),
                                            "--bind", "127.0.0.1", "--directory", Root().string()},
                                           dir_ / "log");
    }
    // Members are destroyed after this body, so dir_, with the root and the log, is still there
    // while the process is told to end and waited for.
    ~PythonHttpServer() {
        kill(pid_, SIGTERM);
        varolis::testing::WaitProgram(pid_);
    }
    // A copy would signal and wait for the same process a second time.
    PythonHttpServer(const PythonHttpServer&) = delete;
    PythonHttpServer& operator=(const PythonHttpServer&) = delete;

    fs::path Root() const { return dir_ / "root"; }
    std::string Url(const std::string& name) const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + name;
    }
    // Makes one TCP connection to the port and closes it without sending a request; a refused
    // connection means the server is not up yet. Meant to be called repeatedly, as SetUp does
    // through PumpUntil.
    bool Listening() const {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port_));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool connected =
            connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        return connected;
    }
    // The paths of the requests answered with 404.
    std::vector<std::string> NotFound() const {
        std::vector<std::string> missing;
        std::istringstream log(varolis::testing::ScratchDir::Read(dir_ / "log"));
        for (std::string line; std::getline(log, line);) {
            // In `"GET /books/a.kva HTTP/1.1" 404 -` this finds the opening quote, and `end` the
            // space before HTTP/. The path starts after the first space past the quote, which
            // gives /books/a.kva.
            const std::size_t request = line.find('"');
            const std::size_t end = line.find(" HTTP/", request);
            // Searching from npos yields npos, so a line with no quote is dropped here too. That
            // covers the separate "code 404, message ..." line Python logs for the same failure,
            // and each missing file is counted once per request.
            if (request == std::string::npos || end == std::string::npos) continue;
            // The search starts at the end of the path, so a 404 within the path itself does not
            // count as the status.
            if (line.find("\" 404 ", end) == std::string::npos) continue;
            const std::size_t path = line.find(' ', request) + 1;
            missing.push_back(line.substr(path, end - path));
        }
        return missing;
    }

private:
    varolis::testing::ScratchDir dir_;
    int port_;
    pid_t pid_ = 0;
};

enum class Server { kNginx, kPython };

// Runs the test once per server. SetUp creates just one of nginx and python, and the helpers below
// tell the servers apart by which pointer is set.
class OnlineSample : public varolis::testing::SampleFrameTest,
                     public ::testing::WithParamInterface<Server> {
protected:
    void SetUp() override {
        if (GetParam() == Server::kNginx) {
            nginx = std::make_unique<varolis::testing::NginxServer>();
        } else {
            VAROLIS_REQUIRE_PROGRAMS("python3");
            python = std::make_unique<PythonHttpServer>();
            // A failed wait leaves SetUp at once, and GoogleTest then skips the test body but
            // still calls TearDown.
            ASSERT_TRUE(PumpUntil([this] { return python->Listening(); },
                                  "Python's http.server listening", 60s));
        }
        // Only the books folder is copied, under the same name, so the catalogue's address starts
        // with books/ and the sample's parent and history folders are not on the server.
        fs::copy(fs::path(VAROLIS_SAMPLE_DIR) / "books", Root() / "books",
                 fs::copy_options::recursive);
    }
    void TearDown() override {
        // The answers are shared by the whole process, so an expectation left by a failed test
        // must not reach the next one.
        ModalAnswers::Instance().Clear();
        SampleFrameTest::TearDown();
    }
    fs::path Root() const { return nginx ? nginx->Root() : python->Root(); }
    std::string Url(const std::string& name) const {
        return nginx ? nginx->Url(name) : python->Url(name);
    }
    std::vector<std::string> NotFound() const {
        if (python) return python->NotFound();
        std::vector<std::string> missing;
        for (const auto& request : nginx->Requests()) {
            if (request.status == 404) missing.push_back(request.target);
        }
        return missing;
    }
    std::string Box() { return view().GetPageBox()->GetValue().utf8_string(); }

    std::unique_ptr<varolis::testing::NginxServer> nginx;
    std::unique_ptr<PythonHttpServer> python;
};

TEST_P(OnlineSample, OpensWithoutItsLocalLinkedCataloguesAndTurnsToATypedPage) {
    std::vector<std::string> told;
    // One message only: a second dialog would be one nobody expects, and fail the test.
    ModalAnswers::Instance().ExpectShown([&told](wxDialog& dialog) {
        // A dialog without this label adds nothing to `told`, and the comparison of the texts
        // below then fails.
        if (auto* label = dynamic_cast<MFC_Controls::KvLabel*>(dialog.FindWindow(1096)))
            told.push_back(label->GetText());
        ModalAnswers::Click(dialog, 1);
    });
    // The expected dialog is registered before this call because the message can appear while the
    // catalogue is still opening.
    frame = varolis::testing::StartFrame(document, Url("books/_bksinst.kva"), "yel", "Listings",
                                         wxSize(1000, 800));
    ASSERT_NE(frame, nullptr) << "the online catalogue should open";
    ASSERT_TRUE(
        PumpUntil([this] { return !view().IsReadingPlace(); }, "the yellow pages read", 120s));
    const fs::path sample(VAROLIS_SAMPLE_DIR);
    // The paths expected are those of the local sample folder, not of the server's root. Comparing
    // the whole vector checks the wording and that it was told exactly once.
    EXPECT_EQ(told,
              std::vector<std::string>{
                  "Unable to access data at:\n\n" + (sample / "parent" / "_bksinst.kva").string() +
                  "\n" + (sample / "history" / "_bksinst.kva").string() +
                  "\n\nA catalogue on a server can only lead to catalogues on the same "
                  "server."});
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
    ASSERT_NE(view().GetSection(), nullptr);
    EXPECT_EQ(view().GetSection()->GetName(), "Listings");

    // The small sample's listings run from Y-1 on the fourth page to Y-14.
    ClickAt(view().GetPageBox()->GetScreenRect().GetPosition() + wxPoint(8, 8));
    // The keys go to whatever has the focus, so the click into the page box has to come first.
    mouse.Text("Y-12");
    mouse.Char(WXK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return !view().IsReadingPlace() && Box() == "Y-12"; },
                          "page Y-12 shown", 120s));
    // The index counts from zero: Y-1 on the fourth page is 3, so Y-12, eleven pages on, is 14.
    // The box alone would not prove the turn, since it holds the typed text as well.
    EXPECT_EQ(view().GetPageIndex(), 14);
    varolis::testing::SettleBanners(view());
    // The server's name is part of the picture's name, so the two runs do not overwrite each
    // other's.
    varolis::testing::SaveForInspection(
        varolis::testing::GrabWindow(*frame),
        std::string("online-sample-y12-") + (nginx ? "nginx" : "python"));
    // Checked last, to take in the requests of both the opening and the page turn. Comparing with
    // an empty list makes a failure print the missing paths.
    EXPECT_EQ(NotFound(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Servers, OnlineSample, ::testing::Values(Server::kNginx, Server::kPython),
                         [](const ::testing::TestParamInfo<Server>& info) {
                             // GoogleTest appends this to the test's name and accepts only
                             // letters, digits and underscores there.
                             return std::string(info.param == Server::kNginx ? "Nginx"
                                                                             : "PythonHttpServer");
                         });

}  // namespace
