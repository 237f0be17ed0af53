// The book file's banner, logo, cover, brand and database records: what each line makes, what
// is refused, and the records written back and read again.
#include "book/sections/BookImageRecords.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "book/Book.h"
#include "book/sections/BookImages.h"
#include "support/core/Version.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using Kv::Banner;
using Kv::BookImages;
using varolis::testing::ScratchDir;

const char* const kBookFile =
    "** Title **\r\n"
    "Test Book\r\n"
    "** GlobalBanners **\r\n"
    "General|Spring|spring.gif|spring.html|15||Seasonal|top\r\n"
    "\r\n"
    "banner|Autumn|art\\autumn.gif|http://example.com/a b|0\r\n"
    "Special|Ignored|x.gif|x|1\r\n"
    "General|Outside|..\\..\\etc\\passwd|x|1\r\n"
    "** Banners **\r\n"
    "Old\r\n"
    "old.gif\r\n"
    "http://example.com/old\r\n"
    "\r\n"
    "Never\r\n"
    "never.gif\r\n"
    "never\r\n"
    "** Logo **\r\n"
    "logo.gif|http://example.com/logo|small.gif\r\n"
    "** Cover **\r\n"
    "cover.second.gif\r\n"
    "** BrochureInsert **\r\n"
    "insert.pdf\r\n"
    "** BrandInfo **\r\n"
    "brand.bmp|Brand & Co\r\n"
    "** BrandInfo **\r\n"
    "|Second Brand\r\n"
    "** Database **\r\n"
    "listings|schema.sql\r\n"
    "** Database **\r\n"
    "unused|\r\n";

struct BannerCase {
    const char* name;
    const char* file;
    const char* link;
    std::int32_t seconds;
    const char* group;
    std::int32_t top;
};

void ExpectBanners(const std::vector<Banner>& banners, const std::vector<BannerCase>& expected) {
    ASSERT_EQ(banners.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const BannerCase& c = expected[i];
        EXPECT_EQ(banners[i].GetName(), c.name) << i;
        ASSERT_TRUE(banners[i].GetImage()) << i;
        EXPECT_EQ(banners[i].GetImage()->GetText(), c.file) << i;
        EXPECT_EQ(banners[i].GetLink(), c.link) << i;
        EXPECT_EQ(banners[i].GetDisplaySeconds(), c.seconds) << i;
        EXPECT_EQ(banners[i].GetGroup(), c.group) << i;
        EXPECT_EQ(banners[i].GetNumber(), c.top) << i;
    }
}

void ExpectRecords(Kv::Book& book, const fs::path& folder) {
    const std::shared_ptr<BookImages> images = book.GetImages();
    ASSERT_TRUE(images);
    ExpectBanners(images->globalBanners,
                  {{"Spring", "spring.gif", "spring.html", 15, "SEASONAL", 1},
                   {"Autumn", "art\\autumn.gif", "http://example.com/a b", 0, "", 0},
                   {"Old", "old.gif", "http://example.com/old", 20, "", 0}});
    EXPECT_EQ(images->globalBanners[1].GetImage()->GetFileName(),
              (folder / "art" / "autumn.gif").string());
    ExpectBanners(images->logos, {{"logo", "logo.gif", "http://example.com/logo", 0, "", 0}});
    EXPECT_TRUE(images->logos[0].GetImage()->IsLogo());
    ASSERT_TRUE(images->cover);
    EXPECT_EQ(images->cover->GetText(), "cover.second.gif");
    EXPECT_EQ(images->cover->GetKind(), Kv::Image::kBitmap);
    ASSERT_TRUE(images->brochureInsert);
    EXPECT_EQ(images->brochureInsert->GetKind(), Kv::Image::kPdfCover);
    // A brand line without a file keeps the image and sets the text.
    ASSERT_TRUE(images->brandImage);
    EXPECT_EQ(images->brandImage->GetText(), "brand.bmp");
    EXPECT_EQ(images->brandText, "Second Brand");
    ASSERT_EQ(images->databases.size(), 1u);
    EXPECT_EQ(images->databases[0].name, "listings");
    EXPECT_EQ(images->databases[0].schemaFile, "schema.sql");
}

