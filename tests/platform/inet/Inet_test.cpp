#include "platform/inet/Inet.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/testing/InProcessHttpServer.h"
#include "tests/testing/NginxServer.h"
#include "tests/testing/Process.h"

namespace {

namespace inet = platform::inet;
using varolis::testing::InProcessHttpServer;
using varolis::testing::NginxServer;

std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7919 + i / 251) & 0xff);
    return bytes;
}

std::string ReadAll(inet::Request& request, std::size_t piece) {
    std::string body;
    std::vector<char> buffer(piece);
    while (std::size_t n = request.Read(buffer.data(), buffer.size()))
        body.append(buffer.data(), n);
    return body;
}

bool LibcurlIsLoaded() {
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD);
    if (library) dlclose(library);
    return library != nullptr;
}

// Programs that never read a URL never load libcurl and the thirty libraries it brings; the
// first URL loads it. Run in a fresh process, where nothing has used the network yet.
TEST(InetLibrary, LibcurlIsLoadedByTheFirstUrlNotWithTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool atStart = LibcurlIsLoaded();
            const bool parsed = inet::ParseUrl("http://example.com/a.pdf").has_value();
            std::exit(!atStart && parsed && LibcurlIsLoaded() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(InetUrl, SplitsHttpAndHttpsUrlsOnly) {
    auto parts = inet::ParseUrl("https://Books.example.com:8443/a/b.pdf?x=1");
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->scheme, "https");
    EXPECT_EQ(parts->host, "books.example.com");
    EXPECT_EQ(parts->port, 8443);
    EXPECT_EQ(parts->path, "/a/b.pdf?x=1");
    auto plain = inet::ParseUrl("http://host");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->port, 80);
    EXPECT_EQ(plain->path, "/");
    EXPECT_FALSE(inet::ParseUrl("ftp://host/file"));
    EXPECT_FALSE(inet::ParseUrl("not a url"));
}

// An address is shown as the program asks for it, in every form the program takes for an
// address ("http:" or "https:" in any letter case, then any slashes or backslashes), without
// whatever libcurl reads as its user name, password and login options, quotes and blanks in
// them too. An address libcurl cannot read loses everything before the last '@' of its host.
TEST(InetUrl, CredentialsAreRemovedForDisplay) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://user:secret@host/a", "http://host/a"},
        {"https://user@host:81/a?b=c@d", "https://host:81/a?b=c@d"},
        {"http://host/a@b", "http://host/a@b"},
        {"http://us@er:pa@ss@host", "http://host"},
        {"c:\\books\\x.pdf", "c:\\books\\x.pdf"},
        {"http:/user:secret@127.0.0.1:8080/books/x.kva", "http://127.0.0.1:8080/books/x.kva"},
        {"http:\\\\user:secret@127.0.0.1:8080\\books\\x.kva", "http://127.0.0.1:8080/books/x.kva"},
        {"HTTPS:///user:secret@Books.Example.com/x.kva", "https://books.example.com/x.kva"},
        {"http://user:it's@host/a", "http://host/a"},
        {"http://user:\"secret\"@host/a", "http://host/a"},
        {"http://user:secret;auth=NTLM@host/a", "http://host/a"},
        {"http://user:my secret@host/a", "http://host/a"},
        {"http:user:secret@host/a", "http:host/a"},
        {"http:////user:secret@host/a", "http:////host/a"},
        {"ftp://user:secret@host/a", "ftp://host/a"},
    };
    for (const auto& [url, shown] : cases) EXPECT_EQ(inet::WithoutCredentials(url), shown) << url;
}

