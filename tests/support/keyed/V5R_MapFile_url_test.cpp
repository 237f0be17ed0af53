// Index files served by a real nginx: every lookup is one byte range of one request.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/core/FileFault.h"
#include "support/core/V5R_Exception.h"
#include "support/keyed/V5R_FreeTextIndex.h"
#include "support/keyed/V5R_MapFile.h"
#include "support/online/V5R_CacheMgr.h"
#include "support/streams/FileCopy.h"
#include "support/streams/V5R_Fstream.h"
#include "tests/support/keyed/FreeTextFixture.h"
#include "tests/testing/InProcessHttpServer.h"
#include "tests/testing/NginxServer.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::HttpConnection;
using varolis::testing::HttpRequest;
using varolis::testing::InProcessHttpServer;
using varolis::testing::MakeListing;
using varolis::testing::NginxServer;
using varolis::testing::ScratchDir;
using varolis::testing::ServeContent;

std::string Key(int i) {
    char key[32];
    std::snprintf(key, sizeof key, "LISTING%06d", i);
    return key;
}

// A keyed data file of 20,000 records in a few hundred blocks, as "names.map".
std::string BuildMapFile(const ScratchDir& dir) {
    V5R_MapFile builder;
    const auto path = dir / "names.map";
    builder.Create(path.string());
    for (int i = 0; i < 20000; ++i) {
        const std::string key = Key(i), data = "data of " + key;
        builder.AddRecord(static_cast<int>(key.size()), key.data(), static_cast<int>(data.size()),
                          data.data());
    }
    EXPECT_TRUE(builder.Finish(-1));
    return ScratchDir::Read(path);
}

std::string ServeMapFile(const NginxServer& server, const ScratchDir& dir) {
    server.Put("names.map", BuildMapFile(dir));
    return server.Url("names.map");
}

// Serves content whole until Cut(); from then on every GET reply breaks off after a few bytes
// of its body, as a dropped connection does.
class CuttingServer {
public:
    explicit CuttingServer(const std::string& content)
        : server_([this, whole = ServeContent(content), cut = ServeContent(content, Dropping())](
                      const HttpRequest& request, HttpConnection& connection) {
              (cut_ && request.method == "GET" ? cut : whole)(request, connection);
          }) {}

    void Cut() { cut_ = true; }
    // The URL of the content with a user name and password in it.
    std::string UrlWithCredentials(const std::string& path) const {
        return "http://user:secret@127.0.0.1:" + std::to_string(server_.Port()) + path;
    }
    std::string Url(const std::string& path) const { return server_.Url(path); }

private:
    static varolis::testing::ServeOptions Dropping() {
        varolis::testing::ServeOptions options;
        options.dropAfter = 10;
        return options;
    }

    std::atomic<bool> cut_{false};
    InProcessHttpServer server_;
};

// A lookup reads one block in one range of one request; a block read before comes from the
// block cache without any request.
TEST(V5R_MapFileOnline, EachLookupIsOneRangeOfOneRequestAndCachedBlocksCostNone) {
    NginxServer server;
    ScratchDir dir;
    V5R_MapFile map;
    ASSERT_TRUE(map.Attach(ServeMapFile(server, dir), 0));
    ASSERT_GT(map.GetBlockCount(), 100u);
    map.BeginAccess();
    server.ClearRequests();
    auto lookUp = [&](const std::vector<int>& keys) {
        for (int k : keys) {
            const std::string key = Key(k);
            int record = 0;
            ASSERT_TRUE(map.Find(static_cast<int>(key.size()), key.data(), record)) << key;
            EXPECT_EQ(std::string(map.GetData(record), map.GetDataLen(record)), "data of " + key);
        }
    };
    const std::vector<int> keys = {0, 19999, 7000, 12345};
    lookUp(keys);
    // The stream closed after Attach; the first block load opens it again from what the
    // first open learnt, without a request of its own.
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), keys.size());
    for (const auto& request : requests) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.status, 206);
        EXPECT_THAT(request.range, ::testing::StartsWith("bytes="));
        EXPECT_THAT(request.range, ::testing::Not(::testing::HasSubstr(",")));
        EXPECT_LE(request.bodyBytes, 4096);
    }
    // Key 5 shares the first block with key 0.
    server.ClearRequests();
    lookUp({5, 12345, 0, 19999, 7000});
    EXPECT_EQ(server.Requests().size(), 0u);
    EXPECT_EQ(map.GetBlockReads(), keys.size());
    map.EndAccess();
}

// Reads records in order with their blocks read ahead, as the free-text scans do.
class ReadingAhead : public V5R_MapFile {
public:
    using V5R_MapFile::kReadAheadBlocks;
    using V5R_MapFile::ReadAhead;
};

