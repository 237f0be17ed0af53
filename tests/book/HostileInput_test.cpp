// Books, catalogues and notes read from servers that fail or change what they serve, and from
// files made to exhaust the reader.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "book/Archive.h"
#include "book/Book.h"
#include "book/StickyNoteList.h"
#include "support/core/FileFault.h"
#include "support/core/V5R_Exception.h"
#include "support/online/NetworkFailure.h"
#include "support/streams/StreamSettings.h"
#include "tests/testing/CatalogueFixture.h"
#include "tests/testing/ChildRun.h"
#include "tests/testing/InProcessHttpServer.h"
#include "tests/testing/InstalledDownloadCache.h"
#include "tests/testing/NotAFile.h"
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

namespace fs = std::filesystem;
using varolis::testing::HeldPipe;

// What the action tells, run in a child with a deadline (a read of a pipe or a copy of a device
// would never end): the file fault's path and reason, else what it did.
std::string FaultOf(const std::function<void()>& action) {
    return varolis::testing::RunInChild([&]() -> std::string {
        try {
            action();
        } catch (const v5r::FileFault& fault) {
            return fault.GetPath() + ": " + v5r::FileFault::Reason(fault.GetKind());
        }
        return "no fault told";
    });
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

// A catalogue or book file that is no file (a named pipe a writer holds, a link to /dev/zero)
// or is larger than any real one is told naming it, and nothing of it reaches the download
// cache the program reads local files through.
TEST(HostileInput, ACatalogueOrBookFileThatIsNoFileOrPastItsCeilingIsToldAndNotCopied) {
    varolis::testing::InstalledDownloadCache cache(2);
    const varolis::testing::ScratchDir& dir = cache.Dir();
    fs::create_directories(dir / "cat/AB05");
    const fs::path catalogue = dir / "cat/_bksinst.kva";
    const fs::path bookFile = dir / "cat/AB05/AB05.kvb";
    using Kind = v5r::FileFault::Kind;
    // Planted as the catalogue, the book file or both.
    enum class As { kBoth, kCatalogue, kBookFile };
    // The pipes a case plants, held until it ends.
    std::vector<std::unique_ptr<HeldPipe>> pipes;
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
        As as;
    } cases[] = {
        {"a named pipe",
         [&pipes](const fs::path& file) {
             pipes.push_back(std::make_unique<HeldPipe>(file, "text"));
         },
         As::kBoth},
        {"a link to /dev/zero", varolis::testing::LinkToZeroDevice, As::kBoth},
        {"a catalogue past its ceiling",
         [](const fs::path& file) {
             varolis::testing::MakeSparseFile(file, Kv::Archive::kMaxFileBytes + 1);
         },
         As::kCatalogue},
        {"a book file past its ceiling",
         [](const fs::path& file) {
             varolis::testing::MakeSparseFile(file, Kv::Book::kMaxFileBytes + 1);
         },
         As::kBookFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.as != As::kBookFile) {
            fs::remove(catalogue);
            c.make(catalogue);
            Kv::Archive archive(catalogue.string(), false);
            EXPECT_EQ(FaultOf([&] { archive.GetBookCount(); }),
                      catalogue.string() + ": " +
                          v5r::FileFault::Reason(c.as == As::kCatalogue ? Kind::kDamaged
                                                                        : Kind::kUnreadable));
        }
        if (c.as != As::kCatalogue) {
            fs::remove(bookFile);
            c.make(bookFile);
            Kv::Book book("T", (dir / "cat/AB05").string(), false);
            const std::string told = FaultOf([&] { book.GetCompanyCode(); });
            EXPECT_EQ(told.rfind(bookFile.string() + ": ", 0), 0u) << told;
            if (c.as == As::kBookFile) {
                EXPECT_EQ(told, bookFile.string() + ": " + v5r::FileFault::Reason(Kind::kDamaged));
            }
        }
        pipes.clear();
    }
    EXPECT_TRUE(fs::is_empty(dir / "cache"));
}

}  // namespace
