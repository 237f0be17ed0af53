#include <gtest/gtest.h>
#include <wx/dialog.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "book/Archive.h"
#include "indexes/Libraries.h"
#include "support/core/V5R_Exception.h"
#include "support/online/V5R_HttpProtocol_for_Windows.h"
#include "tests/testing/CatalogueFixture.h"
#include "tests/testing/InProcessHttpServer.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "ui/app/CommandLine.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvDoc.h"
#include "ui/app/KvFrame.h"
#include "ui/controls/skin/KvLabel.h"
#include "ui/dialogs/KvAskTellDlg.h"
#include "ui/view/KvView.h"

namespace {

using varolis::testing::HttpConnection;
using varolis::testing::HttpRequest;
using varolis::testing::InProcessHttpServer;
using varolis::testing::ModalAnswers;
using varolis::testing::ScratchDir;

// Answers the next message box with OK and keeps its text.
void AnswerMessage(std::string& text) {
    ModalAnswers::Instance().ExpectShown([&text](wxDialog& dialog) {
        if (auto* label = dynamic_cast<MFC_Controls::KvLabel*>(dialog.FindWindow(1096))) {
            text = label->GetText();
        }
        ModalAnswers::Click(dialog, 1);
    });
}

TEST(Document, TheCommandLinesRequestOpensItsBookSectionAndHeadingOnce) {
    KvApp& app = KvApp::Get();
    app.StoreArgs(KvCommandLine::Parse(
        {"-d", VAROLIS_SAMPLE_DIR, "-b", "WHP", "-s", "White Pages>Business", "-h", "Plumbers"}));
    KvDoc document(app);
    ASSERT_TRUE(document.OnOpenDocument(""));
    EXPECT_EQ(document.GetRequestedBook(), "WHP");
    EXPECT_EQ(document.GetRequestedSection(), "White Pages>Business");
    EXPECT_EQ(document.GetRequestedHeading(), "Plumbers");
    ASSERT_NE(document.GetCatalogue(), nullptr);
    EXPECT_EQ(document.GetCatalogue()->GetDisplayName(), "Harbour City Directories");
    EXPECT_NE(document.GetTearPages(), nullptr);
    for (const std::string& value :
         {app.GetPreferences().GetArgsPath(), app.GetPreferences().GetArgsBook(),
          app.GetPreferences().GetArgsSection(), app.GetPreferences().GetArgsHeading()}) {
        EXPECT_EQ(value, "");
    }

    auto* frame = new KvFrame(app, document);
    frame->Show();
    EXPECT_EQ(frame->GetView()->GetCatalogueText(), wxS("Harbour City Directories"));
    EXPECT_EQ(frame->GetView()->GetBookText(),
              wxS("Harbour City White Pages - White Pages>Business"));
    EXPECT_EQ(frame->GetTitle(), wxS("Harbour City White Pages"));
    EXPECT_EQ(frame->GetMenuBar(), nullptr);
    frame->Destroy();
    wxYield();
    EXPECT_TRUE(app.IsClosePending());
}

TEST(Document, AMissingCatalogueShowsWhereTheDataWasLookedFor) {
    ScratchDir dir;
    std::string message;
    AnswerMessage(message);
    KvDoc document(KvApp::Get());
    EXPECT_FALSE(document.OnOpenDocument((dir / "nowhere" / "books" / "_bksinst.kva").string()));
    EXPECT_EQ(message.rfind("Unable to access data at:\n\n", 0), 0u) << message;
    EXPECT_NE(message.find((dir / "nowhere").string()), std::string::npos) << message;
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
}

TEST(Document, AStartOnAMissingCatalogueEndsWithoutAWindow) {
    ScratchDir dir;
    std::string message;
    AnswerMessage(message);
    EXPECT_FALSE(KvApp::Get().InitInstance(KvCommandLine::Parse({"-d", (dir / "gone").string()})));
    EXPECT_EQ(KvApp::Get().GetFrame(), nullptr);
    EXPECT_EQ(message.rfind("Unable to access data at:", 0), 0u) << message;
}

// A catalogue file on a server that cannot be reached is told by its whole address, not cut to
// the server, and that it cannot be read. Nothing listens on the discard port of the loopback
// address.
TEST(Document, AnUnreachableCatalogueIsToldWithItsWholeAddress) {
    for (const std::string address :
         {"http://127.0.0.1:9/x.kva", "http://127.0.0.1:9/books/2026/_bksinst.kva"}) {
        std::string message;
        AnswerMessage(message);
        EXPECT_FALSE(KvApp::Get().InitInstance(KvCommandLine::Parse({"-d", address})));
        EXPECT_EQ(KvApp::Get().GetFrame(), nullptr);
        EXPECT_EQ(message,
                  "Unable to access data at:\n\n" + address + "\n\nThe file cannot be read.");
    }
}

// A catalogue's address written with a user name and password, in any form the program takes
// for an address, is told by the address the program asked for, without them, as a file that
// cannot be read.
TEST(Document, AnUnreachableCatalogueIsToldWithoutTheUserNameAndPasswordOfItsAddress) {
    for (const std::string address : {"http:/user:secret@127.0.0.1:9/books/nothere.kva",
                                      "http:\\\\user:secret@127.0.0.1:9\\books\\nothere.kva"}) {
        SCOPED_TRACE(address);
        std::string message;
        AnswerMessage(message);
        EXPECT_FALSE(KvApp::Get().InitInstance(KvCommandLine::Parse({"-d", address})));
        EXPECT_EQ(KvApp::Get().GetFrame(), nullptr);
        EXPECT_EQ(message,
                  "Unable to access data at:\n\nhttp://127.0.0.1:9/books/nothere.kva\n\n"
                  "The file cannot be read.");
    }
}

// A catalogue read from a server with the user's name and password in its address leads to a
// catalogue of the same server; those it names elsewhere are told once as it opens, each by
// the address the program would have asked for, without the user name and password the
// catalogue writes.
TEST(Document, CataloguesElsewhereAreToldWithoutTheirCredentials) {
    const auto bookFile = varolis::testing::ServeContent("** CompanyCode **\r\nonline\r\n");
    InProcessHttpServer server([&bookFile](const HttpRequest& request, HttpConnection& connection) {
        if (request.target.ends_with(".kvb")) return bookFile(request, connection);
        // The same server's parent, by the address the request came to.
        const std::string catalogue =
            varolis::testing::CatalogueOf(1) + "** Parent Archive **\r\nhttp://" +
            request.Header("Host").value_or("") + "/parent/_bksinst.kva\r\n"
            "** Historical Archive **\r\nhttp://reader:secret@history.invalid/old/_bksinst.kva\r\n"
            "** Historical Archive **\r\nhttp://localhost:81\\@127.0.0.1:82/p/_bksinst.kva\r\n";
        varolis::testing::ServeContent(catalogue)(request, connection);
    });
    std::string message;
    AnswerMessage(message);
    KvDoc document(KvApp::Get());
    ASSERT_TRUE(document.OnOpenDocument("http://reader:secret@127.0.0.1:" +
                                        std::to_string(server.Port()) + "/cat/_bksinst.kva"));
    EXPECT_NE(document.GetCatalogue()->GetParentArchive(), nullptr);
    EXPECT_EQ(message,
              "Unable to access data at:\n\nhttp://history.invalid/old/_bksinst.kva\n"
              "http://localhost:81/@127.0.0.1:82/p/_bksinst.kva\n\n"
              "A catalogue on a server can only lead to catalogues on the same server.");
    EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u);
    ModalAnswers::Instance().Clear();
}

