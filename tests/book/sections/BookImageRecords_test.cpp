// The book file's banner, logo, cover, brand and database records: what each line makes, what
// is refused, and the records written back and read again.
#include "book/sections/BookImageRecords.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "book/Book.h"
#include "book/sections/BookImages.h"
#include "book/sections/ImageBMP.h"
#include "book/sections/ImageGIF.h"
#include "book/sections/ImagePDF.h"
#include "book/sections/Section.h"
#include "support/core/MachineInfo.h"
#include "support/core/Version.h"
#include "tests/testing/ImageFixtures.h"
#include "tests/testing/Peers.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using Kv::Banner;
using Kv::BookImages;
using varolis::testing::ScratchDir;

// Mixes records that must load with ones that must drop out. Of the four banner lines, "Special"
// disappears without a message, and the one whose path climbs out of the folder is refused with a
// message. The blank line does not end the section, since Autumn after it is still expected. A
// change here has to be matched in ExpectRecords and in the checks on the load messages and the
// written file.
const char* const kBookFile =
    "** Title **\r\n"
    "Test Book\r\n"
    "** GlobalBanners **\r\n"
    "General|Spring|spring.gif|spring.html|15||Seasonal|top\r\n"
    "\r\n"
    "banner|Autumn|art\\autumn.gif|http://example.com/a b|0|art\\small.gif\r\n"
    "Special|Ignored|x.gif|x|1\r\n"
    "General|Outside|..\\..\\etc\\passwd|x|1\r\n"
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
    // Compared with GetNumber: 1 for a line that ends in "top", 0 for a line without that field.
    std::int32_t top;
};

// Compares in list order. The size is asserted first because the loop indexes the banners by the
// length of the expected list.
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

// Run both on the first load of kBookFile and on the file a save made from it, so it holds only
// what must survive the round trip. Load messages are left to the callers, because the two loads
// differ in them.
void ExpectRecords(Kv::Book& book, const fs::path& folder) {
    const std::shared_ptr<BookImages> images = book.GetImages();
    ASSERT_TRUE(images);
    // The group "Seasonal" comes back in upper case. Autumn's line stops after its sixth field, so
    // its group is empty and its number 0, and its written 0 seconds stays 0 here.
    ExpectBanners(images->globalBanners,
                  {{"Spring", "spring.gif", "spring.html", 15, "SEASONAL", 1},
                   {"Autumn", "art\\autumn.gif", "http://example.com/a b", 0, "", 0}});
    // GetText keeps the path as the line wrote it, backslash included, while GetFileName gives the
    // full path below the book folder with the separators of the platform.
    EXPECT_EQ(images->globalBanners[1].GetImage()->GetFileName(),
              (folder / "art" / "autumn.gif").string());
    // On a full screen banners show 234 pixels wide, logos 60 pixels high.
    for (const Banner& banner : images->globalBanners) {
        auto* gif = dynamic_cast<Kv::ImageGIF*>(banner.GetImage().get());
        ASSERT_TRUE(gif) << banner.GetName();
        EXPECT_EQ(gif->GetDisplayWidth(), 234) << banner.GetName();
        EXPECT_EQ(gif->GetDisplayHeight(), -1) << banner.GetName();
    }
    ExpectBanners(images->logos, {{"logo", "logo.gif", "http://example.com/logo", 0, "", 0}});
    EXPECT_TRUE(images->logos[0].GetImage()->IsLogo());
    // The sides are the reverse of a banner's: the height is fixed at 60 and the width reads -1.
    auto* logo = dynamic_cast<Kv::ImageGIF*>(images->logos[0].GetImage().get());
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->GetDisplayWidth(), -1);
    EXPECT_EQ(logo->GetDisplayHeight(), 60);
    // The text after the first '.' is "SECOND.GIF", so the cover is a bitmap.
    ASSERT_TRUE(images->cover);
    EXPECT_EQ(images->cover->GetText(), "cover.second.gif");
    EXPECT_TRUE(dynamic_cast<Kv::ImageBMP*>(images->cover.get()));
    EXPECT_TRUE(dynamic_cast<Kv::ImagePDF*>(images->brochureInsert.get()));
    // A brand line without a file keeps the image and sets the text.
    ASSERT_TRUE(images->brandImage);
    EXPECT_TRUE(dynamic_cast<Kv::ImageBMP*>(images->brandImage.get()));
    EXPECT_EQ(images->brandImage->GetText(), "brand.bmp");
    EXPECT_EQ(images->brandText, "Second Brand");
    // One entry for two records: "unused|" has nothing in its schema field and adds no database.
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
    // Exactly one message also shows that the "Special" banner line and the database without a
    // schema are passed over silently.
    ASSERT_EQ(book.GetLoadMessages().size(), 1u);
    EXPECT_NE(book.GetLoadMessages()[0].find("outside the book folder"), std::string::npos);
}