// Every address quoted in a text is shown as WithoutCredentials shows it, however it is
// written and whatever stands around it; a text without addresses stays as it is.
TEST(InetUrl, CredentialsAreRemovedFromEveryAddressInAText) {
    const std::pair<const char*, const char*> cases[] = {
        {"The book's cover is no picture the program can show: "
         "http:/user:secret@127.0.0.1:8080/yel26/banners/cover.gif",
         "The book's cover is no picture the program can show: "
         "http://127.0.0.1:8080/yel26/banners/cover.gif"},
        {"Unable to access data at:\n\nhttp:\\\\user:secret@127.0.0.1:8080\\books\\x.kva\n\n"
         "The file is missing.",
         "Unable to access data at:\n\nhttp://127.0.0.1:8080/books/x.kva\n\nThe file is missing."},
        {"'http://user:it's@host/a' and (HTTPS://who@Example.test/b)",
         "'http://host/a' and (https://example.test/b)"},
        {"at:http:user:secret@host/a, ftp://user:secret@host/b", "at:http:host/a, ftp://host/b"},
        {"c:\\books\\x.pdf: user:secret@host is no address",
         "c:\\books\\x.pdf: user:secret@host is no address"},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(inet::AddressesWithoutCredentials(text), shown) << text;
}

// The address a request asks for is libcurl's reading of the URL: its dot segments worked out,
// the user part kept (it ends at the first '@'); a URL libcurl cannot read stays as written.
TEST(InetUrl, TheAddressAskedForIsTheUrlAsLibcurlReadsIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://user:secret@host:80/a/../b.kva", "http://user:secret@host:80/b.kva"},
        {"http://host:81/@127.0.0.1:82/c.kva", "http://host:81/@127.0.0.1:82/c.kva"},
        {"https://host", "https://host/"},
        {"http://us@er:pa@ss@host/x", "http://us@er:pa@ss@host/x"},
        {"not a url", "not a url"},
    };
    for (const auto& [url, asked] : cases) EXPECT_EQ(inet::AsRequested(url), asked) << url;
}

TEST(InetUrl, RedirectsNeverLowerTheScheme) {
    const struct {
        const char* from;
        const char* to;
        bool allowed;
    } cases[] = {
        {"http://a/x", "http://b/y", true},
        {"http://a/x", "https://a/x", true},
        {"https://a/x", "https://b:8443/y", true},
        {"https://a/x", "http://a/x", false},
        {"https://a/x", "HTTP://a/x", false},
        {"http://a/x", "ftp://a/x", false},
        {"http://a/x", "file:///etc/passwd", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(inet::RedirectAllowed(c.from, c.to), c.allowed) << c.from << " -> " << c.to;
    }
}

TEST(InetUrl, OriginIsSchemeHostAndPort) {
    EXPECT_EQ(inet::OriginOf("http://user:pw@Host/a?b"), "http://host:80");
    EXPECT_EQ(inet::OriginOf("https://host/a"), "https://host:443");
    EXPECT_EQ(inet::OriginOf("http://host:8080/"), "http://host:8080");
    EXPECT_EQ(inet::OriginOf("ftp://host/"), "");
}

TEST(InetRequest, AFoldedFirstHeaderLineFailsCleanlyOnEveryRequest) {
    // Run under AddressSanitizer: a curl handle reused after such a reply read freed memory.
    InProcessHttpServer server([](const varolis::testing::HttpRequest& request,
                                  varolis::testing::HttpConnection& connection) {
        if (request.target == "/folded") {
            connection.Send("HTTP/1.1 200 OK\r\n X: y\r\nContent-Length: 5\r\n\r\nhello");
        } else {
            connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
        }
    });
    inet::Session session("Varolis");
    for (int round = 0; round < 3; ++round) {
        inet::Request folded(session, inet::Method::Get, server.Url("/folded"), {});
        EXPECT_THROW(folded.Send(), inet::Error);
        inet::Request plain(session, inet::Method::Get, server.Url("/plain"), {});
        plain.Send();
        EXPECT_EQ(ReadAll(plain, 100), "ok");
    }
}

TEST(InetRequest, TheTestServerJoinsEndedConnectionsAndKeepsTheLatestRequests) {
    InProcessHttpServer server(varolis::testing::ServeContent("abc"));
    inet::Session session("Varolis");
    const std::size_t total = InProcessHttpServer::kKeptRequests + 50;
    for (std::size_t i = 0; i < total; ++i) {
        // Every tenth request ends its connection, so the server sees new ones come and go.
        std::vector<std::string> headers;
        if (i % 10 == 0) headers.push_back("Connection: close");
        inet::Request request(session, inet::Method::Get, server.Url("/" + std::to_string(i)),
                              headers);
        request.Send();
        EXPECT_EQ(ReadAll(request, 100), "abc");
    }
    EXPECT_EQ(server.RequestCount(), total);
    auto kept = server.Requests();
    ASSERT_EQ(kept.size(), InProcessHttpServer::kKeptRequests);
    EXPECT_EQ(kept.back().target, "/" + std::to_string(total - 1));
    EXPECT_LE(server.ThreadCount(), 2u);
}

TEST(InetRequest, GetsAWholeFileInSmallReadsOverOneKeptConnection) {
    NginxServer server;
    std::string content = Pattern(3 * 1024 * 1024 + 17);
    server.Put("big.bin", content);
    inet::Session session("Varolis");
    for (int round = 0; round < 2; ++round) {
        inet::Request request(session, inet::Method::Get, server.Url("big.bin"), {});
        request.Send();
        EXPECT_EQ(request.Status(), 200);
        EXPECT_EQ(ReadAll(request, 1000), content);
    }
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].connection, requests[1].connection);
    EXPECT_EQ(requests[0].userAgent, "Varolis");
    EXPECT_EQ(requests[0].acceptEncoding, "");
}