TEST(BookImageRecords, EachRecordMakesItsBannersAndImages) {
    ScratchDir dir;
    fs::create_directories(dir / "TB01");
    dir.Write("TB01/TB01.kvb", kBookFile);
    Kv::Book book("T", (dir / "TB01").string(), true);
    ExpectRecords(book, dir / "TB01");
    ASSERT_EQ(book.GetLoadMessages().size(), 1u);
    EXPECT_NE(book.GetLoadMessages()[0].find("outside the book folder"), std::string::npos);
}

TEST(BookImageRecords, RecordsReadBackAfterASave) {
    ScratchDir dir;
    fs::create_directories(dir / "TB01");
    dir.Write("TB01/TB01.kvb", kBookFile);
    Kv::Book book("T", (dir / "TB01").string(), true);
    ASSERT_TRUE(book.GetImages());
    ASSERT_TRUE(book.Save(v5r::Version("4.0.0")));
    Kv::Book again("T", (dir / "TB01").string(), true);
    ExpectRecords(again, dir / "TB01");
    EXPECT_TRUE(again.GetLoadMessages().empty());
}

TEST(BookImageRecords, APdfCoverIsWrittenBackAsOne) {
    ScratchDir dir;
    fs::create_directories(dir / "TB01");
    dir.Write("TB01/TB01.kvb", "** CoverKVP **\r\ncover.pdf\r\n");
    Kv::Book book("T", (dir / "TB01").string(), true);
    ASSERT_TRUE(book.Save(v5r::Version("4.0.0")));
    Kv::Book again("T", (dir / "TB01").string(), true);
    ASSERT_TRUE(again.GetImages() && again.GetImages()->cover);
    EXPECT_EQ(again.GetImages()->cover->GetKind(), Kv::Image::kPdfCover);
    EXPECT_EQ(again.GetImages()->cover->GetText(), "cover.pdf");
}

TEST(BookImageRecords, TheSampleYellowPagesHaveTheirPictures) {
    const fs::path folder = fs::path(VAROLIS_SAMPLE_DIR) / "books" / "yel26";
    Kv::Book book("Harbour City Yellow Pages", folder.string(), false);
    const std::shared_ptr<BookImages> images = book.GetImages();
    ASSERT_TRUE(images) << "the build makes the sample";
    ExpectBanners(
        images->globalBanners,
        {{"Harbour", "banners\\harbour.gif", "http://127.0.0.1/harbour", 10, "", 0},
         {"Ferry", "banners\\ferry.gif", "http://127.0.0.1/ferry?day=mon&time=9", 0, "TRAVEL", 1}});
    ExpectBanners(images->logos,
                  {{"logo", "banners\\logo.gif", "http://127.0.0.1/logo", 0, "", 0}});
    ASSERT_TRUE(images->cover && images->brochureInsert && images->brandImage);
    EXPECT_EQ(images->brandText, "Harbour City Directories");
    // Every picture the sample names is there.
    std::vector<std::string> missing;
    for (const Banner& banner : images->globalBanners) banner.GetImage()->Validate(missing);
    images->logos[0].GetImage()->Validate(missing);
    images->cover->Validate(missing);
    images->brochureInsert->Validate(missing);
    images->brandImage->Validate(missing);
    EXPECT_TRUE(missing.empty()) << missing.front();
    EXPECT_TRUE(book.GetLoadMessages().empty());
}

TEST(BookImageRecords, ABookWithoutTheseRecordsHasNone) {
    ScratchDir dir;
    fs::create_directories(dir / "TB01");
    dir.Write("TB01/TB01.kvb", "** Title **\r\nT\r\n");
    Kv::Book book("T", (dir / "TB01").string(), true);
    EXPECT_FALSE(book.GetImages());
}

}  // namespace