// Each banner section replaces the banners of the ones before it; an empty name line ends
// the blocks of the older kind.
TEST(BookImageRecords, TheLaterBannerSectionHoldsTheBanners) {
    const std::string global = "** GlobalBanners **\r\nGeneral|Spring|spring.gif|s|15\r\n";
    // A block of this kind is three lines: name, file, link. It has no place for seconds, and the
    // cases below expect 20. The blank line stands where the next name would, so the "Never" block
    // is not read.
    const std::string old =
        "** Banners **\r\nOld\r\nold.gif\r\nhttp://example.com/old\r\n\r\n"
        "Never\r\nnever.gif\r\nnever\r\n";
    // Both orders are tried, so neither kind of section can win by its kind alone. The last case
    // repeats one section: if banners were appended instead of replaced, it would give two
    // Springs.
    const struct {
        std::string file;
        std::vector<BannerCase> banners;
    } cases[] = {
        {old + global, {{"Spring", "spring.gif", "s", 15, "", 0}}},
        {global + old, {{"Old", "old.gif", "http://example.com/old", 20, "", 0}}},
        {global + global, {{"Spring", "spring.gif", "s", 15, "", 0}}},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        fs::create_directories(dir / "TB01");
        dir.Write("TB01/TB01.kvb", c.file);
        Kv::Book book("T", (dir / "TB01").string(), true);
        ASSERT_TRUE(book.GetImages()) << c.file;
        ExpectBanners(book.GetImages()->globalBanners, c.banners);
    }
}

// An unload empties the banner, logo and database lists; the cover, the insert and the brand
// stay until the next load.
TEST(BookImageRecords, AnUnloadKeepsTheCoverInsertAndBrand) {
    ScratchDir dir;
    fs::create_directories(dir / "TB01");
    dir.Write("TB01/TB01.kvb", kBookFile);
    Kv::Book book("T", (dir / "TB01").string(), true);
    const std::shared_ptr<BookImages> images = book.GetImages();
    ASSERT_TRUE(images);
    book.Unload();
    // The book must still hold the very object fetched before the unload. Without this check, the
    // lines below could be looking at an object kept alive only by the local shared_ptr.
    ASSERT_EQ(book.PeekImages(), images);
    EXPECT_TRUE(images->globalBanners.empty());
    EXPECT_TRUE(images->logos.empty());
    EXPECT_TRUE(images->databases.empty());
    ASSERT_TRUE(images->cover);
    EXPECT_EQ(images->cover->GetText(), "cover.second.gif");
    EXPECT_TRUE(images->brochureInsert);
    EXPECT_TRUE(images->brandImage);
    EXPECT_EQ(images->brandText, "Second Brand");
}

