/*
 * Checks how page-view pairs become a GET target and how that target reaches an HTTP server on the
 * loopback address. Pairs gathered in WebLogParams are drained by TakeRequest for a direct
 * SendWebLogRequest call, or by Send, which delivers in the background, so that test has to poll
 * the server.
 */
#include "support/online/WebLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/testing/InProcessHttpServer.h"
#include "tests/testing/NginxServer.h"
#include "tests/testing/Process.h"

namespace {

using varolis::testing::HttpReply;
using varolis::testing::InProcessHttpServer;

TEST(WebLog, RequestPathEncodesEveryNameAndValue) {
    v5r::WebLogParams params;
    params.Add("book", "Yellow Pages&Co&More");
    params.Add("page", "12");
    params.Add("heading", "Bars\r\nHost: evil");
    params.Add("a&b", "c");
    // Pairs keep insertion order. The first ampersand in a name or value goes out as %40 and a
    // later one as %26, so "Yellow Pages&Co&More" holds both. CR and LF become %0D%0A, which keeps
    // the heading from starting a new header line.
    EXPECT_EQ(params.TakeRequest(),
              "/get_page_info.asp?book=Yellow%20Pages%40Co%26More&page=12&"
              "heading=Bars%0D%0AHost%3A%20evil&a%40b=c");
    // Taking the request clears the pairs, so the object can be reused without repeating "book" or
    // "page".
    EXPECT_TRUE(params.Empty());
    params.Add("uhash", "ABC");
    EXPECT_EQ(params.TakeRequest(), "/get_page_info.asp?uhash=ABC");
}

TEST(WebLog, AReportReachesTheLogHost) {
    varolis::testing::NginxServer server;
    server.Put("get_page_info.asp", "");
    v5r::WebLogParams params;
    params.Add("book", "Metro & Suburbs");
    params.Add("page", "3");
    v5r::web_log_args args{"127.0.0.1", server.Port(), params.TakeRequest()};
    EXPECT_TRUE(v5r::SendWebLogRequest(args));
    auto requests = server.Requests();
    // A fatal check, because the lines below index the first request.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/get_page_info.asp?book=Metro%20%40%20Suburbs&page=3");
    EXPECT_EQ(requests[0].userAgent, "Varolis");
    EXPECT_EQ(requests[0].cacheControl, "max-age=0");
}

TEST(WebLog, SendRunsOnItsOwnThreadAndNothingGoesWithoutPairs) {
    InProcessHttpServer server(
        [](const auto&, auto& connection) { connection.Send(HttpReply(200, {}, "ok")); });
    v5r::WebLogParams params;
    // With no pairs added yet, this call must produce no request; the count of one below relies on
    // it.
    params.Send("127.0.0.1", server.Port());
    params.Add("page", "1");
    params.Send("127.0.0.1", server.Port());
    EXPECT_TRUE(params.Empty());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The deadline keeps a lost report from hanging the test.
    while (server.RequestCount() == 0 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(server.RequestCount(), 1u) << "waited 30 s for the page-view report";
    EXPECT_EQ(server.Requests()[0].target, "/get_page_info.asp?page=1");
}

TEST(WebLog, UnreachableOrMalformedHostsAreIgnored) {
    int port = varolis::testing::FreePort();
    EXPECT_FALSE(v5r::SendWebLogRequest({"127.0.0.1", port, "/get_page_info.asp?a=b"}));
    EXPECT_FALSE(v5r::SendWebLogRequest({"evil.example/x?", 80, "/get_page_info.asp?a=b"}));
    EXPECT_FALSE(v5r::SendWebLogRequest({"127.0.0.1", 0, "/get_page_info.asp?a=b"}));
}

}  // namespace
