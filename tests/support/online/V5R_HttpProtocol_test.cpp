/*
 * Tests the HTTP reader against real and scripted local servers. The usual path is open, which
 * sends a HEAD, then optional queue_range calls, then seek and read; the GET goes out with the
 * first read that needs it. The scripted servers misorder, cut, stall or falsify replies, and the
 * tests check that the reader gives the right bytes, returns -1 or throws. The failure handler,
 * certificate bundle, password prompt and CancelReads reach beyond one reader, so tests that set
 * handlers or prompts clear them again.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/inet/CancelSwitch.h"
#include "platform/inet/Inet.h"
#include "support/core/V5R_Exception.h"
#include "support/online/NetworkFailure.h"
#include "support/online/V5R_HttpProtocol_for_Windows.h"
#include "tests/testing/InProcessHttpServer.h"
#include "tests/testing/NginxServer.h"

namespace {

using varolis::testing::HttpConnection;
using varolis::testing::HttpRequest;
using varolis::testing::InProcessHttpServer;
using varolis::testing::NginxServer;
using varolis::testing::ServeContent;
using varolis::testing::ServeOptions;

// The second term keeps the pattern from repeating every 256 bytes, as i * 131 alone would: bytes
// 0 and 512 are 0 and 1. Bytes handed out from a wrong offset therefore show up in a comparison.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 509) & 0xff);
    return bytes;
}

// Reads exactly count bytes (or until the reader gives up).
std::string ReadBytes(V5R_HttpProtocol& reader, std::int64_t count, int piece = 4096) {
    std::string out;
    std::vector<char> buffer(static_cast<std::size_t>(piece));
    while (static_cast<std::int64_t>(out.size()) < count) {
        // Caps the last read so that it does not run into bytes beyond count: 5000 bytes in pieces
        // of 4096 are asked for as 4096 and 904.
        std::int64_t want =
            std::min<std::int64_t>(piece, count - static_cast<std::int64_t>(out.size()));
        std::int64_t n = reader.read(buffer.data(), want);
        // Zero and -1 both end the loop, so the caller sees a failure as a short string.
        // Exceptions from read pass through.
        if (n <= 0) break;
        out.append(buffer.data(), static_cast<std::size_t>(n));
    }
    return out;
}

// A range by start and length, as queue_range takes it. The Range header names the last byte
// instead, so {100, 50} travels as 100-149.
struct Span {
    std::int64_t start;
    std::int64_t length;
};

// Announces every span, then seeks to and reads each in order, as the streams do.
std::vector<std::string> ReadRanges(V5R_HttpProtocol& reader, const std::vector<Span>& spans) {
    // The whole list is queued before the first read, since that read sends the request; ranges
    // added later could not travel in it. The seeks must then follow the same order.
    for (const auto& span : spans) reader.queue_range(span.start, span.length);
    std::vector<std::string> parts;
    for (const auto& span : spans) {
        EXPECT_EQ(reader.seek(span.start, 0), span.start);
        parts.push_back(ReadBytes(reader, span.length, 1000));
    }
    return parts;
}

class Failures : public ::testing::Test {
protected:
    // The handler is shared by all readers and the tests' handlers refer to their local variables,
    // so one left in place would be called after those are gone.
    void TearDown() override { v5r::SetNetworkFailureHandler({}); }
};

TEST(V5R_HttpProtocol, OpenTakesLengthAndLastModifiedFromTheHead) {
    NginxServer server;
    server.Put("book.pdf", Pattern(12345));
    V5R_HttpProtocol_for_Windows reader;
    ASSERT_EQ(reader.open(server.Url("book.pdf").c_str(), 1), 0);
    EXPECT_EQ(reader.is_open(), 1);
    EXPECT_EQ(reader.length(), 12345);
    EXPECT_NE(reader.last_modified().find("GMT"), std::string::npos);
    // A static member, so it tells about the latest open of any reader; close sets it back to 0.
    EXPECT_EQ(V5R_HttpProtocol::head_ok, 1);
    auto requests = server.Requests();
    // Opening costs one HEAD and no GET: the body is not asked for until something is read.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "HEAD");
    EXPECT_EQ(requests[0].userAgent, "Varolis");
    reader.close();
    EXPECT_EQ(V5R_HttpProtocol::head_ok, 0);
}

TEST(V5R_HttpProtocol, OpenFailsQuietlyForMissingUnreachableAndForeignUrls) {
    NginxServer server;
    V5R_HttpProtocol_for_Windows reader;
    EXPECT_EQ(reader.open(server.Url("none.pdf").c_str(), 1), -1);
    EXPECT_EQ(V5R_HttpProtocol::head_ok, 0);
    EXPECT_EQ(reader.is_open(), 0);
    EXPECT_EQ(reader.open(server.Url("none.pdf").c_str(), 2), -1);
    EXPECT_EQ(reader.open("ftp://127.0.0.1/x", 1), -1);
    // Nothing is expected to listen on port 1, so the connection is refused at once. The host in
    // the next check uses the reserved .invalid domain, which does not resolve.
    EXPECT_EQ(reader.open("http://127.0.0.1:1/x", 1), -1);
    EXPECT_EQ(reader.open("http://no-such-host.invalid/x", 1), -1);
    // Of the five failed opens just the first reached this server; the one with 2 as its second
    // argument failed without sending a request.
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(V5R_HttpProtocol, ReadsTheWholeEntityWithOneGet) {
    NginxServer server;
    std::string content = Pattern(200000);
    server.Put("book.pdf", content);
    V5R_HttpProtocol_for_Windows reader;
    ASSERT_EQ(reader.open(server.Url("book.pdf").c_str(), 1), 0);
    // Asks for more than the entity holds, so the reader itself has to find the end at 200000
    // bytes.
    EXPECT_EQ(ReadBytes(reader, 300000), content);
    char byte;
    // At the end read gives -1 and not 0, the same value as for a failure; read_failed tells the
    // two apart.
    EXPECT_EQ(reader.read(&byte, 1), -1);
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].method, "GET");
    // A read from the start sends no Range header, so the server can answer with a plain 200.
    EXPECT_EQ(requests[1].range, "");
    EXPECT_EQ(requests[1].cacheControl, "max-age=0");
    EXPECT_EQ(requests[1].connection, requests[0].connection);
}

TEST(V5R_HttpProtocol, SeeksWithOpenEndedRanges) {
    NginxServer server;
    std::string content = Pattern(100000);
    server.Put("book.pdf", content);
    V5R_HttpProtocol_for_Windows reader;
    ASSERT_EQ(reader.open(server.Url("book.pdf").c_str(), 1), 0);
    // Origin 2 counts from the end, which needs the length from the HEAD: 100000 - 100 = 99900.
    EXPECT_EQ(reader.seek(-100, 2), 99900);
    EXPECT_EQ(ReadBytes(reader, 100), content.substr(99900));
    EXPECT_EQ(reader.seek(5000, 0), 5000);
    EXPECT_EQ(ReadBytes(reader, 10), content.substr(5000, 10));
    EXPECT_EQ(reader.seek(0, 1), 5010);
    // Relative to the 5010 reached by reading ten bytes from 5000. The ten bytes in between are
    // read and dropped from the running reply, as the request count below shows.
    EXPECT_EQ(reader.seek(10, 1), 5020);
    EXPECT_EQ(ReadBytes(reader, 10), content.substr(5020, 10));
    // Targets before the start or past the end and an unknown origin are refused with -1, without
    // a request.
    EXPECT_EQ(reader.seek(-1, 0), -1);
    EXPECT_EQ(reader.seek(100001, 0), -1);
    EXPECT_EQ(reader.seek(0, 7), -1);
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u) << "a seek a little ahead reads on";
    EXPECT_EQ(requests[1].range, "bytes=99900-");
    EXPECT_EQ(requests[2].range, "bytes=5000-");
}

TEST(V5R_HttpProtocol, AnnouncedRangesTravelInOneMultiRangeRequest) {
    NginxServer server;
    std::string content = Pattern(300000);
    server.Put("book.pdf", content);
    V5R_HttpProtocol_for_Windows reader;
    ASSERT_EQ(reader.open(server.Url("book.pdf").c_str(), 1), 0);
    // The last span ends with the entity's last byte and the third is a single byte, the two
    // places where an inclusive end is easily wrong by one.
    std::vector<Span> spans{{100, 50}, {20000, 7000}, {150000, 1}, {299990, 10}};
    auto parts = ReadRanges(reader, spans);
    for (std::size_t i = 0; i < spans.size(); ++i) {
        EXPECT_EQ(parts[i], content.substr(static_cast<std::size_t>(spans[i].start),
                                           static_cast<std::size_t>(spans[i].length)));
    }
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // Each end is start + length - 1, so 20000 and 7000 give 26999, and a single byte has the same
    // start and end.
    EXPECT_EQ(requests[1].range, "bytes=100-149,20000-26999,150000-150000,299990-299999");
    EXPECT_EQ(requests[1].status, 206);
}

TEST(V5R_HttpProtocol, RangesReachingPastTheEndAreClipped) {
    NginxServer server;
    std::string content = Pattern(100000);
    server.Put("book.pdf", content);
    V5R_HttpProtocol_for_Windows reader;
    ASSERT_EQ(reader.open(server.Url("book.pdf").c_str(), 1), 0);
    reader.queue_range(10, 10);
    // Bytes 99990 to 100089 are asked for, but the entity ends at 99999, so ten bytes are
    // requested and the read of 100 comes back with those ten.
    reader.queue_range(99990, 100);
    EXPECT_EQ(reader.seek(10, 0), 10);
    EXPECT_EQ(ReadBytes(reader, 10), content.substr(10, 10));
    EXPECT_EQ(reader.seek(99990, 0), 99990);
    EXPECT_EQ(ReadBytes(reader, 100), content.substr(99990));
    char byte;
    EXPECT_EQ(reader.read(&byte, 1), -1);
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].range, "bytes=10-19,99990-99999");
}

TEST(V5R_HttpProtocol, SeeksOutOfTheAnnouncedOrderFail) {
    NginxServer server;
    server.Put("book.pdf", Pattern(10000));
    V5R_HttpProtocol_for_Windows reader;
    ASSERT_EQ(reader.open(server.Url("book.pdf").c_str(), 1), 0);
    reader.queue_range(100, 10);
    reader.queue_range(500, 10);
    // The queue has to be used from its front. The refused seek leaves it as it was, so the seek
    // to 100 that follows still works.
    EXPECT_EQ(reader.seek(500, 0), -1);
    EXPECT_EQ(reader.seek(100, 0), 100);
    EXPECT_EQ(ReadBytes(reader, 5).size(), 5u);
    EXPECT_EQ(reader.seek(500, 0), -1) << "the current range is not read to its end";
    // Takes the last five bytes of the first range, after which the next one may be entered.
    EXPECT_EQ(ReadBytes(reader, 5).size(), 5u);
    EXPECT_EQ(reader.seek(500, 0), 500);
}

TEST(V5R_HttpProtocol, AnnouncedRangesGrowTheExpectedTotalByEndLessStart) {
    NginxServer server;
    server.Put("book.pdf", Pattern(1000));
    V5R_HttpProtocol_for_Windows reader;
    ASSERT_EQ(reader.open(server.Url("book.pdf").c_str(), 1), 0);
    // The total adds up last byte less first byte, one less than the length of each range: 10 to
    // 19 gives 9, 100 to 119 adds 19, and 990 to 999, cut from 50 bytes, adds 9.
    EXPECT_EQ(reader.queue_range(10, 10), 9);
    EXPECT_EQ(reader.queue_range(100, 20), 9 + 19);
    EXPECT_EQ(reader.queue_range(990, 50), 9 + 19 + 9) << "clipped to the entity";
}

// A server whose HEAD and GET replies are given as raw text; the GET ends its connection.
InProcessHttpServer::Handler Scripted(std::string headReply, std::string getReply) {
    // The replies are captured by value, because the server calls the handler long after this
    // function has returned.
    return [headReply, getReply](const HttpRequest& request, HttpConnection& connection) {
        if (request.method == "HEAD") {
            connection.Send(headReply);
            return;
        }
        connection.Send(getReply);
        // Closing is what marks the end of a body sent without a Content-Length; with the
        // connection left open the reader would wait for more.
        connection.Close();
    };
}

// One scripted pair of replies and whether the reader should accept the body.
struct EntityCase {
    const char* name;
    std::string headLength;  // the HEAD's Content-Length line, if any
    std::string getReply;
    bool whole;  // the body read is the entity: no failure, and the length is 1000
};

TEST(V5R_HttpProtocol, ABodyIsHandedOutWholeAndUnchangedOrTheReadFails) {
    const std::string content = Pattern(1000);
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    const std::string closing = ok + "Connection: close\r\n\r\n";
    // In the first three cases the HEAD gives no usable length, so the GET alone decides; 2^63 is
    // one more than a signed 64-bit number holds. In the last three the two replies disagree, so
    // the body cannot be the entity that was opened.
    const EntityCase cases[] = {
        {"no length in the HEAD, the GET has one", "",
         ok + "Content-Length: 1000\r\n\r\n" + content, true},
        {"unparsable length in the HEAD, GET to the end", "Content-Length: 1000 bytes\r\n",
         closing + content, true},
        {"length 2^63 in the HEAD, GET to the end", "Content-Length: 9223372036854775808\r\n",
         closing + content, true},
        {"grown: the GET announces more", "Content-Length: 500\r\n",
         ok + "Content-Length: 1000\r\n\r\n" + content, false},
        {"grown: the GET runs on past the HEAD's length", "Content-Length: 500\r\n",
         closing + content, false},
        {"cut: the GET ends before the HEAD's length", "Content-Length: 2000\r\n",
         closing + content, false},
    };
    for (const auto& c : cases) {
        InProcessHttpServer server(Scripted(ok + c.headLength + "\r\n", c.getReply));
        V5R_HttpProtocol_for_Windows reader;
        ASSERT_EQ(reader.open(server.Url("/book.pdf").c_str(), 1), 0) << c.name;
        // Asks for more than any of the bodies holds, so the read ends by the reader's own
        // judgement.
        std::string body = ReadBytes(reader, 5000);
        char byte;
        EXPECT_EQ(reader.read(&byte, 1), -1) << c.name;
        // Both outcomes end in -1, and read_failed is what separates a complete body from one that
        // must not be used.
        EXPECT_EQ(reader.read_failed(), !c.whole) << c.name;
        if (!c.whole) continue;
        EXPECT_EQ(body, content) << c.name;
        EXPECT_EQ(reader.length(), 1000) << c.name;
    }
}

TEST(V5R_HttpProtocol, RangeRequestsCarryTheHeadsValidatorAndRefuseAChangedEntity) {
    // The entity changes after the HEAD (same size, new ETag); the server honours If-Range.
    const std::string before = Pattern(5000);
    const std::string after(5000, 'x');
    // Atomic because the handler runs while the test's own thread is waiting in the reader.
    std::atomic<int> heads{0};
    InProcessHttpServer server([&](const HttpRequest& request, HttpConnection& connection) {
        bool head = request.method == "HEAD";
        // The HEAD is answered with v1 and each GET after it with v2, as if the file had been
        // replaced in between.
        std::string etag = heads > 0 && !head ? "\"v2\"" : "\"v1\"";
        if (head) ++heads;
        std::vector<std::string> headers{"ETag: " + etag};
        auto range = request.Header("Range");
        // A Range without If-Range, or with a matching one, would get a 206 with bytes of the new
        // entity. A validator that no longer matches gets the whole new entity with a 200, which
        // the reader must refuse.
        if (!range || (request.Header("If-Range") && request.Header("If-Range") != etag)) {
            connection.Send(varolis::testing::HttpReply(200, headers, head ? before : after, head));
            return;
        }
        auto spans = varolis::testing::ParseRangeHeader(*range, 5000);
        headers.push_back("Content-Range: bytes " + std::to_string(spans[0].first) + "-" +
                          std::to_string(spans[0].last) + "/5000");
        connection.Send(varolis::testing::HttpReply(
            206, headers,
            after.substr(static_cast<std::size_t>(spans[0].first),
                         static_cast<std::size_t>(spans[0].last - spans[0].first + 1))));
    });
    V5R_HttpProtocol_for_Windows reader;
    ASSERT_EQ(reader.open(server.Url("/book.pdf").c_str(), 1), 0);
    // Succeeds because seek sends nothing itself; the change cannot be noticed before the read.
    EXPECT_EQ(reader.seek(1000, 0), 1000);
    char buffer[100];
    EXPECT_EQ(reader.read(buffer, sizeof buffer), -1);
    EXPECT_TRUE(reader.read_failed());
    // The same through queued ranges, which build their request differently. The earlier failure
    // does not stop the reader from sending another.
    reader.queue_range(2000, 10);
    EXPECT_EQ(reader.seek(2000, 0), 2000);
    EXPECT_EQ(reader.read(buffer, 10), -1);
    EXPECT_TRUE(reader.read_failed());
    auto requests = server.Requests();
    // One HEAD and two GETs: a changed entity is not asked for again.
    ASSERT_EQ(requests.size(), 3u);
    for (std::size_t i = 1; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].Header("If-Range"), "\"v1\"") << i;
    }
}

TEST(V5R_HttpProtocol, TenFilesOfOneHostShareOneConnection) {
    NginxServer server;
    std::vector<std::string> contents;
    for (int i = 0; i < 10; ++i) {
        contents.push_back(Pattern(static_cast<std::size_t>(1000 + i)));
        server.Put("book" + std::to_string(i) + ".pdf", contents.back());
    }
    // The counter covers the whole process, so the test looks at its growth and not at its value.
    std::int64_t before = platform::inet::ConnectionsOpened();
    // Keeps all readers alive to the end, so the connection is shared between open readers and not
    // just passed on by closed ones.
    std::vector<std::unique_ptr<V5R_HttpProtocol_for_Windows>> readers;
    for (int i = 0; i < 10; ++i) {
        readers.push_back(std::make_unique<V5R_HttpProtocol_for_Windows>());
        ASSERT_EQ(readers.back()->open(server.Url("book" + std::to_string(i) + ".pdf").c_str(), 1),
                  0);
        // The body is read to its end, which frees the connection for the next reader's HEAD.
        EXPECT_EQ(ReadBytes(*readers.back(), 5000), contents[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(platform::inet::ConnectionsOpened() - before, 1);
    auto requests = server.Requests();
    // A HEAD and a GET for each of the ten files.
    ASSERT_EQ(requests.size(), 20u);
    for (const auto& request : requests) EXPECT_EQ(request.connection, requests[0].connection);
}

struct Misbehaviour {
    const char* name;
    ServeOptions options;
};

TEST(V5R_HttpProtocol, RangesAreServedInTheAnnouncedOrderWhateverTheServerDoes) {
    std::string content = Pattern(50000);
    // The first span lies after the next three, so the order asked for is not the file's order.
    // Those three touch, 1000 + 200 = 1200 and 1200 + 300 = 1500, which lets a server merge them
    // into 1000-1509.
    std::vector<Span> spans{{40000, 100}, {1000, 200}, {1200, 300}, {1500, 10}, {30000, 5000}};
    const Misbehaviour cases[] = {
        {"well-behaved", {}},
        {"reversed parts", {.reverseParts = true}},
        {"merged adjacent ranges", {.mergeAdjacent = true}},
        {"one part spanning all", {.singlePartForMany = true}},
        {"Range ignored", {.ignoreRange = true}},
    };
    for (const auto& c : cases) {
        InProcessHttpServer server(ServeContent(content, c.options));
        V5R_HttpProtocol_for_Windows reader;
        ASSERT_EQ(reader.open(server.Url("/book.pdf").c_str(), 1), 0) << c.name;
        auto parts = ReadRanges(reader, spans);
        for (std::size_t i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(parts[i], content.substr(static_cast<std::size_t>(spans[i].start),
                                               static_cast<std::size_t>(spans[i].length)))
                << c.name << " range " << i;
        }
        // One HEAD and at most one GET per range: the reader may fall back to single requests but
        // must not repeat them without end.
        EXPECT_LE(server.RequestCount(), 1u + spans.size()) << c.name;
    }
}

TEST(V5R_HttpProtocol, AWrongContentRangeIsAFailedReadNeverWrongBytes) {
    std::string content = Pattern(50000);
    InProcessHttpServer server(ServeContent(content, {.wrongContentRange = true}));
    V5R_HttpProtocol_for_Windows reader;
    ASSERT_EQ(reader.open(server.Url("/book.pdf").c_str(), 1), 0);
    reader.queue_range(49950, 20);
    reader.queue_range(100, 20);
    EXPECT_EQ(reader.seek(49950, 0), 49950);
    char buffer[20];
    // The part does not claim the bytes asked for, so it is refused; handing it out would put
    // wrong data in the caller's buffer.
    EXPECT_EQ(reader.read(buffer, 20), -1);
    // An open-ended range whose reply claims to start elsewhere fails the same way.
    V5R_HttpProtocol_for_Windows plain;
    ASSERT_EQ(plain.open(server.Url("/book.pdf").c_str(), 1), 0);
    EXPECT_EQ(plain.seek(1000, 0), 1000);
    EXPECT_EQ(plain.read(buffer, 20), -1);
}

TEST(V5R_HttpProtocol, AnEarlyPartClaimingAHugeSpanIsAFailedRead) {
    // No length in the HEAD reply, so nothing bounds the span a part claims.
    InProcessHttpServer server([](const varolis::testing::HttpRequest& request,
                                  varolis::testing::HttpConnection& connection) {
        connection.Close();
        if (request.method == "HEAD") {
            connection.Send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
            return;
        }
        // The only part starts at 6000, after the first range wanted (5000-5009), and claims to
        // run across the second (7000-7009) for about 10^15 bytes, though 2000 follow. The reader
        // must not set aside memory by the claimed size.
        connection.Send(
            "HTTP/1.1 206 Partial Content\r\nConnection: close\r\n"
            "Content-Type: multipart/byteranges; boundary=XX\r\n\r\n"
            "\r\n--XX\r\nContent-Range: bytes 6000-999999999999999/*\r\n\r\n" +
            Pattern(2000));
    });
    V5R_HttpProtocol_for_Windows reader;
    ASSERT_EQ(reader.open(server.Url("/book.pdf").c_str(), 1), 0);
    // An unknown length is -1, which keeps it apart from an empty entity.
    EXPECT_EQ(reader.length(), -1);
    reader.queue_range(5000, 10);
    reader.queue_range(7000, 10);
    EXPECT_EQ(reader.seek(5000, 0), 5000);
    char buffer[10];
    EXPECT_EQ(reader.read(buffer, 10), -1);
}

TEST(V5R_HttpProtocol, A200ReplyToASeekSkipsToTheWantedOffset) {
    std::string content = Pattern(50000);
    InProcessHttpServer server(ServeContent(content, {.ignoreRange = true}));
    V5R_HttpProtocol_for_Windows reader;
    ASSERT_EQ(reader.open(server.Url("/book.pdf").c_str(), 1), 0);
    // The server ignores the Range header and sends the entity from byte 0, so the reader has to
    // drop 40000 bytes before it hands out the first.
    EXPECT_EQ(reader.seek(40000, 0), 40000);
    EXPECT_EQ(ReadBytes(reader, 100), content.substr(40000, 100));
}

TEST(V5R_HttpProtocol, ApacheServersGetNoMultiRangeRequests) {
    std::string content = Pattern(5000);
    InProcessHttpServer server(ServeContent(content, {.server = "apache/2.4"}));
    V5R_HttpProtocol_for_Windows reader;
    ASSERT_EQ(reader.open(server.Url("/book.pdf").c_str(), 1), 0);
    // Known once open returns, from the server's name in the HEAD reply, so callers can ask before
    // they queue anything.
    EXPECT_EQ(reader.ranges_allowed(), 0);
    // Returns 0 and queues nothing, so the seek below is an ordinary one and not held to a queue
    // order.
    EXPECT_EQ(reader.queue_range(100, 10), 0);
    EXPECT_EQ(reader.seek(100, 0), 100);
    EXPECT_EQ(ReadBytes(reader, 10), content.substr(100, 10));
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].Header("Range"), "bytes=100-");
}

TEST(V5R_HttpProtocol, AGetAnswered404IsAFailedRead) {
    NginxServer server;
    auto file = server.Put("book.pdf", Pattern(100));
    V5R_HttpProtocol_for_Windows reader;
    ASSERT_EQ(reader.open(server.Url("book.pdf").c_str(), 1), 0);
    // The file goes after the HEAD has succeeded, so the 404 meets the GET. It makes read return
    // -1, whereas a 500 is thrown as an exception.
    std::filesystem::remove(file);
    char buffer[100];
    EXPECT_EQ(reader.read(buffer, sizeof buffer), -1);
}

TEST(V5R_HttpProtocol, ProgressIsReportedOnlyWhenAsked) {
    // Static because the callback captures nothing, so it can reach only variables that are not
    // local to one call.
    static std::vector<std::int32_t> codes;
    codes.clear();
    NginxServer server;
    server.Put("book.pdf", Pattern(30000));
    V5R_HttpProtocol_for_Windows reader;
    reader.SetProgressCallback([](std::int32_t code, std::int32_t value, std::int32_t total) {
        codes.push_back(code);
        // For code 14 the third value is the entity's length, known from the HEAD.
        if (code == 14) EXPECT_EQ(total, 30000);
    });
    ASSERT_EQ(reader.open(server.Url("book.pdf").c_str(), 1), 0);
    ReadBytes(reader, 30000);
    EXPECT_NE(std::find(codes.begin(), codes.end(), 14), codes.end());
    EXPECT_NE(std::find(codes.begin(), codes.end(), 5), codes.end());
    codes.clear();
    // The callback stays set; the switch alone has to silence it through a second open and read.
    reader.SetReportProgress(0);
    ASSERT_EQ(reader.open(server.Url("book.pdf").c_str(), 1), 0);
    ReadBytes(reader, 30000);
    EXPECT_TRUE(codes.empty());
}

TEST(V5R_HttpProtocol, HttpsReadsWithTheTrustedCa) {
    NginxServer server(NginxServer::Options{.https = true});
    std::string content = Pattern(40000);
    server.Put("book.pdf", content);
    platform::inet::SetCaBundle(server.CaFile());
    V5R_HttpProtocol_for_Windows reader;
    ASSERT_EQ(reader.open(server.Url("book.pdf").c_str(), 1), 0);
    auto parts = ReadRanges(reader, {{10, 10}, {30000, 100}});
    EXPECT_EQ(parts[1], content.substr(30000, 100));
    // The bundle is set for the process and not for the reader, so it is taken back for the tests
    // that follow.
    platform::inet::SetCaBundle({});
}

TEST_F(Failures, AnUntrustedCertificateEndsTheProgramThroughTheHandler) {
    NginxServer server(NginxServer::Options{.https = true});
    server.Put("book.pdf", "x");
    V5R_HttpProtocol_for_Windows reader;
    // No handler is installed here, and the failure still leaves open as an exception instead of
    // returning -1.
    EXPECT_THROW(reader.open(server.Url("book.pdf").c_str(), 1), V5R_EXCEPTION);
}

TEST_F(Failures, AServerErrorGoesToTheHandlerWithTheReplyHeaders) {
    InProcessHttpServer server(ServeContent("x", {.status = 500}));
    std::vector<std::pair<v5r::NetworkFailureKind, std::string>> seen;
    // This handler records the failure and returns. The exception is thrown all the same, so a
    // handler cannot make the reader carry on by returning.
    v5r::SetNetworkFailureHandler(
        {.end = [&](v5r::NetworkFailureKind kind, const std::string& text) {
            seen.emplace_back(kind, text);
        }});
    V5R_HttpProtocol_for_Windows reader;
    try {
        reader.open(server.Url("/book.pdf").c_str(), 1);
        FAIL() << "no failure";
    } catch (const V5R_EXCEPTION& error) {
        // The exception carries a fixed introduction; the reply's status line is checked in the
        // text given to the handler.
        EXPECT_TRUE(std::string(error.what()).starts_with("HTTP error returned from server:\n\n"));
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, v5r::NetworkFailureKind::ServerError);
    EXPECT_NE(seen[0].second.find("HTTP/1.1 500"), std::string::npos);
    EXPECT_TRUE(seen[0].second.ends_with("******************************"));
}

TEST_F(Failures, AConnectionDroppedMidBodyEndsTheRead) {
    InProcessHttpServer server(ServeContent(Pattern(100000), {.dropAfter = 5000}));
    V5R_HttpProtocol_for_Windows reader;
    ASSERT_EQ(reader.open(server.Url("/book.pdf").c_str(), 1), 0);
    try {
        // The loss of the connection has to come out as an exception. If it ended as a short read
        // instead, FAIL would be reached.
        ReadBytes(reader, 100000);
        FAIL() << "no failure";
    } catch (const V5R_EXCEPTION& error) {
        EXPECT_NE(std::string(error.what()).find("V5R_HttpProtocol_for_Windows::read0"),
                  std::string::npos);
    }
}

TEST_F(Failures, ATimedOutHeadAsksWhetherToRetry) {
    InProcessHttpServer server(ServeContent("x", {.stallAll = true}));
    int asked = 0;
    std::vector<v5r::NetworkFailureKind> ended;
    v5r::SetNetworkFailureHandler(
        {.end = [&](v5r::NetworkFailureKind kind, const std::string&) { ended.push_back(kind); },
         .askRetry =
             [&](const std::string& text) {
                 EXPECT_NE(text.find("Would you like to retry?"), std::string::npos);
                 // True for the first question and false for the second, so the HEAD is sent twice
                 // and the failure is reported once, after the refusal.
                 return ++asked < 2;
             }});
    V5R_HttpProtocol_for_Windows reader;
    // Each attempt waits for the whole timeout, so a short one keeps the test quick.
    reader.SetStallTimeout(std::chrono::milliseconds(200));
    EXPECT_THROW(reader.open(server.Url("/book.pdf").c_str(), 1), V5R_EXCEPTION);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(server.RequestCount(), 2u);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], v5r::NetworkFailureKind::TimedOut);
}

TEST_F(Failures, AStalledBodyFailsTheRead) {
    InProcessHttpServer server(ServeContent(Pattern(1000), {.stallBody = true}));
    V5R_HttpProtocol_for_Windows reader;
    reader.SetStallTimeout(std::chrono::milliseconds(200));
    // Just the body stalls, so the HEAD is answered and open succeeds; the timeout then strikes in
    // read.
    ASSERT_EQ(reader.open(server.Url("/book.pdf").c_str(), 1), 0);
    char buffer[100];
    EXPECT_THROW(reader.read(buffer, sizeof buffer), V5R_EXCEPTION);
}

TEST_F(Failures, AServerTricklingBytesFailsInBoundedTime) {
    InProcessHttpServer server([](const HttpRequest& request, HttpConnection& connection) {
        connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
        if (request.method == "HEAD") return;
        // One byte every 20 ms is at most 50 bytes a second. The loop also ends when Send fails,
        // which happens once the reader has given up.
        for (int i = 0; i < 100 && connection.Send("x"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        connection.Close();
    });
    V5R_HttpProtocol_for_Windows reader;
    // At most about 15 bytes arrive in 300 ms, well under the 50 required. A stall timeout would
    // not catch this, as the server is never silent for long.
    reader.SetLowSpeedLimit(50, std::chrono::milliseconds(300));
    ASSERT_EQ(reader.open(server.Url("/book.pdf").c_str(), 1), 0);
    try {
        ReadBytes(reader, 100);
        FAIL() << "a trickle of 50 bytes a second was read to its end";
    } catch (const V5R_EXCEPTION& error) {
        EXPECT_NE(std::string(error.what()).find("too slowly"), std::string::npos) << error.what();
    }
}

// 11 bytes every 190 ms: above a low-speed floor of 10 bytes in 400 ms, yet 2,000 bytes would
// take 35 s.
ServeOptions Trickle() {
    return {.trickleBytes = 11, .tricklePause = std::chrono::milliseconds(190)};
}

TEST_F(Failures, AServerTricklingAboveTheLowSpeedFloorFailsAtADeadlineForTheBytesAsked) {
    std::string content = Pattern(2000);
    InProcessHttpServer server(ServeContent(content, Trickle()));
    std::vector<v5r::NetworkFailureKind> ended;
    v5r::SetNetworkFailureHandler(
        {.end = [&](v5r::NetworkFailureKind kind, const std::string&) { ended.push_back(kind); }});
    V5R_HttpProtocol_for_Windows reader;
    // Eleven bytes every 190 ms bring about 22 in 400 ms, above the floor of 10, so this limit
    // does not end the read and the deadline set next has to.
    reader.SetLowSpeedLimit(10, std::chrono::milliseconds(400));
    reader.SetDeadline(std::chrono::milliseconds(1000), 1000);
    ASSERT_EQ(reader.open(server.Url("/book.pdf").c_str(), 1), 0);
    // A small range is worth the same server's time...
    auto parts = ReadRanges(reader, {{100, 22}});
    // 22 bytes are two of the server's pieces, which arrive well before the deadline.
    EXPECT_EQ(parts[0], content.substr(100, 22));
    // ...the whole entity is not.
    ASSERT_EQ(reader.seek(0, 0), 0);
    try {
        ReadBytes(reader, 2000);
        FAIL() << "a trickle just above the floor was read to its end";
    } catch (const V5R_EXCEPTION& error) {
        EXPECT_NE(std::string(error.what()).find("too slowly"), std::string::npos) << error.what();
        // The message names the 2000 bytes asked for, which shows that the deadline was set for
        // the whole body and not for one call of read.
        EXPECT_NE(std::string(error.what()).find(" of 2000 bytes"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(ended, std::vector<v5r::NetworkFailureKind>{v5r::NetworkFailureKind::TimedOut});
}

TEST_F(Failures, AnotherThreadCancelsAReadThatWaitsForAStalledServer) {
    InProcessHttpServer server(ServeContent(Pattern(1000), {.stallBody = true}));
    std::vector<v5r::NetworkFailureKind> ended;
    v5r::SetNetworkFailureHandler(
        {.end = [&](v5r::NetworkFailureKind kind, const std::string&) { ended.push_back(kind); }});
    V5R_HttpProtocol_for_Windows reader;
    ASSERT_EQ(reader.open(server.Url("/book.pdf").c_str(), 1), 0);
    std::thread window([&] {
        // Cancelling before the request goes out would test nothing: once the server has it, the
        // read waits for the stalled body.
        while (server.RequestCount() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // A static call that names no reader: it ends whatever reads are under way, from any
        // thread.
        V5R_HttpProtocol::CancelReads();
    });
    char buffer[100];
    try {
        reader.read(buffer, sizeof buffer);
        FAIL() << "the cancelled read went on";
    } catch (const V5R_EXCEPTION& error) {
        EXPECT_NE(std::string(error.what()).find("cancelled"), std::string::npos) << error.what();
    }
    // Joined before the checks, as the thread refers to local variables of the test.
    window.join();
    EXPECT_EQ(ended, std::vector<v5r::NetworkFailureKind>{v5r::NetworkFailureKind::Cancelled});
}

// Waits, polling, until the condition holds; false when the deadline passes first.
bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds deadline) {
    // A steady clock, so a change of the system time can neither shorten nor stretch the wait.
    const auto until = std::chrono::steady_clock::now() + deadline;
    // The condition is looked at before the time, so one that has come true counts even if the
    // deadline passed during the sleep.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST_F(Failures, AThrownSwitchEndsOnlyTheReadsOfItsThreadAndTellsNoOne) {
    InProcessHttpServer stalled(ServeContent(Pattern(1000), {.stallBody = true}));
    // Holds its replies' bodies until the test lets them go, so its read is under way when
    // the switch is thrown.
    const std::string content = Pattern(3000);
    // Set by the test and polled by the server's handler, hence atomic.
    std::atomic<bool> released{false};
    InProcessHttpServer held([&](const HttpRequest& request, HttpConnection& connection) {
        while (request.method == "GET" && !released)
            if (!connection.Wait(std::chrono::milliseconds(10))) return;
        ServeContent(content)(request, connection);
    });
    InProcessHttpServer prompt(ServeContent(content));
    std::vector<v5r::NetworkFailureKind> ended;
    // Two threads are reading, so the handler could be called from either or from both at once.
    std::mutex endedLock;
    v5r::SetNetworkFailureHandler({.end = [&](v5r::NetworkFailureKind kind, const std::string&) {
        std::lock_guard lock(endedLock);
        ended.push_back(kind);
    }});
    auto cancel = std::make_shared<platform::inet::CancelSwitch>();
    std::string cancelledRead;
    std::string afterwards;
    std::thread worker([&] {
        // Ties the switch to this thread, not to a reader, so it also governs the second reader
        // opened further down.
        platform::inet::CancelSwitch::Hold(cancel);
        V5R_HttpProtocol_for_Windows reader;
        if (reader.open(stalled.Url("/book.pdf").c_str(), 1) != 0) return;
        char buffer[100];
        try {
            reader.read(buffer, sizeof buffer);
        } catch (const V5R_EXCEPTION& error) {
            cancelledRead = error.what();
        }
        // The switch stays thrown, so a new reader on this thread is refused too. CancelReads
        // differs in this: a request sent after it goes through.
        V5R_HttpProtocol_for_Windows next;
        try {
            next.open(prompt.Url("/book.pdf").c_str(), 1);
        } catch (const V5R_EXCEPTION& error) {
            afterwards = error.what();
        }
    });
    std::string otherRead;
    std::thread other([&] {
        V5R_HttpProtocol_for_Windows reader;
        if (reader.open(held.Url("/book.pdf").c_str(), 1) != 0) return;
        otherRead = ReadBytes(reader, 3000);
    });
    // Kept in a variable and asserted after the joins. An assertion here would leave the test with
    // both threads running, and destroying a running std::thread ends the program.
    const bool underWay =
        WaitFor([&] { return stalled.RequestCount() >= 2 && held.RequestCount() >= 2; },
                std::chrono::seconds(60));
    cancel->Cancel();
    // Let go after the cancel, so the other read was under way when the switch was thrown and
    // still has to finish with its full content.
    released = true;
    worker.join();
    other.join();
    ASSERT_TRUE(underWay) << "both reads should have reached their servers";
    EXPECT_NE(cancelledRead.find("cancelled"), std::string::npos) << cancelledRead;
    EXPECT_NE(afterwards.find("cancelled"), std::string::npos)
        << "a request sent after the switch was thrown went out: " << afterwards;
    EXPECT_EQ(otherRead, content) << "the other thread's read was cut";
    EXPECT_TRUE(ended.empty()) << "the abandoned reads were told to the handler";
}

// At file scope because the callback is a plain function and cannot capture the test's variables.
int progressCancelsAfter = 0;

void CancelOnProgress(std::int32_t code, std::int32_t value, std::int32_t) {
    // For code 14 the value is compared with the threshold. The cancel thus comes from inside the
    // reader's own call, on the thread that is reading.
    if (code == 14 && value >= progressCancelsAfter) V5R_HttpProtocol::CancelReads();
}

TEST_F(Failures, TheProgressCallbackCancelsTheReadAndLaterReadsGoOn) {
    std::string content = Pattern(2000);
    InProcessHttpServer trickler(ServeContent(content, Trickle()));
    V5R_HttpProtocol_for_Windows reader;
    reader.SetProgressCallback(&CancelOnProgress);
    // The server sends 11 bytes at a time, so the cancel falls early in a body of 2000 bytes.
    progressCancelsAfter = 30;
    ASSERT_EQ(reader.open(trickler.Url("/book.pdf").c_str(), 1), 0);
    std::string read;
    try {
        read = ReadBytes(reader, 2000, 10);
        FAIL() << "the cancelled read went on";
    } catch (const V5R_EXCEPTION& error) {
        EXPECT_NE(std::string(error.what()).find("cancelled"), std::string::npos) << error.what();
    }
    // A request sent after the cancel is not touched by it.
    InProcessHttpServer prompt(ServeContent(content));
    V5R_HttpProtocol_for_Windows next;
    ASSERT_EQ(next.open(prompt.Url("/book.pdf").c_str(), 1), 0);
    EXPECT_EQ(ReadBytes(next, 2000), content);
}

TEST_F(Failures, CredentialsGoOnlyToTheOriginTheyWereGivenFor) {
    std::string content = Pattern(500);
    InProcessHttpServer other(ServeContent(content));
    InProcessHttpServer guarded([&](const HttpRequest& request, HttpConnection& connection) {
        // This path needs no password and redirects to the other server, which is how credentials
        // could be carried to an origin they were not given for.
        if (request.target == "/away") {
            connection.Send(varolis::testing::HttpReply(
                302, {"Location: " + other.Url("/book.pdf")}, "", request.method == "HEAD"));
            return;
        }
        ServeContent(content, {.basicAuth = "reader:open sesame"})(request, connection);
    });
    int prompts = 0;
    platform::inet::SetAuthenticationPrompt([&](const std::string&, bool) {
        ++prompts;
        return std::optional(platform::inet::Credentials{"reader", "open sesame"});
    });
    V5R_HttpProtocol_for_Windows reader;
    ASSERT_EQ(reader.open(guarded.Url("/book.pdf").c_str(), 1), 0);
    EXPECT_EQ(ReadBytes(reader, 500), content);
    ASSERT_EQ(reader.open(other.Url("/book.pdf").c_str(), 1), 0);
    EXPECT_EQ(ReadBytes(reader, 500), content);
    ASSERT_EQ(reader.open(guarded.Url("/away").c_str(), 1), 0);
    EXPECT_EQ(ReadBytes(reader, 500), content);
    // Opened again after the visits to the other server: the credentials must still be remembered
    // for this origin.
    ASSERT_EQ(reader.open(guarded.Url("/book.pdf").c_str(), 1), 0);
    // One prompt serves all requests to the guarded server, and the other server never causes one.
    EXPECT_EQ(prompts, 1);
    // The prompt refers to a local counter and is shared by all readers, so it must not outlast
    // the test.
    platform::inet::SetAuthenticationPrompt({});
    auto requests = other.Requests();
    // A HEAD and a GET for the direct open and the same again for the redirected one.
    ASSERT_EQ(requests.size(), 4u);
    for (const auto& request : requests) {
        EXPECT_FALSE(request.Header("Authorization")) << request.method << " " << request.target;
    }
    EXPECT_TRUE(guarded.Requests().back().Header("Authorization"));
}

TEST_F(Failures, CredentialsInTheUrlAreUsedAsWritten) {
    std::string content = Pattern(2000);
    InProcessHttpServer server(ServeContent(content, {.basicAuth = "Reader:Open Sesame"}));
    std::string url = server.Url("/book.pdf");
    url.insert(7, "Reader:Open%20Sesame@");
    V5R_HttpProtocol_for_Windows reader;
    ASSERT_EQ(reader.open(url.c_str(), 1), 0);
    EXPECT_EQ(ReadBytes(reader, 2000), content);
}

TEST_F(Failures, CredentialsComeFromThePromptAndNeverShowInMessages) {
    std::string content = Pattern(3000);
    InProcessHttpServer server(ServeContent(content, {.basicAuth = "reader:open sesame"}));
    int prompts = 0;
    platform::inet::SetAuthenticationPrompt([&](const std::string& url, bool proxy) {
        ++prompts;
        EXPECT_FALSE(proxy);
        EXPECT_EQ(url.find("hunter2"), std::string::npos);
        return std::optional(platform::inet::Credentials{"reader", "open sesame"});
    });
    V5R_HttpProtocol_for_Windows reader;
    ASSERT_EQ(reader.open(server.Url("/book.pdf").c_str(), 1), 0);
    EXPECT_EQ(ReadBytes(reader, 3000), content);
    EXPECT_EQ(prompts, 1);

    // With no prompt to offer others, the refused credentials in the address below lead straight
    // to the failure whose text is checked.
    platform::inet::SetAuthenticationPrompt({});
    std::string url = server.Url("/book.pdf");
    url.insert(7, "someone:hunter2@");
    V5R_HttpProtocol_for_Windows refused;
    try {
        refused.open(url.c_str(), 1);
        FAIL() << "no failure";
    } catch (const V5R_EXCEPTION& error) {
        // The message may describe the request, but the password written in the address must have
        // been taken out of it.
        EXPECT_EQ(std::string(error.what()).find("hunter2"), std::string::npos) << error.what();
    }
}

}  // namespace

namespace {

// A request is under way while a reader waits for its server's HEAD reply and over once open
// has returned.
TEST(V5R_HttpProtocol, ARequestIsInProgressWhileAReaderWaitsForItsServer) {
    // The two flags fix the order: the handler sets asked once the request has arrived, then holds
    // its reply until the test sets answer.
    std::atomic<bool> asked{false};
    std::atomic<bool> answer{false};
    InProcessHttpServer server([&](const HttpRequest&, HttpConnection& connection) {
        asked = true;
        // Wait also ends the loop when it returns false, so the handler does not hang if the
        // reader goes away.
        while (!answer && connection.Wait(std::chrono::milliseconds(5))) {
        }
        connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\n");
    });
    ASSERT_FALSE(V5R_HttpProtocol::IsRequestInProgress());
    // Neither the 0 nor the -1 that open returns in these tests, so the last check shows that open
    // came back.
    int opened = -2;
    std::thread reading([&] {
        V5R_HttpProtocol_for_Windows reader;
        opened = reader.open(server.Url("/slow").c_str(), 1);
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!asked && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_TRUE(asked) << "the server was asked";
    // The server has the request and is holding the reply, so the reader is certain to be waiting
    // inside open at this point.
    EXPECT_TRUE(V5R_HttpProtocol::IsRequestInProgress());
    answer = true;
    reading.join();
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(V5R_HttpProtocol::IsRequestInProgress());
}

}  // namespace