TEST(BookImageRecords, RecordsReadBackAfterASave) {
    ScratchDir dir;
    fs::create_directories(dir / "TB01");
    dir.Write("TB01/TB01.kvb", kBookFile);
    Kv::Book book("T", (dir / "TB01").string(), true);
    ASSERT_TRUE(book.GetImages());
    // The save goes over the file the book was read from, so the text read next and the second
    // book both see the saved records, not kBookFile.
    ASSERT_TRUE(book.Save(v5r::Version("4.0.0")));
    // The pictures for small screens are kept, though a full screen does not show them.
    const std::string written = ScratchDir::Read(dir / "TB01" / "TB01.kvb");
    // Autumn was read from a "banner" line of six fields. It is written as "General" with all
    // eight, and the empty group and top fields leave the two bars at the end.
    EXPECT_NE(written.find("General|Autumn|art\\autumn.gif|http://example.com/a b|0|"
                           "art\\small.gif||\r\n"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("logo.gif|http://example.com/logo|small.gif\r\n"), std::string::npos)
        << written;
    Kv::Book again("T", (dir / "TB01").string(), true);
    ExpectRecords(again, dir / "TB01");
    // The first load gave a message for the path outside the folder. None here means the save did
    // not write that line back.
    EXPECT_TRUE(again.GetLoadMessages().empty());
}

// The kind of record has to survive the save along with the file name, as the class of the cover
// depends on it: the plain "Cover" records in the next test give a GIF or a bitmap.
TEST(BookImageRecords, APdfCoverIsWrittenBackAsOne) {
    ScratchDir dir;
    fs::create_directories(dir / "TB01");
    dir.Write("TB01/TB01.kvb", "** CoverKVP **\r\ncover.pdf\r\n");
    Kv::Book book("T", (dir / "TB01").string(), true);
    // Nothing has asked this book for its images yet, so the cover must reach the file without an
    // earlier GetImages call.
    ASSERT_TRUE(book.Save(v5r::Version("4.0.0")));
    Kv::Book again("T", (dir / "TB01").string(), true);
    ASSERT_TRUE(again.GetImages() && again.GetImages()->cover);
    EXPECT_TRUE(dynamic_cast<Kv::ImagePDF*>(again.GetImages()->cover.get()));
    EXPECT_EQ(again.GetImages()->cover->GetText(), "cover.pdf");
}

// The whole text after the first dot decides, with case ignored: "gif" and "kvg" make a GIF,
// anything else here a bitmap. So "cover.second.gif" is judged by "second.gif" and becomes a
// bitmap, as does a name without a dot.
TEST(BookImageRecords, ACoverIsAGifByTheTextAfterItsFirstDotInAnyCase) {
    struct CoverCase {
        const char* file;
        bool gif;
    };
    const CoverCase cases[] = {{"cover.gif", true},      {"COVER.GIF", true},
                               {"cover.Kvg", true},      {"art\\cover.gIf", true},
                               {"cover.bmp", false},     {"cover.second.gif", false},
                               {"cover.gif.bmp", false}, {"cover", false}};
    for (const CoverCase& c : cases) {
        ScratchDir dir;
        fs::create_directories(dir / "TB01");
        dir.Write("TB01/TB01.kvb", std::string("** Cover **\r\n") + c.file + "\r\n");
        Kv::Book book("T", (dir / "TB01").string(), true);
        ASSERT_TRUE(book.GetImages() && book.GetImages()->cover) << c.file;
        const Kv::Image* cover = book.GetImages()->cover.get();
        EXPECT_EQ(dynamic_cast<const Kv::ImageGIF*>(cover) != nullptr, c.gif) << c.file;
        // Checked as well as the GIF cast, so that a cover of some third image class fails instead
        // of passing as "not a GIF".
        EXPECT_EQ(dynamic_cast<const Kv::ImageBMP*>(cover) != nullptr, !c.gif) << c.file;
        ASSERT_TRUE(book.Save(v5r::Version("4.0.0"))) << c.file;
        // The name goes back letter for letter, with its case and backslash, and under the same
        // section heading for both image classes.
        EXPECT_NE(ScratchDir::Read(dir / "TB01" / "TB01.kvb")
                      .find(std::string("** Cover **\r\n") + c.file + "\r\n"),
                  std::string::npos)
            << c.file;
    }
}

// A book read on a screen of the given width, with the image fit mode "SHRINK" that a book
// opened from the catalogue has; its banner pictures are made by netpbm.
class BookBannersOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        namespace images = varolis::testing::images;
        fs::create_directories(dir_ / "TB01" / "banners");
        // The sizes fall on both sides of the 234 pixel limit after scaling: 400 wide gives 300,
        // 200 wide gives 150. They have to be real pictures because the sizes expected on a small
        // screen follow from the pixels in the file.
        for (const auto& [width, height] : {std::pair{400, 50}, std::pair{200, 40}}) {
            const std::string name = std::to_string(width) + "x" + std::to_string(height) + ".gif";
            const fs::path file = dir_ / "TB01" / "banners" / name;
            if (!images::RunTool("ppmmake '#3366cc' " + std::to_string(width) + " " +
                                 std::to_string(height) + " | ppmtogif > " + images::Quote(file))) {
                VAROLIS_REQUIRE_PEER(false, "netpbm (ppmmake, ppmtogif) to make the banners");
            }
        }
        const fs::path harbour =
            fs::path(VAROLIS_SAMPLE_DIR) / "books" / "yel26" / "banners" / "harbour.gif";
        ASSERT_TRUE(fs::exists(harbour)) << "the build makes the sample";
        fs::copy_file(harbour, dir_ / "TB01" / "banners" / "harbour.gif");
    }
    // The screen size is set through a static call and outlives the fixture. Left at 800, it would
    // change the display sizes that tests outside this fixture expect.
    void TearDown() override { v5r::MachineInfo_for_Windows::SetScreenSize(0, 0); }

    // The screen size is set and the file written before the book is made, so the load sees both.
    // A second call replaces the file and the book, so references into the earlier book must not
    // be kept. The result may be ignored when the records hold only sections.
    std::shared_ptr<BookImages> Read(int screenWidth, const std::string& records) {
        v5r::MachineInfo_for_Windows::SetScreenSize(screenWidth, 600);
        dir_.Write("TB01/TB01.kvb", records);
        book_ = std::make_unique<Kv::Book>("T", (dir_ / "TB01").string(), false);
        EXPECT_EQ(book_->GetImageFitMode(), "SHRINK");
        EXPECT_TRUE(book_->GetLoadMessages().empty());
        return book_->GetImages();
    }

    ScratchDir dir_;
    std::unique_ptr<Kv::Book> book_;
};