TEST(InetRequest, SessionsOnSeveralThreadsShareThePool) {
    NginxServer server;
    std::string content = Pattern(70000);
    server.Put("a.bin", content);
    constexpr int kThreads = 4;
    constexpr int kRounds = 10;
    std::vector<int> good(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            inet::Session session("Varolis");
            for (int round = 0; round < kRounds; ++round) {
                inet::Request request(session, inet::Method::Get, server.Url("a.bin"), {});
                request.Send();
                if (ReadAll(request, 4096) == content) ++good[static_cast<std::size_t>(t)];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(good[static_cast<std::size_t>(t)], kRounds) << t;
    std::set<std::int64_t> connections;
    for (const auto& request : server.Requests()) connections.insert(request.connection);
    EXPECT_LE(connections.size(), static_cast<std::size_t>(kThreads))
        << "a kept connection serves the next request of any thread";
}

TEST(InetRequest, HeadReportsHeadersAndStatus) {
    NginxServer server;
    server.Put("a.txt", "hello");
    inet::Session session("Varolis");
    inet::Request head(session, inet::Method::Head, server.Url("a.txt"), {});
    head.Send();
    EXPECT_EQ(head.Status(), 200);
    EXPECT_EQ(head.Header("content-length"), "5");
    EXPECT_TRUE(head.Header("Last-Modified"));
    EXPECT_TRUE(head.RawHeaders().starts_with("HTTP/1.1 200"));
    inet::Request missing(session, inet::Method::Head, server.Url("none.txt"), {});
    missing.Send();
    EXPECT_EQ(missing.Status(), 404);
}

TEST(InetRequest, HttpsVerifiesPeerAgainstTheTrustedCa) {
    NginxServer server(NginxServer::Options{.https = true});
    server.Put("a.txt", "secure");
    inet::Session session("Varolis");
    {
        inet::Request untrusted(session, inet::Method::Get, server.Url("a.txt"), {});
        EXPECT_THROW(untrusted.Send(), inet::Error);
    }
    inet::SetCaBundle(server.CaFile());
    inet::Request trusted(session, inet::Method::Get, server.Url("a.txt"), {});
    trusted.Send();
    EXPECT_EQ(ReadAll(trusted, 100), "secure");
    inet::SetCaBundle({});
}

TEST(InetRequest, HttpsRefusesACertificateForAnotherName) {
    NginxServer server(NginxServer::Options{.https = true, .certificateName = "elsewhere.test"});
    server.Put("a.txt", "secure");
    inet::SetCaBundle(server.CaFile());
    inet::Session session("Varolis");
    inet::Request request(session, inet::Method::Get, server.Url("a.txt"), {});
    EXPECT_THROW(request.Send(), inet::Error);
    inet::SetCaBundle({});
}

TEST(InetRequest, AStalledServerTimesOut) {
    varolis::testing::ServeOptions options;
    options.stallBody = true;
    InProcessHttpServer server(varolis::testing::ServeContent("abcdef", options));
    inet::Session session("Varolis");
    session.SetStallTimeout(std::chrono::milliseconds(300));
    inet::Request request(session, inet::Method::Get, server.Url("/f"), {});
    try {
        request.Send();
        char buffer[16];
        request.Read(buffer, sizeof buffer);
        FAIL() << "no time-out";
    } catch (const inet::Error& error) {
        EXPECT_EQ(error.kind(), inet::ErrorKind::TimedOut);
    }
}

// A server that announces a huge body and trickles it just above the low-speed floor: the
// deadline follows the bytes the caller asked for, not the length the server names.
TEST(InetRequest, AnAnnouncedHugeLengthDoesNotExtendTheDeadline) {
    InProcessHttpServer server(
        [](const varolis::testing::HttpRequest&, varolis::testing::HttpConnection& connection) {
            if (!connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000000000000\r\n\r\n"))
                return;
            connection.SendSlowly(Pattern(600), 11, std::chrono::milliseconds(190));
        });
    inet::Session session("Varolis");
    session.SetLowSpeedLimit(10, std::chrono::milliseconds(400));
    session.SetDeadline(std::chrono::milliseconds(1000), 1000);
    inet::Request request(session, inet::Method::Get, server.Url("/huge"), {});
    request.Send();
    EXPECT_EQ(request.ContentLength(), 1000000000000);
    std::size_t received = 0;
    try {
        char buffer[100];
        while (std::size_t n = request.Read(buffer, sizeof buffer)) received += n;
        FAIL() << "the read ended without a time-out after " << received << " bytes";
    } catch (const inet::Error& error) {
        EXPECT_EQ(error.kind(), inet::ErrorKind::TimedOut) << error.what();
        EXPECT_NE(std::string(error.what()).find("too slowly"), std::string::npos) << error.what();
    }
    EXPECT_LT(received, 600u);
}

TEST(InetRequest, ADroppedConnectionFailsTheRead) {
    varolis::testing::ServeOptions options;
    options.dropAfter = 1000;
    InProcessHttpServer server(varolis::testing::ServeContent(Pattern(5000), options));
    inet::Session session("Varolis");
    inet::Request request(session, inet::Method::Get, server.Url("/f"), {});
    request.Send();
    EXPECT_THROW(ReadAll(request, 100), inet::Error);
}

TEST(InetRequest, AClosedPortCannotConnect) {
    inet::Session session("Varolis");
    int port = varolis::testing::FreePort();
    inet::Request request(session, inet::Method::Head,
                          "http://127.0.0.1:" + std::to_string(port) + "/x", {});
    try {
        request.Send();
        FAIL() << "connected";
    } catch (const inet::Error& error) {
        EXPECT_EQ(error.kind(), inet::ErrorKind::CannotConnect);
    }
}

TEST(InetRequest, ReportsConnectionEvents) {
    NginxServer server;
    server.Put("a.txt", "hello");
    inet::Session session("Varolis");
    std::vector<inet::Event> events;
    session.SetEventCallback([&](inet::Event event) { events.push_back(event); });
    inet::Request request(session, inet::Method::Get, server.Url("a.txt"), {});
    request.Send();
    ReadAll(request, 100);
    auto has = [&](inet::Event event) {
        return std::find(events.begin(), events.end(), event) != events.end();
    };
    EXPECT_TRUE(has(inet::Event::Connecting));
    EXPECT_TRUE(has(inet::Event::SendingRequest));
    EXPECT_TRUE(has(inet::Event::ResponseReceived));
    EXPECT_TRUE(has(inet::Event::RequestComplete));
}

}  // namespace
