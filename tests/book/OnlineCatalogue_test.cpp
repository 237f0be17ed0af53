// A catalogue served by a real nginx and read through the download cache, as an online
// installation reads it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/Archive.h"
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
