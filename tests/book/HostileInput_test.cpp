// Books, catalogues and notes read from servers that fail or change what they serve, and from
// files made to exhaust the reader.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "book/Archive.h"
#include "book/Book.h"
#include "book/StickyNoteList.h"
#include "support/core/FileFault.h"
#include "support/core/V5R_Exception.h"
#include "support/streams/StreamSettings.h"
#include "support/online/NetworkFailure.h"
#include "tests/testing/CatalogueFixture.h"
#include "tests/testing/InProcessHttpServer.h"
#include "tests/testing/InstalledDownloadCache.h"
#include "tests/testing/ScratchDir.h"
#include "tests/testing/Thrown.h"

namespace {

using varolis::testing::HttpConnection;
using varolis::testing::HttpReply;
using varolis::testing::HttpRequest;
using varolis::testing::InProcessHttpServer;
using varolis::testing::ServeContent;
using varolis::testing::ServeOptions;

// A book file long enough that a cut transfer leaves whole records behind.
std::string LongBookFile() {
    std::string text = "** CompanyCode **\r\nacme\r\n";
    for (int i = 0; i < 2000; ++i) text += "** Unknown" + std::to_string(i) + " **\r\nvalue\r\n";
    return text + "** LinkStyle **\r\nBOX\r\n";
}

// Records the network failures handed to the application while it lives.
class RecordedFailures {
public:
    RecordedFailures() {
        v5r::SetNetworkFailureHandler(
            {[this](v5r::NetworkFailureKind, const std::string& message) {
                 messages_.push_back(message);
             },
             {}});
    }
    ~RecordedFailures() { v5r::SetNetworkFailureHandler({}); }
    RecordedFailures(const RecordedFailures&) = delete;
    RecordedFailures& operator=(const RecordedFailures&) = delete;
    const std::vector<std::string>& Messages() const { return messages_; }

private:
    std::vector<std::string> messages_;
};

// Serves `before` to the HEAD and `after` (another version: new ETag) to every GET.
InProcessHttpServer::Handler ChangedAfterHead(std::string before, std::string after) {
    return [before = std::move(before), after = std::move(after)](const HttpRequest& request,
                                                                   HttpConnection& connection) {
        const bool head = request.method == "HEAD";
        connection.Send(HttpReply(200, {head ? "ETag: \"v1\"" : "ETag: \"v2\""},
                                  head ? before : after, head));
    };
}

struct FailingServer {
    const char* name;
    int cacheMode;
    bool changed;  // else cut after 4000 bytes
};

const FailingServer kFailingServers[] = {
    {"cut, no cache", 0, false},
    {"cut, cache 1", 1, false},
    {"changed, no cache", 0, true},
    {"changed, cache 1", 1, true},
};

std::unique_ptr<InProcessHttpServer> ServerFor(const FailingServer& c, const std::string& content) {
    if (c.changed) {
        std::string other = content;
        other.replace(0, 4, "XXXX");
        return std::make_unique<InProcessHttpServer>(ChangedAfterHead(content, other));
    }
    return std::make_unique<InProcessHttpServer>(ServeContent(content, {.dropAfter = 4000}));
}

TEST(HostileServer, ABookFileThatFailsToArriveFailsTheLoadThroughTheHandler) {
    for (const FailingServer& c : kFailingServers) {
        std::unique_ptr<varolis::testing::InstalledDownloadCache> cache;
        if (c.cacheMode) cache = std::make_unique<varolis::testing::InstalledDownloadCache>(c.cacheMode);
        auto server = ServerFor(c, LongBookFile());
        RecordedFailures failures;
        Kv::Book book("T", server->Url("/cat/AB05"), false);
        EXPECT_ANY_THROW(book.GetLinkStyle()) << c.name;
        EXPECT_FALSE(failures.Messages().empty()) << c.name;
        EXPECT_FALSE(book.IsLoaded()) << c.name;
    }
}

TEST(HostileServer, ACatalogueThatFailsToArriveFailsTheLoadThroughTheHandler) {
    const std::string catalogue = varolis::testing::CatalogueOf(300);
    for (const FailingServer& c : kFailingServers) {
        std::unique_ptr<varolis::testing::InstalledDownloadCache> cache;
        if (c.cacheMode) cache = std::make_unique<varolis::testing::InstalledDownloadCache>(c.cacheMode);
        auto server = ServerFor(c, catalogue);
        RecordedFailures failures;
        Kv::Archive archive(server->Url("/cat/_bksinst.kva"), false);
        EXPECT_ANY_THROW(archive.GetBookCount()) << c.name;
        EXPECT_FALSE(failures.Messages().empty()) << c.name;
    }
}

// Two mebibytes without a line end, where a record line belongs.
std::string EndlessLine() { return std::string(2 * 1024 * 1024, 'x'); }

TEST(HostileInput, AnEndlessLineFailsEveryTextReaderWithAMessage) {
    varolis::testing::ScratchDir dir;
    dir.Write("cat/_bksinst.kva", "** Name **\n" + EndlessLine());
    dir.Write("cat/AB05/AB05.kvb", "** CompanyCode **\n" + EndlessLine());
    dir.Write("notes/AB5.kvq", "1.2.0\n" + EndlessLine());
    const std::string expected = "ReadRecordLine(). A line longer than 1048576 bytes";
    Kv::Archive archive((dir / "cat/_bksinst.kva").string(), true);
    EXPECT_EQ(varolis::testing::ThrownText([&] { archive.GetBookCount(); }), expected);
    // A book file is read at the boundary that tells its own fault.
    Kv::Book book("T", (dir / "cat/AB05").string(), true);
    EXPECT_EQ(
        varolis::testing::ThrownText([&] { book.GetCompanyCode(); }),
        v5r::FileFault::Text((dir / "cat/AB05/AB05.kvb").string(), v5r::FileFault::Kind::kDamaged));
    Kv::StickyNoteList notes((dir / "notes").string(), "AB", 5);
    EXPECT_EQ(varolis::testing::ThrownText([&] { notes.Load(); }), expected);
}

}  // namespace