TEST(Document, TheCataloguesIconIsCopiedUnderAHashedNameAndOnlyWhenItIsAnImage) {
    ScratchDir dir;
    const auto icon = dir.Write("catalogue/My Icon.PNG", "\x89PNG\r\n\x1a\n....");
    const auto script = dir.Write("catalogue/run.sh", "#!/bin/sh\n");
    const std::string copy = KvDoc::CopyIcon(icon.string(), (dir / "icons").string());
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(std::filesystem::path(copy).parent_path(), dir / "icons");
    EXPECT_EQ(std::filesystem::path(copy).filename().string().size(), 32u + 4u);
    EXPECT_EQ(ScratchDir::Read(copy), ScratchDir::Read(icon));
    EXPECT_EQ(KvDoc::CopyIcon(script.string(), (dir / "icons").string()), "");
    EXPECT_EQ(KvDoc::CopyIcon("../../etc/passwd", (dir / "icons").string()), "");
}

TEST(MainFrame, SizesItselfToTheScreen) {
    EXPECT_EQ(KvFrame::InitialRect(1280, 1024), wxRect(96, 77, 1088, 870));
    EXPECT_EQ(KvFrame::InitialRect(800, 600), wxRect(-112, -84, 1024, 768));
    EXPECT_EQ(KvFrame::MinimumSize(true), wxSize(800, 600));
    EXPECT_EQ(KvFrame::MinimumSize(false), wxSize(1024, 768));
}