// Records read in order with read-ahead announced come in ranges of many blocks, each block
// read once and inflated on the pool's threads.
TEST(V5R_MapFileOnline, ReadAheadFetchesManyBlocksPerRequest) {
    NginxServer server;
    ScratchDir dir;
    ReadingAhead map;
    ASSERT_TRUE(map.Attach(ServeMapFile(server, dir), 0));
    const std::uint32_t blocks = map.GetBlockCount();
    ASSERT_GT(blocks, 2 * ReadingAhead::kReadAheadBlocks);
    map.BeginAccess();
    server.ClearRequests();
    map.ReadAhead(1, 20000);
    for (int n = 1; n <= 20000; ++n) {
        const std::string key = Key(n - 1);
        ASSERT_EQ(std::string(map.GetKey(n), map.GetKeyLen(n)), key);
        ASSERT_EQ(std::string(map.GetData(n), map.GetDataLen(n)), "data of " + key);
    }
    map.ReadAhead(0, 0);
    map.EndAccess();
    EXPECT_EQ(map.GetBlockReads(), blocks);
    // One range per kReadAheadBlocks blocks.
    const std::size_t ranges =
        (blocks + ReadingAhead::kReadAheadBlocks - 1) / ReadingAhead::kReadAheadBlocks;
    EXPECT_EQ(server.Requests().size(), ranges);
}

TEST(V5R_MapFileOnline, ATruncatedFileFailsItsLastBlocksLookups) {
    NginxServer server;
    ScratchDir dir;
    std::string url = ServeMapFile(server, dir);
    const std::string bytes = ScratchDir::Read(dir / "names.map");
    server.Put("names.map", bytes.substr(0, bytes.size() - 100));
    V5R_MapFile map;
    ASSERT_TRUE(map.Attach(url, 0));
    const std::string last = Key(19999), first = Key(0);
    int record = 0;
    EXPECT_FALSE(map.Find(static_cast<int>(last.size()), last.data(), record));
    const std::uint64_t unsound = map.GetUnsoundBlocks();
    EXPECT_GT(unsound, 0u);
    EXPECT_TRUE(map.Find(static_cast<int>(first.size()), first.data(), record));
    EXPECT_EQ(map.GetUnsoundBlocks(), unsound);
}

// A reply cut off by the network is a failure of the lookup, never a key that is not there.
TEST(V5R_MapFileOnline, ACutReplyFailsTheLookup) {
    ScratchDir dir;
    CuttingServer server(BuildMapFile(dir));
    V5R_MapFile map;
    ASSERT_TRUE(map.Attach(server.Url("/names.map"), 0));
    const std::string key = Key(12345);
    int record = 0;
    server.Cut();
    EXPECT_THROW(map.Find(static_cast<int>(key.size()), key.data(), record), V5R_EXCEPTION);
}

TEST(V5R_FreeTextIndexOnline, ACutReplyFailsTheRecordRead) {
    ScratchDir dir;
    auto files = varolis::testing::BuildFreeText(
        dir, {MakeListing("JOE'S DINER|12 MAIN STREET|", "JOES DINER 12 MAIN STREET")}, -1,
        "words");
    CuttingServer server(ScratchDir::Read(files.data));
    V5R_FreeTextIndex index;
    index.Open(files.occurrences.string(), server.Url("/words.dat"), "");
    V5R_FreeTextIndex::Hits hits;
    bool allUsed = false, tooMany = false;
    std::string query = "diner";
    index.Search(query, hits, allUsed, tooMany);
    ASSERT_EQ(hits.size(), 1u);
    server.Cut();
    EXPECT_THROW(index.GetHitText(hits[0]), V5R_EXCEPTION);
}

// Index files named by a URL with a user name and password show the URL without them.
TEST(V5R_MapFileOnline, MessagesLeaveOutCredentials) {
    ScratchDir dir;
    CuttingServer server(BuildMapFile(dir));
    const std::string shown = server.Url("/missing");
    auto message = [](const std::function<void()>& action) {
        try {
            action();
        } catch (const V5R_EXCEPTION& e) {
            return std::string(e.what());
        }
        return std::string("no failure");
    };
    V5R_MapFile map;
    EXPECT_EQ(message([&] { map.Attach(server.UrlWithCredentials("/missing"), 0); }),
              v5r::FileFault::Text(shown, v5r::FileFault::Kind::kUnreadable));
    V5R_FreeTextIndex index;
    auto files = varolis::testing::BuildFreeText(
        dir, {MakeListing("JOE'S DINER|12 MAIN STREET|", "JOES DINER 12 MAIN STREET")}, -1,
        "words");
    index.Open(files.occurrences.string(), server.UrlWithCredentials("/missing"), "");
    EXPECT_EQ(message([&] { index.GetData(0, 4); }),
              v5r::FileFault::Text(shown, v5r::FileFault::Kind::kUnreadable));

    ASSERT_TRUE(map.Attach(server.UrlWithCredentials("/names.map"), 0));
    server.Cut();
    const std::string key = Key(12345);
    int record = 0;
    EXPECT_THAT(message([&] { map.Find(static_cast<int>(key.size()), key.data(), record); }),
                ::testing::Not(::testing::HasSubstr("secret")));
}