struct ShownCase {
    const char* file;
    std::int32_t width;
    std::int32_t height;
};

// Checks the file text as well as the size, since that text tells whether the line's own picture
// or its alternative was chosen.
void ExpectShown(const std::vector<Banner>& banners, const std::vector<ShownCase>& expected) {
    ASSERT_EQ(banners.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        auto* gif = dynamic_cast<Kv::ImageGIF*>(banners[i].GetImage().get());
        ASSERT_TRUE(gif) << i;
        EXPECT_EQ(gif->GetText(), expected[i].file) << i;
        EXPECT_EQ(gif->GetDisplayWidth(), expected[i].width) << i;
        EXPECT_EQ(gif->GetDisplayHeight(), expected[i].height) << i;
    }
}

// Read at both screen widths by the two tests below. The fourth banner and the second logo name an
// alternative picture, the sixth field of a banner line and the third of a logo line.
const char* const kSizedBanners =
    "** GlobalBanners **\r\n"
    "General|Wide|banners\\400x50.gif|w|0\r\n"
    "General|Narrow|banners\\200x40.gif|n|0\r\n"
    "General|Harbour|banners\\harbour.gif|h|0\r\n"
    "General|Alternative|banners\\400x50.gif|a|0|banners\\200x40.gif\r\n"
    "** Logo **\r\n"
    "banners\\400x50.gif|l\r\n"
    "banners\\harbour.gif|l|banners\\200x40.gif\r\n";

