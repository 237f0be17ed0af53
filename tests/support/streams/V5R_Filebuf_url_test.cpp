/*
 * Checks that the V5R streams read an http URL the way they read a file on disk, both straight
 * from the server and through the disk cache. A test puts known bytes on a server it starts
 * itself, opens the URL, and compares the bytes read; many tests also check the requests the
 * server recorded or the files left in the cache folder. The cache modes differ in what a second
 * open costs: mode 1 keeps a whole copy and asks a HEAD first, mode 2 serves its copy without
 * asking, and mode 3 keeps announced ranges as separate pieces. Cache tests share state through
 * the streams' default cache manager, which has to be installed before the open and taken back
 * before the manager dies.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/inet/Inet.h"
#include "support/core/V5R_Exception.h"
#include "support/online/V5R_CacheMgr.h"
#include "support/online/V5R_HttpProtocol.h"
#include "support/streams/StreamSettings.h"
#include "support/streams/V5R_Filebuf.h"
#include "support/streams/V5R_Fstream.h"
#include "tests/testing/InProcessHttpServer.h"
#include "tests/testing/NginxServer.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using std::ios_base;
using varolis::testing::InProcessHttpServer;
using varolis::testing::NginxServer;
using varolis::testing::ScratchDir;

// Binary matters for every comparison with Pattern bytes: text mode turns CR LF and a lone CR into
// LF, and the pattern contains bytes of value 13.
constexpr auto kBinaryIn = ios_base::in | ios_base::binary;

// Multiplying by 31 alone would repeat every 256 bytes; adding i / 97 shifts the sequence, so byte
// 256 is 2 while byte 0 is 0, and a read from a wrong offset shows. The whole sequence repeats
// after 97 * 256 = 24832 bytes, so offsets that far apart hold equal data. A shorter pattern is a
// prefix of a longer one, which matters to tests that replace a file.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + i / 97) & 0xff);
    return bytes;
}

// The iterators work on the stream buffer directly and leave the stream's own state bits alone, so
// a read that breaks off looks like a normal end here. Tests that care ask rdbuf()->ReadFailed()
// afterwards.
std::string ReadAll(std::istream& in) {
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Seeks, then reads up to length bytes. A failed seek comes back as a marker text, so that it
// shows up in the caller's comparison instead of needing a second result.
std::string ReadAt(V5R_Filebuf& buf, std::int64_t offset, std::int64_t length) {
    std::string out(static_cast<std::size_t>(length), '\0');
    if (buf.pubseekpos(offset) != std::streampos(offset)) return "seek failed";
    // Cut to the count sgetn delivered, so a short read gives a shorter string and not one padded
    // with zero bytes.
    out.resize(static_cast<std::size_t>(buf.sgetn(out.data(), length)));
    return out;
}

// A cache folder of the given mode, made the streams' default for the test.
struct Cache {
    // Declared before mgr, so the folder is destroyed after the manager that works in it.
    ScratchDir dir;
    V5R_CacheMgr_for_Windows mgr;
    explicit Cache(int mode) {
        mgr.SetDirectory((dir / "cache").string());
        mgr.SetMode(mode);
        // Far above the largest content used here, 400000 bytes, so the size limit gives no cause
        // to trim entries during a test.
        mgr.SetSizeLimit(100 * 1000 * 1000);
        // The default is a plain pointer to this object's member, so a Cache has to outlive the
        // streams that use it. Tests declare it before them.
        v5r::SetStreamCacheMgr(&mgr);
    }
    // Runs before mgr is destroyed, so the default does not point at a dead manager when the next
    // test starts.
    ~Cache() { v5r::SetStreamCacheMgr(nullptr); }
    // Counts directory entries of whatever kind. The iterator throws when the folder does not
    // exist, so a count of 0 also tells that the folder is there and empty.
    std::size_t Files() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(dir / "cache"), fs::directory_iterator()));
    }
};

// A start and a length, not a start and an end: {10, 100} covers bytes 10 to 109.
struct Span {
    std::int64_t offset;
    std::int64_t length;
};

// Announces every span before reading the first one. The two loops must stay apart: the reader can
// join ranges into one request only if it knows them all when the first read comes. The parts are
// returned in the order of the spans.
std::vector<std::string> ReadAnnounced(V5R_Filebuf& buf, const std::vector<Span>& spans) {
    for (const auto& span : spans) buf.RequestRange(span.offset, span.length);
    std::vector<std::string> parts;
    for (const auto& span : spans) parts.push_back(ReadAt(buf, span.offset, span.length));
    return parts;
}

// Deliberately not in ascending order, with one tiny span, and with the last one ending exactly at
// 199000 + 1000 = 200000. Content checked against these spans must therefore be at least 200000
// bytes long.
const std::vector<Span> kSpans{{10, 100}, {70000, 5000}, {20000, 3}, {199000, 1000}};

// The size check protects the indexing below, but a failing ASSERT leaves just this helper and the
// calling test goes on. Strings are compared inside EXPECT_TRUE so that a mismatch prints a size
// and not thousands of binary bytes.
void ExpectSpans(const std::vector<std::string>& parts, const std::string& content) {
    ASSERT_EQ(parts.size(), kSpans.size());
    for (std::size_t i = 0; i < kSpans.size(); ++i) {
        EXPECT_TRUE(parts[i] == content.substr(static_cast<std::size_t>(kSpans[i].offset),
                                               static_cast<std::size_t>(kSpans[i].length)))
            << "span " << i << " read " << parts[i].size() << " bytes";
    }
}

TEST(V5R_FilebufUrl, ReadsAUrlAsALocalFileInBinaryAndTextMode) {
    NginxServer server;
    std::string content = Pattern(100000);
    server.Put("book.bin", content);
    // Holds all three line endings, CR LF, lone CR and lone LF, each of which text mode must
    // deliver as a single LF: 15 bytes stored, 14 characters read.
    server.Put("Dir/Notes.txt", "one\r\ntwo\rthree\n");
    V5R_Fstream binary(server.Url("book.bin"), kBinaryIn);
    ASSERT_TRUE(binary.is_open());
    EXPECT_EQ(binary.rdbuf()->GetSourceKind(), V5R_Filebuf::kUrl);
    EXPECT_EQ(binary.rdbuf()->GetFileSize(), 100000);
    EXPECT_TRUE(ReadAll(binary) == content);
    // The backslash and the upper-case scheme check that the address is still recognised as a URL
    // and leads to the same file as its usual spelling.
    std::string url = server.Url("Dir\\Notes.txt");
    url.replace(0, 4, "HTTP");
    V5R_Fstream text(url, ios_base::in);
    ASSERT_TRUE(text.is_open());
    EXPECT_EQ(ReadAll(text), "one\ntwo\nthree\n");
}

TEST(V5R_FilebufUrl, CredentialsInTheUrlKeepTheirCase) {
    std::string content = Pattern(3000);
    InProcessHttpServer server(
        varolis::testing::ServeContent(content, {.basicAuth = "Reader:Open Sesame"}));
    std::string url = server.Url("/Book.bin");
    url.insert(7, "Reader:Open%20Sesame@");
    V5R_Fstream in(url, kBinaryIn);
    ASSERT_TRUE(in.is_open());
    EXPECT_TRUE(ReadAll(in) == content);
    // The request names the bare path, so the user name and password have been taken off the
    // address before the target is built.
    EXPECT_EQ(server.Requests().back().target, "/Book.bin");
}

// A server that wants a name and password has the user asked by the address the program asks
// for, whatever form the address was written in, never with the password it carries.
TEST(V5R_FilebufUrl, TheCredentialsPromptNamesTheAddressWithoutItsPassword) {
    const std::string content = Pattern(2000);
    for (const std::string prefix : {"http://", "http:/", "HTTP:///", "http:\\\\"}) {
        SCOPED_TRACE(prefix);
        InProcessHttpServer server(
            varolis::testing::ServeContent(content, {.basicAuth = "reader:open sesame"}));
        const std::string asked = server.Url("/Book.bin");
        // The address carries wrong credentials on purpose: the server refuses them, which is what
        // brings up the prompt.
        std::string url = prefix + "someone:hunter2@" + asked.substr(std::strlen("http://"));
        // With the backslash prefix the rest of the address is turned to backslashes too. The
        // prefix is 7 characters long, so the replacement starts right behind it.
        if (prefix.back() == '\\') std::replace(url.begin() + 7, url.end(), '/', '\\');
        std::vector<std::string> prompted;
        // The callback holds a reference to prompted, a local of this loop round, and records the
        // address it is shown before it answers with the right credentials.
        platform::inet::SetAuthenticationPrompt([&prompted](const std::string& shown, bool) {
            prompted.push_back(shown);
            return std::optional(platform::inet::Credentials{"reader", "open sesame"});
        });
        V5R_Fstream in(url, kBinaryIn);
        // Taken away before the assertions, because a failing ASSERT returns at once and would
        // leave a callback with a dangling reference. It also means that the read below has to
        // manage with the credentials already given.
        platform::inet::SetAuthenticationPrompt({});
        ASSERT_TRUE(in.is_open()) << url;
        EXPECT_TRUE(ReadAll(in) == content);
        EXPECT_EQ(prompted, std::vector<std::string>{asked});
    }
}

TEST(V5R_FilebufUrl, OpeningForOutputOrAMissingUrlFails) {
    NginxServer server;
    server.Put("book.bin", "x");
    V5R_Fstream out;
    out.open(server.Url("book.bin"), ios_base::out | ios_base::binary);
    EXPECT_FALSE(out.is_open());
    EXPECT_TRUE(out.fail());
    // An open for output is refused before the server is contacted. This has to be checked before
    // the open of the missing URL, which does reach the server.
    EXPECT_TRUE(server.Requests().empty());
    V5R_Fstream missing(server.Url("none.bin"), kBinaryIn);
    EXPECT_FALSE(missing.is_open());
}

// Covers the three seek origins. From the end, 60000 - 10 = 59990. After 50 bytes read at 30000
// the current position is 30050, which counts what the caller consumed and not how far the buffer
// has been filled.
TEST(V5R_FilebufUrl, SeeksFromEveryDirection) {
    NginxServer server;
    std::string content = Pattern(60000);
    server.Put("book.bin", content);
    V5R_Filebuf buf;
    ASSERT_TRUE(buf.open(server.Url("book.bin"), kBinaryIn));
    EXPECT_EQ(buf.pubseekoff(-10, ios_base::end), std::streampos(59990));
    std::string tail(10, '\0');
    EXPECT_EQ(buf.sgetn(tail.data(), 10), 10);
    EXPECT_EQ(tail, content.substr(59990));
    EXPECT_EQ(ReadAt(buf, 30000, 50), content.substr(30000, 50));
    EXPECT_EQ(buf.pubseekoff(0, ios_base::cur), std::streampos(30050));
    // A step back of 40 bytes from 30050, into data that was just read.
    EXPECT_EQ(ReadAt(buf, 30010, 5), content.substr(30010, 5)) << "inside the buffer";
}

TEST(V5R_FilebufUrl, AnnouncedRangesAreFetchedInOneRequest) {
    NginxServer server;
    std::string content = Pattern(200000);
    server.Put("book.bin", content);
    V5R_Filebuf buf;
    ASSERT_TRUE(buf.open(server.Url("book.bin"), kBinaryIn));
    // Drops the requests made by the open, so that the count below covers just the announced
    // ranges.
    server.ClearRequests();
    ExpectSpans(ReadAnnounced(buf, kSpans), content);
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // Range ends are inclusive in HTTP, so offset 10 with length 100 becomes 10-109. The ranges
    // keep the order in which they were announced.
    EXPECT_EQ(requests[0].range, "bytes=10-109,70000-74999,20000-20002,199000-199999");
}

TEST(V5R_FilebufUrl, ReopenAndSecondReadersReadTheUrlAgain) {
    NginxServer server;
    std::string content = Pattern(50000);
    server.Put("book.bin", content);
    V5R_Fstream first(server.Url("book.bin"), kBinaryIn);
    ASSERT_TRUE(first.is_open());
    V5R_Fstream second;
    // open_like takes the address and the way of opening from a stream that is already open. The
    // second reader has its own position, so reading it to the end does not move the first.
    second.open_like(first);
    ASSERT_TRUE(second.is_open());
    EXPECT_TRUE(ReadAll(second) == content);
    first.close();
    // No address is passed, so close() has to leave the stream knowing what it had open.
    first.reopen();
    ASSERT_TRUE(first.is_open());
    EXPECT_EQ(ReadAt(*first.rdbuf(), 40000, 100), content.substr(40000, 100));
}

// The HEAD and the kind header of a URL are asked for once: opening it again in the same way,
// and the readers made by open_like, start from what the first open learnt.
TEST(V5R_FilebufUrl, OpeningAUrlAgainAsksNothingBeforeItsReads) {
    NginxServer server;
    std::string content = Pattern(50000);
    server.Put("book.bin", content);
    V5R_Fstream first(server.Url("book.bin"), kBinaryIn);
    ASSERT_TRUE(first.is_open());
    EXPECT_EQ(ReadAt(*first.rdbuf(), 100, 10), content.substr(100, 10));
    first.close();
    // From here on a request would mean that an open asked again for something already learnt.
    server.ClearRequests();
    // Each round opens twice, once by address and once through open_like, which makes six opens
    // without a single request.
    for (int round = 0; round < 3; ++round) {
        first.open(server.Url("book.bin"), kBinaryIn);
        ASSERT_TRUE(first.is_open());
        V5R_Fstream second;
        second.open_like(first);
        ASSERT_TRUE(second.is_open());
        first.close();
    }
    EXPECT_EQ(server.Requests().size(), 0u);
    first.open(server.Url("book.bin"), kBinaryIn);
    EXPECT_EQ(first.rdbuf()->GetFileSize(), 50000);
    // Announcing the range bounds the GET: 100 bytes from 40000 become bytes=40000-40099, the one
    // request seen since the list was cleared.
    first.rdbuf()->RequestRange(40000, 100);
    EXPECT_EQ(ReadAt(*first.rdbuf(), 40000, 100), content.substr(40000, 100));
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].range, "bytes=40000-40099");
}

// A changed entity fails the reads of a reader that knew the old one; the next open asks the
// server again and reads the new entity.
TEST(V5R_FilebufUrl, AFailedReadMakesTheNextOpenAskAgain) {
    NginxServer server;
    server.Put("book.bin", Pattern(50000));
    V5R_Fstream in(server.Url("book.bin"), kBinaryIn);
    ASSERT_TRUE(in.is_open());
    in.close();
    std::string changed = Pattern(60000);
    // Pattern(60000) begins with the same bytes as Pattern(50000), so without this change the
    // first 100 bytes of both versions would be equal and the comparison below could not tell them
    // apart.
    changed[0] = 'x';
    server.Put("book.bin", changed);
    // This open still succeeds, since it starts from what the first open learnt about the old
    // entity. The change comes to light at the first read.
    in.open(server.Url("book.bin"), kBinaryIn);
    ASSERT_TRUE(in.is_open());
    in.rdbuf()->RequestRange(0, 100);
    EXPECT_NE(ReadAt(*in.rdbuf(), 0, 100), changed.substr(0, 100));
    EXPECT_TRUE(in.rdbuf()->ReadFailed());
    in.close();
    // The failed read must have discarded the remembered facts: the size is now 60000, where the
    // old entity had 50000.
    in.open(server.Url("book.bin"), kBinaryIn);
    ASSERT_TRUE(in.is_open());
    EXPECT_EQ(in.rdbuf()->GetFileSize(), 60000);
    EXPECT_TRUE(ReadAll(in) == changed);
}

// Writes the same content in each storage kind straight into the server's folder, then opens the
// file both from disk and by URL. The local reader is the reference, so kind, size and ranges must
// agree between the two.
TEST(V5R_FilebufUrl, StoredFileKindsReadOverHttpAsFromDisk) {
    NginxServer server;
    std::string content = Pattern(150000);
    for (auto kind :
         {V5R_Filebuf::kPlain, V5R_Filebuf::kEnciphered, V5R_Filebuf::kBlockCompressed}) {
        fs::path file = server.Root() / ("kind" + std::to_string(kind) + ".bin");
        {
            V5R_Fstream out;
            // The kind has to be set before the open, so that the file is written in that form
            // from its start.
            out.rdbuf()->SetOutputKind(kind);
            out.open(file.string(), ios_base::out | ios_base::binary);
            out.write(content.data(), static_cast<std::streamsize>(content.size()));
            // Closing writes out what is still buffered, so the stream state is checked after it
            // and not before.
            out.close();
            ASSERT_FALSE(out.fail());
        }
        V5R_Filebuf local;
        V5R_Filebuf remote;
        ASSERT_TRUE(local.open(file.string(), kBinaryIn));
        ASSERT_TRUE(remote.open(server.Url(file.filename().string()), kBinaryIn)) << kind;
        EXPECT_EQ(remote.GetCurrentKind(), kind);
        EXPECT_EQ(remote.GetFileSize(), local.GetFileSize());
        if (kind == V5R_Filebuf::kBlockCompressed) {
            // Blocks are found by walking their headers, which a URL does not allow.
            std::string all(content.size() + 1, '\0');
            // Asks for one byte more than the content holds. If the reader delivered surplus data,
            // the string would come out longer than the content and the comparison would fail.
            all.resize(static_cast<std::size_t>(remote.sgetn(all.data(), all.size())));
            EXPECT_TRUE(all == content);
            EXPECT_EQ(remote.pubseekpos(100), std::streampos(-1));
            continue;
        }
        auto remoteParts = ReadAnnounced(remote, {{100, 10}, {120000, 2000}, {5, 5}});
        auto localParts = ReadAnnounced(local, {{100, 10}, {120000, 2000}, {5, 5}});
        EXPECT_TRUE(remoteParts == localParts) << kind << " " << remoteParts[0].size();
        // Equal results from both readers could still be equally wrong, so one part is also
        // compared with the original content.
        EXPECT_TRUE(remoteParts[1] == content.substr(120000, 2000)) << kind;
    }
}

// The cold reader fills the cache and the warm one must live off it. With four spans the folder
// holds 4 + 1 = 5 files.
TEST(V5R_FilebufUrl, CacheMode3KeepsAnnouncedRangesAsPieces) {
    NginxServer server;
    std::string content = Pattern(200000);
    server.Put("book.bin", content);
    Cache cache(3);
    {
        V5R_Filebuf cold(1);
        ASSERT_TRUE(cold.open(server.Url("book.bin"), kBinaryIn));
        ExpectSpans(ReadAnnounced(cold, kSpans), content);
    }
    EXPECT_EQ(cache.Files(), kSpans.size() + 1) << "one piece per range and the header";
    server.ClearRequests();
    V5R_Filebuf warm(1);
    ASSERT_TRUE(warm.open(server.Url("book.bin"), kBinaryIn));
    // RequestRange returns 0 for a range already in the cache, since nothing is left to fetch. For
    // a range that is not there, a later test expects the full length.
    for (const auto& span : kSpans) EXPECT_EQ(warm.RequestRange(span.offset, span.length), 0);
    std::vector<std::string> parts;
    for (const auto& span : kSpans) parts.push_back(ReadAt(warm, span.offset, span.length));
    ExpectSpans(parts, content);
    auto requests = server.Requests();
    // The single HEAD finds out whether the stored pieces still belong to the current file. The
    // kind header and the spans then come from the cache.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "HEAD");
}

// Four threads read through one cache at the same time. Each has its own V5R_Filebuf and shares
// just the open base reader and the cache manager, both of which outlive the threads because they
// are joined before the test ends.
TEST(V5R_FilebufUrl, SecondReadersOnOtherThreadsShareThePieceCache) {
    NginxServer server;
    std::string content = Pattern(400000);
    server.Put("book.bin", content);
    Cache cache(3);
    V5R_Filebuf base(1);
    ASSERT_TRUE(base.open(server.Url("book.bin"), kBinaryIn));
    std::vector<std::thread> readers;
    // One counter per thread. Each thread writes its own element, so no lock is needed, and the
    // values are read after the joins.
    std::vector<int> good(4, 0);
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&, t] {
            V5R_Filebuf mine(1);
            mine.open_like(base);
            // The second round asks for the same spans again and can meet pieces stored by this
            // thread or by the others.
            for (int round = 0; round < 2; ++round) {
                // Overlapping sets, so threads store and find the same pieces.
                std::vector<Span> spans{{1000 * (t % 2), 700}, {300000, 5000}, {50000 * t, 123}};
                auto parts = ReadAnnounced(mine, spans);
                for (std::size_t i = 0; i < spans.size(); ++i) {
                    good[t] +=
                        parts[i] == content.substr(static_cast<std::size_t>(spans[i].offset),
                                                   static_cast<std::size_t>(spans[i].length));
                }
            }
        });
    }
    for (auto& reader : readers) reader.join();
    // Three spans in two rounds make 6 matches per thread. A lower count tells which thread got
    // wrong or missing bytes.
    EXPECT_EQ(good, std::vector<int>(4, 6));
}

TEST(V5R_FilebufUrl, APieceReadOnlyInPartNeverBecomesACacheHit) {
    NginxServer server;
    std::string content = Pattern(100000);
    server.Put("book.bin", content);
    Cache cache(3);
    {
        V5R_Filebuf buf(1);
        ASSERT_TRUE(buf.open(server.Url("book.bin"), kBinaryIn));
        buf.RequestRange(50000, 30000);
        // Reads 100 of the 30000 announced bytes and then lets the reader go, which abandons the
        // piece half filled.
        EXPECT_EQ(ReadAt(buf, 50000, 100), content.substr(50000, 100));
    }
    V5R_Filebuf again(1);
    ASSERT_TRUE(again.open(server.Url("book.bin"), kBinaryIn));
    // The full 30000 means that nothing of the range was taken from the cache. A return of 0 would
    // mean that the abandoned piece passed for a whole one.
    EXPECT_EQ(again.RequestRange(50000, 30000), 30000);
    EXPECT_EQ(ReadAt(again, 50000, 30000), content.substr(50000, 30000));
}

// The first open costs a HEAD and a GET, the second just the HEAD that confirms the copy, hence
// three requests in all. The stream then reports a local file inside the cache folder, since it
// reads the copy and not the URL.
TEST(V5R_FilebufUrl, CacheMode1DownloadsOnceAndServesTheCopy) {
    NginxServer server;
    std::string content = Pattern(70000);
    server.Put("book.bin", content);
    Cache cache(1);
    for (int round = 0; round < 2; ++round) {
        V5R_Fstream in(server.Url("book.bin"), kBinaryIn, 1);
        ASSERT_TRUE(in.is_open());
        EXPECT_EQ(in.rdbuf()->GetSourceKind(), V5R_Filebuf::kLocalFile);
        EXPECT_EQ(fs::path(in.rdbuf()->GetPath()).parent_path(), cache.dir / "cache");
        EXPECT_TRUE(ReadAll(in) == content);
    }
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "HEAD");
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[2].method, "HEAD");
    EXPECT_EQ(cache.Files(), 1u);
}

// The difference from mode 1 is the last line: the second open makes no request at all, not even a
// HEAD. A changed file on the server would go unnoticed in this mode.
TEST(V5R_FilebufUrl, CacheMode2OpensACachedUrlWithoutAnyRequest) {
    NginxServer server;
    std::string content = Pattern(70000);
    server.Put("book.bin", content);
    Cache cache(2);
    {
        V5R_Fstream first(server.Url("book.bin"), kBinaryIn, 1);
        ASSERT_TRUE(first.is_open());
        EXPECT_TRUE(ReadAll(first) == content);
    }
    server.ClearRequests();
    V5R_Fstream second(server.Url("book.bin"), kBinaryIn, 1);
    ASSERT_TRUE(second.is_open());
    EXPECT_TRUE(ReadAll(second) == content);
    EXPECT_TRUE(server.Requests().empty());
}

TEST(V5R_FilebufUrl, AShortDownloadNeverEntersTheCache) {
    std::string content = Pattern(5000);
    // The HEAD promises more than the GET delivers.
    InProcessHttpServer server([&](const varolis::testing::HttpRequest& request,
                                   varolis::testing::HttpConnection& connection) {
        if (request.method == "HEAD") {
            connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 9000\r\n\r\n");
        } else {
            connection.Send(varolis::testing::HttpReply(200, {}, content));
        }
    });
    // A fresh cache per mode, so a file left by one mode cannot be counted for the other.
    for (int mode : {1, 2}) {
        Cache cache(mode);
        V5R_Fstream in(server.Url("/book.bin"), kBinaryIn, 1);
        EXPECT_FALSE(in.is_open()) << mode;
        EXPECT_EQ(cache.Files(), 0u) << mode;
    }
}

// Without a length from the HEAD only the reply itself tells a failed download from a whole one.
TEST(V5R_FilebufUrl, AMissingBodyNeverEntersTheCacheWhenTheLengthIsUnknown) {
    InProcessHttpServer server([&](const varolis::testing::HttpRequest& request,
                                   varolis::testing::HttpConnection& connection) {
        if (request.method == "HEAD") {
            connection.Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
        } else {
            // The error reply has a body of its own, and with no length from the HEAD there is no
            // size to compare it with. The status must keep those bytes from being stored as the
            // book.
            connection.Send(varolis::testing::HttpReply(404, {}, "not here"));
        }
    });
    for (int mode : {1, 2}) {
        Cache cache(mode);
        V5R_Fstream in(server.Url("/book.bin"), kBinaryIn, 1);
        EXPECT_FALSE(in.is_open()) << mode;
        EXPECT_EQ(cache.Files(), 0u) << mode;
    }
}

// Every file in the cache folder holds exactly the content: no empty, cut or mixed entity.
void ExpectCacheHoldsOnly(const Cache& cache, const std::string& content, int mode) {
    // An empty folder passes, because the loop then checks nothing. Tests that need a stored copy
    // also check Files().
    for (const auto& entry : fs::directory_iterator(cache.dir / "cache")) {
        EXPECT_TRUE(ScratchDir::Read(entry.path()) == content)
            << "mode " << mode << ": " << fs::file_size(entry.path()) << " bytes cached";
    }
}

// Opens the URL through the cache; a failure the HTTP layer reports by throwing (a reply it
// refuses) fails the open like any other.
std::optional<std::string> ReadThroughCache(const std::string& url) {
    // An empty optional means the open failed, while an empty string would mean an open that
    // delivered no bytes; the tests need that difference. Other exception types pass through and
    // fail the test.
    try {
        V5R_Fstream in(url, kBinaryIn, 1);
        if (!in.is_open()) return std::nullopt;
        return ReadAll(in);
    } catch (const V5R_EXCEPTION&) {
        return std::nullopt;
    }
}

// A HEAD that gives no usable length: the download cannot be checked for completeness, so
// the open either fails or (should the reader learn the length from the GET) serves and
// caches the whole entity, never an empty one.
TEST(V5R_FilebufUrl, AHeadWithoutAUsableLengthNeverGivesAnEmptyOrCachedFile) {
    const std::string content = Pattern(6000);
    // No length at all, a length that is not a number, and 2^63, which is one more than a signed
    // 64-bit integer can hold.
    for (const char* lengthHeader :
         {"", "Content-Length: many\r\n", "Content-Length: 9223372036854775808\r\n"}) {
        InProcessHttpServer server([&](const varolis::testing::HttpRequest& request,
                                       varolis::testing::HttpConnection& connection) {
            if (request.method == "HEAD") {
                connection.Send(std::string("HTTP/1.1 200 OK\r\n") + lengthHeader +
                                "Connection: close\r\n\r\n");
                connection.Close();
            } else {
                connection.Send(varolis::testing::HttpReply(200, {}, content));
            }
        });
        for (int mode : {1, 2}) {
            Cache cache(mode);
            // The second round runs against whatever the first one left behind, so a bad entry
            // stored by the first would be served here.
            for (int round = 0; round < 2; ++round) {
                const auto got = ReadThroughCache(server.Url("/book.bin"));
                EXPECT_TRUE(!got || *got == content) << lengthHeader << mode;
            }
            ExpectCacheHoldsOnly(cache, content, mode);
        }
    }
}

// The body in chunks of 1000 bytes, as a server sends what it makes on the fly.
std::string ChunkedBody(const std::string& body) {
    // Each chunk is its size in hexadecimal, CR LF, the bytes and CR LF; a chunk of size 0 ends
    // the body. For 2500 bytes the sizes are 3e8, 3e8 and 1f4, which is 1000, 1000 and 500. An
    // empty body gives just the end mark.
    std::string out;
    for (std::size_t at = 0; at < body.size(); at += 1000) {
        const std::string chunk = body.substr(at, 1000);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
        out += size + chunk + "\r\n";
    }
    return out + "0\r\n\r\n";
}

// Serves the content to every request as a reply of unknown length (chunked, no length).
InProcessHttpServer::Handler ServesChunked(const std::string& content) {
    // The content is captured by value, because the handler lives on in the server after this
    // function has returned and its reference parameter may be gone.
    return [content](const varolis::testing::HttpRequest& request,
                     varolis::testing::HttpConnection& connection) {
        const std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
        // A reply to HEAD carries headers but no body, so the chunks are sent for the other
        // methods alone.
        connection.Send(request.method == "HEAD" ? head : head + ChunkedBody(content));
    };
}

// A reply of unknown length opens through a cache of modes 1 and 2: it is downloaded whole
// and cached once complete, and mode 2 then finds it without a request.
TEST(V5R_FilebufUrl, AReplyOfUnknownLengthOpensThroughTheCacheWhole) {
    const std::string content = Pattern(50000);
    InProcessHttpServer server(ServesChunked(content));
    for (int mode : {1, 2}) {
        Cache cache(mode);
        for (int round = 0; round < 2; ++round) {
            V5R_Fstream in(server.Url("/book.bin"), kBinaryIn, 1);
            ASSERT_TRUE(in.is_open()) << mode;
            EXPECT_TRUE(ReadAll(in) == content) << mode;
        }
        // Still one file after two rounds: the second open used or replaced the stored copy and
        // did not add another.
        EXPECT_EQ(cache.Files(), 1u) << mode;
        ExpectCacheHoldsOnly(cache, content, mode);
    }
}

// A reply of unknown length is copied into the cache no further than a byte past the reader's
// size ceiling: one larger than the ceiling is neither opened nor cached, and the reader tells
// why; one of the ceiling's size opens whole.
TEST(V5R_FilebufUrl, AReplyOfUnknownLengthPastTheCeilingIsNeitherOpenedNorCached) {
    const std::string content = Pattern(50000);
    InProcessHttpServer server(ServesChunked(content));
    for (int mode : {1, 2}) {
        Cache cache(mode);
        V5R_Fstream past(1);
        // The ceiling has to be known before the download starts, which is why the stream is made
        // without an address and opened afterwards. 49999 is one byte less than the content.
        past.rdbuf()->SetSizeCeiling(49999);
        past.open(server.Url("/book.bin"), kBinaryIn);
        EXPECT_FALSE(past.is_open()) << mode;
        EXPECT_TRUE(past.rdbuf()->PastCeiling()) << mode;
        EXPECT_EQ(cache.Files(), 0u) << mode;
        V5R_Fstream fitting(1);
        // Exactly the size of the content, so the limit itself is still allowed. Together with
        // 49999 above this pins the boundary to a single byte.
        fitting.rdbuf()->SetSizeCeiling(50000);
        fitting.open(server.Url("/book.bin"), kBinaryIn);
        ASSERT_TRUE(fitting.is_open()) << mode;
        EXPECT_FALSE(fitting.rdbuf()->PastCeiling()) << mode;
        EXPECT_TRUE(ReadAll(fitting) == content) << mode;
    }
}

// A length that is not a number is a failed read, never the bytes its leading digits count.
TEST(V5R_FilebufUrl, AMalformedContentLengthIsAFailedRead) {
    // 40 bytes are sent under a length of "12abc". A lenient number parser would take 12 from it,
    // and the read would seem complete after 12 bytes.
    const std::string content = Pattern(40);
    InProcessHttpServer server([&](const varolis::testing::HttpRequest& request,
                                   varolis::testing::HttpConnection& connection) {
        const std::string head =
            "HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\nConnection: close\r\n\r\n";
        connection.Send(request.method == "HEAD" ? head : head + content);
        connection.Close();
    });
    {
        V5R_Fstream in(server.Url("/book.bin"), kBinaryIn);
        // Either outcome is accepted: the open may refuse the reply, or it may succeed and the
        // read must then report the failure.
        if (in.is_open()) {
            const std::string got = ReadAll(in);
            EXPECT_TRUE(in.rdbuf()->ReadFailed()) << got.size() << " bytes read as whole";
        }
    }
    for (int mode : {1, 2}) {
        Cache cache(mode);
        EXPECT_EQ(ReadThroughCache(server.Url("/book.bin")), std::nullopt) << mode;
        EXPECT_EQ(cache.Files(), 0u) << mode;
    }
}

// The file changes on the server between two runs of the program, keeping its size and
// Last-Modified text: no cache mode serves the old version, whole or in pieces, for the new one.
TEST(V5R_FilebufUrl, ACachedCopyIsNeverServedForAnotherVersion) {
    const std::string before = Pattern(200000);
    // The same length as the old version, so the size cannot give the change away.
    const std::string after(200000, 'n');
    struct Case {
        const char* name;
        varolis::testing::ServeOptions first;
        varolis::testing::ServeOptions second;
    };
    // In the first case the server names the version and the name changes. In the second it names
    // none, so nothing proves that a stored copy is still current.
    const Case cases[] = {
        {"new ETag", {.etag = "\"v1\""}, {.etag = "\"v2\""}},
        {"no validator", {.lastModified = ""}, {.lastModified = ""}},
    };
    for (const Case& c : cases) {
        // Atomic because the handler reads it on another thread while the test thread waits in an
        // open.
        std::atomic<int> version{0};
        auto first = varolis::testing::ServeContent(before, c.first);
        auto second = varolis::testing::ServeContent(after, c.second);
        InProcessHttpServer server([&](const varolis::testing::HttpRequest& request,
                                       varolis::testing::HttpConnection& connection) {
            (version == 0 ? first : second)(request, connection);
        });
        // Mode 2 is left out because it serves its copy without asking the server, so it cannot
        // learn of a change.
        for (int mode : {1, 3}) {
            SCOPED_TRACE(std::string(c.name) + ", mode " + std::to_string(mode));
            Cache cache(mode);
            version = 0;
            {
                V5R_Fstream in(server.Url("/book.bin"), kBinaryIn, 1);
                ASSERT_TRUE(in.is_open());
                ExpectSpans(ReadAnnounced(*in.rdbuf(), kSpans), before);
            }
            version = 1;
            // A second manager on the same folder stands for the next run: it shares the files on
            // disk with the first, but not what that one holds in memory.
            V5R_CacheMgr_for_Windows nextRun;
            nextRun.SetDirectory((cache.dir / "cache").string());
            nextRun.SetMode(mode);
            nextRun.SetSizeLimit(100 * 1000 * 1000);
            v5r::SetStreamCacheMgr(&nextRun);
            V5R_Fstream in(server.Url("/book.bin"), kBinaryIn, 1);
            ASSERT_TRUE(in.is_open());
            ExpectSpans(ReadAnnounced(*in.rdbuf(), kSpans), after);
            // Puts the default back before nextRun goes out of scope at the end of the round, so
            // that it does not point at a dead manager.
            v5r::SetStreamCacheMgr(&cache.mgr);
        }
    }
}

// A server that names no version: within one run, mode 3 keeps no pieces, so a read after the
// file changed gets the new version only.
TEST(V5R_FilebufUrl, PiecesWithoutAValidatorAreNeverMixedWithinARun) {
    const std::string before = Pattern(200000);
    const std::string after(200000, 'n');
    std::atomic<int> version{0};
    auto first = varolis::testing::ServeContent(before, {.lastModified = ""});
    auto second = varolis::testing::ServeContent(after, {.lastModified = ""});
    InProcessHttpServer server([&](const varolis::testing::HttpRequest& request,
                                   varolis::testing::HttpConnection& connection) {
        (version == 0 ? first : second)(request, connection);
    });
    Cache cache(3);
    // One cache manager serves both rounds, unlike in the test before. The first round reads the
    // old version and then switches the server over; the second must see the new bytes in every
    // span.
    for (const std::string* content : {&before, &after}) {
        V5R_Fstream in(server.Url("/book.bin"), kBinaryIn, 1);
        ASSERT_TRUE(in.is_open());
        ExpectSpans(ReadAnnounced(*in.rdbuf(), kSpans), *content);
        version = 1;
    }
}

// The file grows between the HEAD and the GET. Only the HTTP reader sees the GET's own length;
// it reports the disagreement, and the streams must neither cache nor serve the cut bytes.
TEST(V5R_FilebufUrl, AFileThatGrowsBetweenHeadAndGetIsNeverCachedCut) {
    const std::string content = Pattern(8000);
    InProcessHttpServer server([&](const varolis::testing::HttpRequest& request,
                                   varolis::testing::HttpConnection& connection) {
        if (request.method == "HEAD") {
            // The HEAD describes the first 5000 bytes while the GET delivers all 8000. A reader
            // that trusted the HEAD would stop at 5000 and take the file for whole.
            connection.Send(varolis::testing::HttpReply(200, {}, content.substr(0, 5000), true));
        } else {
            connection.Send(varolis::testing::HttpReply(200, {}, content));
        }
    });
    {
        // Without a cache first. A cut result is tolerated if the reader reports it through
        // ReadFailed(); a short read that passes as complete is not.
        V5R_Fstream probe(server.Url("/book.bin"), kBinaryIn);
        ASSERT_TRUE(probe.is_open());
        const std::string got = ReadAll(probe);
        EXPECT_TRUE(probe.rdbuf()->ReadFailed() || got == content) << got.size();
    }
    for (int mode : {1, 2}) {
        Cache cache(mode);
        const auto got = ReadThroughCache(server.Url("/book.bin"));
        EXPECT_TRUE(!got || *got == content) << mode;
        ExpectCacheHoldsOnly(cache, content, mode);
    }
}

// An empty entry (left by an older version, or a download that went wrong) is never served
// offline: the URL is fetched again and the entry replaced.
TEST(V5R_FilebufUrl, CacheMode2NeverServesAnEmptyEntry) {
    NginxServer server;
    const std::string content = Pattern(7000);
    server.Put("book.bin", content);
    Cache cache(2);
    std::string name;
    // Asks the manager which file name it would use for this URL, so that the test can plant an
    // empty file at exactly that place.
    cache.mgr.Lookup(server.Url("book.bin"), "", 0, 0, name);
    ASSERT_FALSE(name.empty());
    std::ofstream(name).close();
    V5R_Fstream in(server.Url("book.bin"), kBinaryIn, 1);
    ASSERT_TRUE(in.is_open());
    EXPECT_TRUE(ReadAll(in) == content);
    // The same file now holds the content, so the empty entry was filled and not merely bypassed.
    EXPECT_TRUE(ScratchDir::Read(name) == content);
}

// Stands for a trim by another stream that runs right after the look-up found an entry.
class TrimmedOnTouch : public V5R_CacheMgr_for_Windows {
public:
    // Removes the entry at the moment it is marked as used and still returns 1. If the name is
    // already gone, fs::remove just returns false, so further calls do not throw.
    int Touch(const std::string& name) override {
        fs::remove(name);
        return 1;
    }
};

TEST(V5R_FilebufUrl, ACacheHitIsServedEvenWhenATrimRemovesItRightAfterTheLookup) {
    NginxServer server;
    const std::string content = Pattern(30000);
    server.Put("book.bin", content);
    for (int mode : {1, 2, 3}) {
        ScratchDir dir;
        // Given to each buffer through SetCacheMgr, before its open, and not made the default. It
        // is declared ahead of the buffers so that it outlives them.
        TrimmedOnTouch cache;
        cache.SetDirectory((dir / "cache").string());
        cache.SetMode(mode);
        cache.SetSizeLimit(100 * 1000 * 1000);
        {
            V5R_Filebuf cold(1);
            cold.SetCacheMgr(&cache);
            ASSERT_TRUE(cold.open(server.Url("book.bin"), kBinaryIn)) << mode;
            EXPECT_EQ(ReadAnnounced(cold, {{100, 1000}})[0], content.substr(100, 1000)) << mode;
        }
        server.ClearRequests();
        V5R_Filebuf warm(1);
        warm.SetCacheMgr(&cache);
        ASSERT_TRUE(warm.open(server.Url("book.bin"), kBinaryIn)) << mode;
        EXPECT_EQ(ReadAnnounced(warm, {{100, 1000}})[0], content.substr(100, 1000)) << mode;
        const std::size_t requests = server.Requests().size();
        // Counts requests to prove where the bytes came from. A GET here would mean that the
        // reader lost its entry to the removal and downloaded it again; it has to get hold of the
        // data before Touch is called.
        EXPECT_EQ(requests, mode == 2 ? 0u : 1u) << mode << ": only the HEAD of modes 1 and 3";
    }
}

// The kind header is asked for alone: a reader that goes on to announce ranges (a PDF
// document, a keyed data file) must not first start a download of the whole entity.
TEST(V5R_FilebufUrl, TheHeaderIsAskedForAloneSoAnnouncedRangesCostOnlyTheirBytes) {
    NginxServer server;
    const std::string content = Pattern(400000);
    server.Put("book.bin", content);
    V5R_Filebuf buf;
    ASSERT_TRUE(buf.open(server.Url("book.bin"), kBinaryIn));
    // The spans add up to 100 + 5000 + 3 + 1000 = 6103 bytes. The request list is not cleared
    // after the open, so the header's bytes count as well; the bound of 20000 leaves room for them
    // and is far below the 400000 of the entity.
    ExpectSpans(ReadAnnounced(buf, kSpans), content);
    std::int64_t bytes = 0;
    for (const auto& request : server.Requests()) bytes += request.bodyBytes;
    EXPECT_LT(bytes, 20000) << "the spans and the multipart framing, not the entity";
}

TEST(V5R_FilebufUrl, ADroppedDownloadLeavesNoFileInTheCache) {
    InProcessHttpServer server(
        varolis::testing::ServeContent(Pattern(100000), {.dropAfter = 3000}));
    Cache cache(2);
    // A connection lost in the middle of the download is thrown out of the constructor, unlike the
    // short download above, which just leaves the stream closed. The bytes received by then must
    // not stay in the folder.
    EXPECT_THROW(V5R_Fstream(server.Url("/book.bin"), kBinaryIn, 1), V5R_EXCEPTION);
    EXPECT_EQ(cache.Files(), 0u);
}

// Mode 1 treats a path on disk like a URL: the content is copied into the cache folder and
// GetPath() names the copy, not the file that was asked for.
TEST(V5R_FilebufUrl, CacheMode1ServesLocalFilesFromTheirCachedCopy) {
    ScratchDir dir;
    std::string content = Pattern(20000);
    fs::path file = dir.Write("book.bin", content);
    Cache cache(1);
    V5R_Fstream in(file.string(), kBinaryIn, 1);
    ASSERT_TRUE(in.is_open());
    EXPECT_EQ(fs::path(in.rdbuf()->GetPath()).parent_path(), cache.dir / "cache");
    EXPECT_TRUE(ReadAll(in) == content);
    EXPECT_EQ(cache.Files(), 1u);
}

// A book file read, written again with as many bytes within the same second, and read again
// gives its new bytes: rewritten in place with another nanosecond, or replaced through a
// rename by a file of the very same modification time.
TEST(V5R_FilebufUrl, CacheMode1NeverServesAnEarlierVersionOfALocalFile) {
    // Both versions are 4000 bytes long and carry the same whole second. In the first case the
    // nanoseconds differ, 100 against 200; in the second even those agree, so size and
    // modification time together cannot tell the versions apart and the reader has to notice that
    // it is another file.
    const struct {
        const char* name;
        bool replace;
        long secondRewriteNanos;
    } cases[] = {{"rewritten in place", false, 200}, {"replaced by rename", true, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string first(4000, 'a');
        const std::string second(4000, 'b');
        const fs::path file = dir.Write("book.kvb", first);
        // Sets access and modification time to a fixed second plus the given nanoseconds. It works
        // on the path, so after the rename it stamps the new file.
        const auto stamp = [&](long nanos) {
            const timespec times[2] = {{1700000000, nanos}, {1700000000, nanos}};
            ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
        };
        stamp(100);
        Cache cache(1);
        {
            V5R_Fstream in(file.string(), kBinaryIn, 1);
            ASSERT_TRUE(in.is_open());
            EXPECT_TRUE(ReadAll(in) == first);
        }
        if (c.replace) {
            dir.Write("book.new", second);
            fs::rename(dir / "book.new", file);
        } else {
            // Truncating keeps the same file and changes just its bytes. The temporary stream is
            // closed at the end of the statement, so its write is finished before the time is
            // stamped.
            std::ofstream(file, std::ios::binary | std::ios::trunc) << second;
        }
        // Has to come after the rewrite, because writing sets the modification time to the
        // present.
        stamp(c.secondRewriteNanos);
        V5R_Fstream again(file.string(), kBinaryIn, 1);
        ASSERT_TRUE(again.is_open());
        EXPECT_TRUE(ReadAll(again) == second);
    }
}

TEST(V5R_FilebufUrl, PageViewReportsGoThroughTheStream) {
    InProcessHttpServer server([](const auto&, auto& connection) {
        connection.Send(varolis::testing::HttpReply(200, {}, ""));
    });
    V5R_Filebuf buf;
    // Nothing has been added yet, so this call must not send a report: two requests are expected
    // from three calls.
    buf.SendLog("127.0.0.1", server.Port());
    buf.AddLogParam("book", "Metro");
    buf.AddLogParam("page", "7");
    buf.SendLog("127.0.0.1", server.Port());
    // Sending used up the earlier parameters. The second report has to carry page=8 alone, with no
    // book left over from the first.
    buf.AddLogParam("page", "8");
    buf.SendLog("127.0.0.1", server.Port());
    // The reports arrive some time after SendLog returns, so the test polls for them, for 30
    // seconds at most. The steady clock keeps the limit independent of changes to the system time.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (server.RequestCount() < 2 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u) << "waited 30 s for two page-view reports";
    std::vector<std::string> targets{requests[0].target, requests[1].target};
    // The two reports may arrive in either order. Sorted, the one starting with book comes before
    // the one starting with page.
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets[0], "/get_page_info.asp?book=Metro&page=7");
    EXPECT_EQ(targets[1], "/get_page_info.asp?page=8");
}

}  // namespace