TEST(V5R_FreeTextIndexOnline, RecordsAreReadInRangesOrFromTheDownloadedDataFile) {
    NginxServer server;
    ScratchDir dir;
    auto files = varolis::testing::BuildFreeText(
        dir,
        {MakeListing("JOE'S DINER|12 MAIN STREET|", "JOES DINER 12 MAIN STREET"),
         MakeListing("ACME BATTERY|4 MAIN STRAND|", "ACME BATTERY 4 MAIN STRAND")},
        -1, "words");
    server.Put("words.map", ScratchDir::Read(files.occurrences));
    server.Put("words.dat", ScratchDir::Read(files.data));

    V5R_FreeTextIndex online;
    online.Open(server.Url("words.map"), server.Url("words.dat"), "");
    V5R_FreeTextIndex::Hits hits;
    bool allUsed = false, tooMany = false;
    std::string query = "main str";
    online.Search(query, hits, allUsed, tooMany);
    ASSERT_EQ(hits.size(), 2u);
    online.BeginAccess();
    online.PrefetchAll(hits);
    server.ClearRequests();
    EXPECT_EQ(online.GetHitText(hits[0]), "JOE'S DINER|12 MAIN STREET|");
    EXPECT_EQ(online.GetHitText(hits[1]), "ACME BATTERY|4 MAIN STRAND|");
    online.EndAccess();
    // Both records came in one request of two ranges.
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_THAT(server.Requests()[0].range, ::testing::HasSubstr(","));

    // With a download URL and a cache the data file is fetched whole once and read locally.
    ScratchDir cacheDir;
    V5R_CacheMgr_for_Windows cache;
    cache.SetDirectory((cacheDir / "cache").string());
    cache.SetMode(1);
    cache.SetSizeLimit(10 * 1000 * 1000);
    v5r::SetIndexCacheMgr(&cache);
    V5R_FreeTextIndex downloaded;
    downloaded.Open(server.Url("words.map"), server.Url("words.dat"), server.Url("words.dat"));
    EXPECT_FALSE(downloaded.IsCached());
    query = "main str";
    downloaded.Search(query, hits, allUsed, tooMany);
    EXPECT_TRUE(downloaded.IsCached());
    EXPECT_THAT(downloaded.GetDataPath(), ::testing::StartsWith((cacheDir / "cache").string()));
    server.ClearRequests();
    EXPECT_EQ(downloaded.GetHitText(hits[0]), "JOE'S DINER|12 MAIN STREET|");
    for (const auto& request : server.Requests()) {
        EXPECT_EQ(request.target.find("words.dat"), std::string::npos) << request.target;
    }
    v5r::SetIndexCacheMgr(nullptr);
}

}  // namespace

namespace {

TEST(BlockCompressedOnline, ReadsWholeFromAUrlButDoesNotSeek) {
    NginxServer server;
    ScratchDir dir;
    std::string content;
    for (int i = 0; i < 3000; ++i) content += "record " + std::to_string(i) + "\n";
    {
        V5R_Fstream out;
        out.rdbuf()->SetOutputKind(V5R_Filebuf::kBlockCompressed);
        out.open((dir / "flat.kvc").string(), std::ios::out | std::ios::binary);
        out << content;
        out.close();
    }
    server.Put("flat.kvc", ScratchDir::Read(dir / "flat.kvc"));
    V5R_Fstream in(server.Url("flat.kvc"), std::ios::in | std::ios::binary);
    ASSERT_TRUE(in.good());
    EXPECT_EQ(in.rdbuf()->GetCurrentKind(), V5R_Filebuf::kBlockCompressed);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              content);
    in.clear();
    in.seekg(10);
    EXPECT_TRUE(in.fail());

    // A raw download keeps the stored bytes; a copy writes the decoded content.
    EXPECT_EQ(v5r::DownloadFile(server.Url("flat.kvc"), (dir / "raw.kvc").string(), 0, 0), 0);
    EXPECT_EQ(ScratchDir::Read(dir / "raw.kvc"), ScratchDir::Read(dir / "flat.kvc"));
    EXPECT_EQ(v5r::CopyFile((dir / "flat.kvc").string(), (dir / "plain.txt").string(), 0, 0), 1);
    EXPECT_EQ(ScratchDir::Read(dir / "plain.txt"), content);
}

}  // namespace