// Without the limit, a 400 by 50 logo becomes 300 by 37, the half pixel of 37.5 being dropped. An
// alternative picture is not scaled: 200x40.gif reads -1 by -1 when it stands in for another, but
// 150 by 30 as a line's own picture.
TEST_F(BookBannersOnScreen, BannersAreScaledByThreeQuartersUpTo234PixelsWide) {
    const std::shared_ptr<BookImages> images = Read(800, kSizedBanners);
    ASSERT_TRUE(images);
    // 400 × 0.75 = 300 is too wide: 234 wide at the picture's own height. 200 × 0.75 = 150 fits.
    ExpectShown(images->globalBanners, {{"banners\\400x50.gif", 234, 50},
                                        {"banners\\200x40.gif", 150, 30},
                                        {"banners\\harbour.gif", 234, 60},
                                        {"banners\\200x40.gif", -1, -1}});
    // Logos are scaled without a limit, or replaced by their alternative picture.
    ExpectShown(images->logos, {{"banners\\400x50.gif", 300, 37}, {"banners\\200x40.gif", -1, -1}});
}

// Here the alternatives are ignored, so the fourth banner shows 400x50.gif again. The one fixed
// side does not depend on the picture: the 200 pixel wide banner gets 234 too.
TEST_F(BookBannersOnScreen, AFullScreenShowsBanners234WideAndLogos60High) {
    const std::shared_ptr<BookImages> images = Read(1024, kSizedBanners);
    ASSERT_TRUE(images);
    ExpectShown(images->globalBanners, {{"banners\\400x50.gif", 234, -1},
                                        {"banners\\200x40.gif", 234, -1},
                                        {"banners\\harbour.gif", 234, -1},
                                        {"banners\\400x50.gif", 234, -1}});
    ExpectShown(images->logos, {{"banners\\400x50.gif", -1, 60}, {"banners\\harbour.gif", -1, 60}});
}

// A section's banner lines choose and size their pictures as the global ones do, and a save
// on a small screen writes back the picture of the line, not the one shown.
TEST_F(BookBannersOnScreen, SectionBannersAreSizedLikeGlobalOnesAndSavedAsWritten) {
    const std::string records =
        "** SectionPDF **\r\n"
        "Listings|s01.pdf\r\n"
        "General|Wide|banners\\400x50.gif|w|5|banners\\200x40.gif|Spring|top\r\n"
        "General|Harbour|banners\\harbour.gif|h|5||Spring\r\n";
    Read(800, records);
    ASSERT_EQ(book_->GetSectionCount(), 1u);
    // The cast is to a reference, so a section of another class throws and fails the test at this
    // point.
    ExpectShown(dynamic_cast<Kv::Section&>(*book_->GetSection(0)).GetSortedBanners(),
                {{"banners\\200x40.gif", -1, -1}, {"banners\\harbour.gif", 234, 60}});
    ASSERT_TRUE(book_->Save(v5r::Version("4.0.0")));
    const std::string written = ScratchDir::Read(dir_ / "TB01" / "TB01.kvb");
    // At width 800 the banner shows 200x40.gif, yet the line must still name 400x50.gif first and
    // the other as its alternative. Writing the shown picture would lose the large one for good.
    // Group and top mark come back in upper case.
    EXPECT_NE(written.find("General|Wide|banners\\400x50.gif|w|5|banners\\200x40.gif|SPRING|TOP"),
              std::string::npos)
        << written;
    // Reading the saved text on a full screen proves that the large picture can still be shown
    // after a save made on a small one.
    Read(1024, written);
    ExpectShown(dynamic_cast<Kv::Section&>(*book_->GetSection(0)).GetSortedBanners(),
                {{"banners\\400x50.gif", 234, -1}, {"banners\\harbour.gif", 234, -1}});
}