TEST(Locale, AStartUnderAGermanLocaleKeepsNumbersWithDots) {
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    KvApp::SetUpLocale();
    unsetenv("LC_ALL");
    const std::string ctype = std::setlocale(LC_CTYPE, nullptr);
    char number[16];
    std::snprintf(number, sizeof number, "%.2f", 1.5);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(ctype.rfind("de_DE", 0), 0u) << ctype;
    EXPECT_STREQ(number, "1.50");
}

TEST(ErrorGuard, AnErrorInAHandlerIsReportedAndTheExitStepsRun) {
    ScratchDir dir;
    KvApp& app = KvApp::Get();
    app.Production().SetMode(4);
    app.Production().logPath = (dir / "production.log").string();
    app.Production().total = 10;
    app.Production().done = 3;
    std::string message;
    AnswerMessage(message);
    app.CallAfter([] { throw V5R_EXCEPTION("KvView::OnPaint(). Broken page"); });
    EXPECT_EQ(app.OnRun(), KvApp::kErrorStatus);
    EXPECT_EQ(
        message,
        "The application encountered the following error:\n\nKvView::OnPaint(). Broken page\n\n"
        "For technical assistance or to report this error, a toll-free Help Desk is available "
        "at 1-xxx-xxx-xxxx.\n");
    EXPECT_EQ(ScratchDir::Read(dir / "production.log"), "INCOMPLETE|3|10\n");
    app.Production().ClearAll();
    // The exit steps stopped the libraries; the tests after this one open books again.
    Kv::Libraries::Start();
}

TEST(ErrorGuard, AnUnknownExceptionIsAnInternalApplicationError) {
    EXPECT_EQ(KvApp::Get()
                  .GuardMessage("Internal Application Error")
                  .find("following error:\n\nInternal Application Error\n\n"),
              std::string("The application encountered the ").size());
}

TEST(NetworkFailure, TheMessageShowsTheExitStepsRunAndTheProgramEndsWithAFailure) {
    // The dying run is the test program started again: it finds the log through the
    // environment it inherits.
    ScratchDir dir;
    if (!std::getenv("VAROLIS_TEST_NETWORK_LOG")) {
        setenv("VAROLIS_TEST_NETWORK_LOG", (dir / "production.log").c_str(), 1);
    }
    const std::string log = std::getenv("VAROLIS_TEST_NETWORK_LOG");
    EXPECT_EXIT(
        {
            KvApp& app = KvApp::Get();
            app.Production().SetMode(5);
            app.Production().logPath = log;
            ModalAnswers::Instance().ExpectAnswered(KvSkinDlg::IDOK);
            app.EndOnNetworkFailure("Unable to reach the server.");
        },
        ::testing::ExitedWithCode(KvApp::kNetworkFailureStatus), "");
    EXPECT_EQ(ScratchDir::Read(log), "COMPLETE\n");
    unsetenv("VAROLIS_TEST_NETWORK_LOG");
}

// A read the program cancels itself is no network failure: it fails to its caller, with no
// message, and the program goes on.
TEST(NetworkFailure, AReadTheProgramCancelledFailsToItsCallerAndTheProgramGoesOn) {
    EXPECT_EXIT(
        {
            bool failed = false;
            {
                InProcessHttpServer stalled(
                    varolis::testing::ServeContent(std::string(1000, 'x'), {.stallBody = true}));
                V5R_HttpProtocol_for_Windows reader;
                if (reader.open(stalled.Url("/book.pdf").c_str(), 1) != 0) std::exit(1);
                std::thread canceller([&] {
                    // Once the server has the request, the read waits for the stalled body.
                    const auto deadline =
                        std::chrono::steady_clock::now() + std::chrono::seconds(60);
                    while (stalled.RequestCount() < 2 &&
                           std::chrono::steady_clock::now() < deadline)
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    V5R_HttpProtocol::CancelReads();
                });
                char buffer[100];
                try {
                    reader.read(buffer, sizeof buffer);
                } catch (const V5R_EXCEPTION&) {
                    failed = true;
                }
                canceller.join();
            }
            // The server has joined its threads: the exit leaves none behind.
            std::exit(failed ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
