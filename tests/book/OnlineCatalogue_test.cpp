// A catalogue served by a real nginx and read through the download cache, as an online
// installation reads it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/Archive.h"
#include "book/BookPaths.h"
#include "support/core/V5R_Exception.h"
#include "support/streams/StreamSettings.h"
#include "tests/testing/CatalogueFixture.h"
#include "tests/testing/InstalledDownloadCache.h"
#include "tests/testing/NginxServer.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::NginxServer;
using varolis::testing::ScratchDir;

// The catalogue of `books` books, marked official.
std::string CatalogueOf(int books) {
    return varolis::testing::CatalogueOf(books) + "** Official2 **\r\nTRUE\r\n";
}

class OnlineCatalogue : public ::testing::Test {
protected:
    varolis::testing::InstalledDownloadCache cache_{1};
    NginxServer server_;
};

TEST_F(OnlineCatalogue, AThousandBooksOpenWithABoundedNumberOfRequests) {
    server_.Put("cat/_bksinst.kva", CatalogueOf(1000));
    server_.Put("cat/B12305/B12305.kvb",
                "** CompanyCode **\r\nonline\r\n** LinkStyle **\r\nBOX\r\n");
    const std::string url = server_.Url("cat/_bksinst.kva");
    {
        Kv::Archive archive(url, false);
        ASSERT_EQ(archive.GetBookCount(), 1000u);
        EXPECT_TRUE(archive.IsOnline());
        int listed = 0;
        for (Kv::Book* book = archive.FirstBook(); book; book = archive.NextBook()) {
            if (!book->GetTitle().empty() && book->GetYear() == 5) ++listed;
        }
        EXPECT_EQ(listed, 1000);
        // Listing the books reads no book file: one HEAD and one GET of the catalogue.
        EXPECT_LE(server_.Requests().size(), 2u);
        Kv::Book* book = archive.GetBook(123);
        EXPECT_EQ(book->GetFolder(), server_.Url("cat/B12305"));
        EXPECT_EQ(book->GetCompanyCode(), "ONLINE");
        EXPECT_EQ(book->GetLinkStyle(), 3);
        EXPECT_LE(server_.Requests().size(), 4u);
    }
    server_.ClearRequests();
    // Opened again, the catalogue comes from the cache after one HEAD.
    Kv::Archive again(url, false);
    EXPECT_EQ(again.GetBookCount(), 1000u);
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "HEAD");
}

TEST_F(OnlineCatalogue, BookFoldersStayUnderTheCatalogueUrl) {
    // The server decodes percent-encoded dots and slashes before it resolves the path.
    server_.Put("other/X05/X05.kvb", "** CompanyCode **\r\nother\r\n");
    for (const char* folder : {"..\\..\\other\\X05", "%2e%2e/other/X05", "..%2fother/X05",
                               "sub/%2E%2E/%2e%2e/other/X05", "%2e%2e%5cother%5cX05"}) {
        server_.Put("cat/_bksinst.kva", std::string("** Books **\r\nEscaping\r\n") + folder + "\r\n");
        Kv::Archive archive(server_.Url("cat/_bksinst.kva"), false);
        EXPECT_THROW(archive.GetBookCount(), V5R_EXCEPTION) << folder;
    }
}

// A catalogue read from a server names as parent or historical catalogue only catalogues on
// the same server under the same scheme: one named elsewhere (a local file, another server,
// port or scheme) is left out and noted, and the catalogue opens with its books.
TEST_F(OnlineCatalogue, LinkedCataloguesElsewhereAreLeftOutAndTheCatalogueOpens) {
    const std::string sameServer = server_.Url("online/parent/_bksinst.kva");
    const std::string otherPort =
        "http://127.0.0.1:" + std::to_string(server_.Port() + 1) + "/parent/_bksinst.kva";
    int cases = 0;
    for (const char* header : {"** Parent Archive **", "** Historical Archive **"}) {
        for (const std::string& target :
             {std::string("/etc/varolis/_bksinst.kva"), std::string("file:///etc/_bksinst.kva"),
              std::string("C:\\cat\\_bksinst.kva"), std::string("../local/_bksinst.kva"),
              std::string("https://127.0.0.1/parent/_bksinst.kva"), otherPort,
              std::string("http://other.invalid/_bksinst.kva")}) {
            // Each case at its own address, as the download cache keeps what it read.
            const std::string file = "cat" + std::to_string(++cases) + "/_bksinst.kva";
            server_.Put(file, varolis::testing::CatalogueOf(2) + header + "\r\n" + target +
                                  "\r\n** Name **\r\nServed\r\n");
            Kv::Archive archive(server_.Url(file), false);
            SCOPED_TRACE(std::string(header) + " " + target);
            EXPECT_EQ(archive.GetBookCount(), 2u);
            EXPECT_EQ(archive.GetDisplayName(), "Served") << "the records after the link are read";
            EXPECT_EQ(archive.GetParentArchive(), nullptr);
            EXPECT_EQ(archive.GetHistoricalArchive(), nullptr);
            EXPECT_EQ(archive.GetRefusedCatalogues(), std::vector<std::string>{target});
        }
    }
    server_.Put("cat/_bksinst.kva", "** Parent Archive **\r\n" + sameServer +
                                        "\r\n** Historical Archive **\r\n/local/_bksinst.kva\r\n");
    Kv::Archive archive(server_.Url("cat/_bksinst.kva"), false);
    ASSERT_NE(archive.GetParentArchive(), nullptr);
    EXPECT_EQ(archive.GetParentArchive()->GetFilePath(), sameServer);
    EXPECT_EQ(archive.GetRefusedCatalogues(), std::vector<std::string>{"/local/_bksinst.kva"});
    // Read again, the catalogue notes each refused catalogue once.
    archive.LoadArchiveFile();
    EXPECT_EQ(archive.GetRefusedCatalogues(), std::vector<std::string>{"/local/_bksinst.kva"});
}