TEST(BookImageRecords, TheSampleYellowPagesHaveTheirPictures) {
    const fs::path folder = fs::path(VAROLIS_SAMPLE_DIR) / "books" / "yel26";
    Kv::Book book("Harbour City Yellow Pages", folder.string(), false);
    const std::shared_ptr<BookImages> images = book.GetImages();
    ASSERT_TRUE(images) << "the build makes the sample";
    // The global banners replace the older banner blocks written before them.
    ExpectBanners(
        images->globalBanners,
        {{"Harbour", "banners\\harbour.gif", "http://127.0.0.1/harbour", 10, "", 0},
         {"Ferry", "banners\\crossing.gif", "http://127.0.0.1/ferry?day=mon&time=9", 0, "TRAVEL",
          1}});
    ExpectBanners(images->logos,
                  {{"logo", "banners\\logo.gif", "http://127.0.0.1/logo", 0, "", 0}});
    EXPECT_EQ(images->logos[0].GetWrittenFiles().alternative, "banners\\logo_small.gif");
    // The alternative is only a name here, not the image the logo holds, so the Validate calls
    // below do not cover it and its file is checked separately.
    EXPECT_TRUE(fs::exists(folder / "banners" / "logo_small.gif"));
    ASSERT_TRUE(images->cover && images->brochureInsert && images->brandImage);
    EXPECT_EQ(images->brandText, "Harbour City Directories");
    // Every picture the sample names is there.
    std::vector<std::string> missing;
    for (const Banner& banner : images->globalBanners) banner.GetImage()->Validate(missing);
    images->logos[0].GetImage()->Validate(missing);
    images->cover->Validate(missing);
    images->brochureInsert->Validate(missing);
    images->brandImage->Validate(missing);
    // The message after << is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(missing.empty()) << missing.front();
    EXPECT_TRUE(book.GetLoadMessages().empty());
}

// The white pages carry the older three-line banner blocks and a one-page PDF cover.
TEST(BookImageRecords, TheSampleWhitePagesHaveOlderBannersAndAPdfCover) {
    const fs::path folder = fs::path(VAROLIS_SAMPLE_DIR) / "books" / "WHP26";
    Kv::Book book("Harbour City White Pages", folder.string(), false);
    const std::shared_ptr<BookImages> images = book.GetImages();
    ASSERT_TRUE(images) << "the build makes the sample";
    ExpectBanners(images->globalBanners,
                  {{"Tide Tables", "banners\\tide.gif", "http://127.0.0.1/tides", 20, "", 0},
                   {"Market Day", "banners\\market.gif", "http://127.0.0.1/market?day=sat&time=8",
                    20, "", 0}});
    auto* cover = dynamic_cast<Kv::ImagePDF*>(images->cover.get());
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->GetText(), "banners\\cover.pdf");
    std::vector<std::string> missing;
    for (const Banner& banner : images->globalBanners) banner.GetImage()->Validate(missing);
    cover->Validate(missing);
    EXPECT_TRUE(missing.empty()) << missing.front();
    EXPECT_GT(cover->GetPixelWidth(), 0);
    EXPECT_GT(cover->GetPixelHeight(), cover->GetPixelWidth()) << "an upright page";
    // The government list's index kind is not installed here; the pictures' records load clean.
    for (const std::string& message : book.GetLoadMessages()) {
        // The pictures checked above all lie in the "banners" folder, so a message naming one by
        // its path would contain that word. Other messages are let through.
        EXPECT_EQ(message.find("banners"), std::string::npos) << message;
    }
}

TEST(BookImageRecords, ABookWithoutTheseRecordsHasNone) {
    ScratchDir dir;
    fs::create_directories(dir / "TB01");
    dir.Write("TB01/TB01.kvb", "** Title **\r\nT\r\n");
    Kv::Book book("T", (dir / "TB01").string(), true);
    // Without such records the pointer itself is null, not an object with empty lists, so users of
    // GetImages must test it first.
    EXPECT_FALSE(book.GetImages());
}

}  // namespace