// The user's address may carry a user name and password, and the catalogue's entries may
// write the server's name in another letter case or its scheme's port: a catalogue on the
// same scheme, host and port is the same server's, and it is read.
TEST_F(OnlineCatalogue, ACatalogueOnTheSameServerIsTakenWhateverCredentialsTheAddressesCarry) {
    const std::string port = std::to_string(server_.Port());
    server_.Put("online/parent/_bksinst.kva", CatalogueOf(3));
    const struct {
        std::string catalogue;
        std::string parent;
    } cases[] = {
        {"http://reader:secret@127.0.0.1:" + port + "/cat1/_bksinst.kva",
         server_.Url("online/parent/_bksinst.kva")},
        {server_.Url("cat2/_bksinst.kva"),
         "http://reader:secret@127.0.0.1:" + port + "/online/parent/_bksinst.kva"},
        {"http://reader@127.0.0.1:" + port + "/cat3/_bksinst.kva",
         "HTTP://other:word@127.0.0.1:" + port + "\\online\\parent\\_bksinst.kva"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.catalogue + " naming " + c.parent);
        const std::string file = c.catalogue.substr(c.catalogue.find("/cat") + 1);
        server_.Put(file, CatalogueOf(2) + "** Parent Archive **\r\n" + c.parent + "\r\n");
        Kv::Archive archive(c.catalogue, false);
        EXPECT_EQ(archive.GetBookCount(), 2u);
        EXPECT_TRUE(archive.GetRefusedCatalogues().empty());
        ASSERT_NE(archive.GetParentArchive(), nullptr);
        EXPECT_EQ(archive.GetParentArchive()->GetBookCount(), 3u);
    }
}

// A refused catalogue is named as the program would have asked for it: an entry whose
// backslash ends the server part ("…:PORT\@127.0.0.1:OTHER/…") names the server before it,
// never the one after the '@', which nothing would have asked.
TEST_F(OnlineCatalogue, ARefusedCatalogueIsNamedByTheAddressTheProgramWouldHaveAsked) {
    const std::string port = std::to_string(server_.Port());
    const std::string other = std::to_string(server_.Port() + 1);
    const struct {
        std::string entry;
        std::string asked;
    } cases[] = {
        {"http://localhost:" + port + "\\@127.0.0.1:" + other + "/parent/_bksinst.kva",
         "http://localhost:" + port + "/@127.0.0.1:" + other + "/parent/_bksinst.kva"},
        {"http:\\\\user:secret@Other.Invalid\\parent\\_bksinst.kva",
         "http://user:secret@other.invalid/parent/_bksinst.kva"},
        {"https://127.0.0.1:" + port + "/a/../parent/_bksinst.kva",
         "https://127.0.0.1:" + port + "/parent/_bksinst.kva"},
    };
    int count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        const std::string file = "named" + std::to_string(++count) + "/_bksinst.kva";
        server_.Put(file, CatalogueOf(2) + "** Historical Archive **\r\n" + c.entry + "\r\n");
        Kv::Archive archive(server_.Url(file), false);
        EXPECT_EQ(archive.GetBookCount(), 2u);
        EXPECT_EQ(archive.GetHistoricalArchive(), nullptr);
        EXPECT_EQ(archive.GetRefusedCatalogues(), std::vector<std::string>{c.asked});
    }
}

// The origin a catalogue on a server may lead within: scheme, host in any letter case and
// port, the scheme's own port when none is written; never a user name or password.
TEST(CatalogueOrigin, SchemeHostAndPortAloneMakeTheOrigin) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"http://reader:secret@127.0.0.1:8080/a.kva", "http://127.0.0.1:8080/b/c.kva", true},
        {"http://reader@Books.Example/a.kva", "http://books.example:80/b.kva", true},
        {"https://books.example/a.kva", "https://BOOKS.example:443/b.kva", true},
        {"http://books.example:8080\\@127.0.0.1:9/a.kva", "http://books.example:8080/b.kva", true},
        {"http://books.example/a.kva", "https://books.example/a.kva", false},
        {"http://books.example:8080/a.kva", "http://books.example/a.kva", false},
        {"https://books.example/a.kva", "https://books.example:80/a.kva", false},
        {"http://books.example/a.kva", "http://books.example.invalid/a.kva", false},
        {"http://a@books.example/a.kva", "http://books.example@a/a.kva", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Kv::UrlOrigin(c.a) == Kv::UrlOrigin(c.b), c.same) << c.a << " " << c.b;
        EXPECT_FALSE(Kv::UrlOrigin(c.a).empty()) << c.a;
    }
    for (const char* none : {"/local/_bksinst.kva", "file:///etc/_bksinst.kva", "http:books/a.kva"})
        EXPECT_EQ(Kv::UrlOrigin(none), "") << none;
}

// A local catalogue may name any catalogue; nothing is refused.
TEST(LocalCatalogue, NamesLocalLinkedCatalogues) {
    ScratchDir dir;
    const auto file = dir.Write("cat/_bksinst.kva",
                                "** Parent Archive **\r\n" + (dir / "p" / "_bksinst.kva").string() +
                                    "\r\n** Historical Archive **\r\nhttp://127.0.0.1:9/h.kva\r\n");
    Kv::Archive archive(file.string(), false);
    ASSERT_NE(archive.GetParentArchive(), nullptr);
    ASSERT_NE(archive.GetHistoricalArchive(), nullptr);
    EXPECT_TRUE(archive.GetRefusedCatalogues().empty());
}

}  // namespace
