// What every section kind shares: its indexes, banners, section image and the export
// out-of-date test.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "book/sections/ImageBMP.h"
#include "book/sections/ImageGIF.h"
#include "book/sections/ImagePDF.h"
#include "book/IsOutOfDate.h"
#include "book/sections/RecordedIndex.h"
#include "book/sections/SectionPDF.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::ScratchDir;

// Only the name, role and language vary between the indexes made here, so they alone tell one
// lookup result from another.
std::unique_ptr<Kv::Index> IndexOf(const char* name, std::int32_t role, const char* language) {
    return std::make_unique<Kv::RecordedIndex>(Kv::RecordedIndex::Record{
        name, role, 4, language, Kv::Index::kMapFile, {}, false, nullptr});
}

TEST(Section, FindsIndexesByRoleAndLanguage) {
    Kv::SectionPDF section("S", 4, nullptr, "", "", 0, false);
    section.AddIndex(IndexOf("names", 1, "enu"));
    section.AddIndex(IndexOf("jpegs", 5, "enu"));
    section.AddIndex(IndexOf("fra", 5, "fra"));
    // Role 5 is held by two indexes, so the language picks between them, and its case is ignored:
    // "ENU" finds the index recorded as "enu".
    EXPECT_EQ(section.FindIndex(5, "ENU")->GetName(), "jpegs");
    EXPECT_EQ(section.FindIndex(5, "Fra")->GetName(), "fra");
    // Role 1 exists only in "enu"; asking for it in "fra" gives null instead of falling back to
    // another language.
    EXPECT_EQ(section.FindIndex(1, "fra"), nullptr);
    EXPECT_EQ(section.FindIndexByRole(1)->GetName(), "names");
    EXPECT_EQ(section.FindIndexByRole(8), nullptr);
}

TEST(Section, IndexIterationStaysAtItsEndUntilStartedAgain) {
    Kv::SectionPDF section("S", 4, nullptr, "", "", 0, false);
    // With no index added, starting the iteration already puts it at its end.
    EXPECT_EQ(section.FirstIndex(), nullptr);
    EXPECT_TRUE(section.IsIndexAtEnd());
    section.AddIndex(IndexOf("a", 1, "enu"));
    section.AddIndex(IndexOf("b", 2, "enu"));
    EXPECT_EQ(section.FirstIndex()->GetName(), "a");
    EXPECT_EQ(section.NextIndex()->GetName(), "b");
    EXPECT_EQ(section.NextIndex(), nullptr);
    // A second step past the end still gives null and does not wrap round to the first index.
    EXPECT_EQ(section.NextIndex(), nullptr);
    EXPECT_EQ(section.FirstIndex()->GetName(), "a");
}

TEST(Section, BannersStaySortedByGroupAndGroupsKeepTheirFirstOrder) {
    Kv::SectionPDF section("S", 4, nullptr, "", "", 0, false);
    const char* groups[] = {"B", "A", "B", ""};
    const char* names[] = {"b1", "a", "b2", "none"};
    for (int i = 0; i < 4; ++i) {
        section.AddBanner(Kv::Banner(names[i], nullptr, "", 0, groups[i], 0));
    }
    std::vector<std::string> order;
    for (const Kv::Banner& banner : section.GetSortedBanners()) order.push_back(banner.GetName());
    // The empty group sorts before "A", and b1 and b2 keep the order in which they were added
    // although "a" came between them.
    EXPECT_EQ(order, (std::vector<std::string>{"none", "a", "b1", "b2"}));
    // Groups are listed by first appearance, not sorted: B came first, its second banner adds no
    // duplicate, and the empty group is left out.
    EXPECT_EQ(section.GetBannerGroups(), (std::vector<std::string>{"B", "A"}));
}

// The image kind that reads the file follows the extension, so the picture can be measured.
TEST(Section, TheSectionImageKindFollowsTheExtension) {
    Kv::SectionPDF section("S", 4, nullptr, "", "", 0, false);
    // The !! makes the lambda return bool; without it the return type would be a pointer and the
    // lambda could not convert to the isKind function pointer.
    const auto gif = [](const Kv::Image* image) { return !!dynamic_cast<const Kv::ImageGIF*>(image); };
    const auto bmp = [](const Kv::Image* image) { return !!dynamic_cast<const Kv::ImageBMP*>(image); };
    const auto pdf = [](const Kv::Image* image) { return !!dynamic_cast<const Kv::ImagePDF*>(image); };
    const struct {
        const char* path;
        std::int32_t kind;
        bool (*isKind)(const Kv::Image*);
    } cases[] = {{"a.kvg", Kv::Image::kBitmap, gif},
                 {"b.GIF", Kv::Image::kBitmap, gif},
                 {"a.png", Kv::Image::kBitmap, bmp},
                 {"a.bmp", Kv::Image::kBitmap, bmp},
                 {"a.pdf", Kv::Image::kPdfCover, pdf},
                 {"a.Kvp", Kv::Image::kPdfCover, pdf}};
    // One section serves all the cases, so each read must replace the image of the one before. The
    // test writes none of these files: the kind comes from the name, in either letter case.
    for (const auto& c : cases) {
        section.ReadSectionImage(c.path, c.path);
        EXPECT_EQ(section.GetSectionImage()->GetKind(), c.kind) << c.path;
        EXPECT_TRUE(c.isKind(section.GetSectionImage().get())) << c.path;
        EXPECT_EQ(section.GetSectionImageName(), c.path);
    }
}

TEST(IsOutOfDate, ForceMissingOlderEqualAndNewerTargets) {
    ScratchDir dir;
    const std::string source = dir.Write("source.pdf", "s").string();
    const std::string target = dir.Write("target.out", "t").string();
    // Dating the target from the source's own time makes the equal case exact, however long the
    // two writes took.
    const auto now = fs::last_write_time(source);
    fs::last_write_time(target, now);
    EXPECT_FALSE(Kv::IsOutOfDate(source, target, false));
    EXPECT_TRUE(Kv::IsOutOfDate(source, target, true));
    fs::last_write_time(target, now - std::chrono::seconds(5));
    EXPECT_TRUE(Kv::IsOutOfDate(source, target, false));
    fs::last_write_time(target, now + std::chrono::seconds(5));
    EXPECT_FALSE(Kv::IsOutOfDate(source, target, false));
    EXPECT_TRUE(Kv::IsOutOfDate(source, (dir / "none.out").string(), false));
    // The target is five seconds newer than the source file here, yet a web address as the source
    // still makes it out of date.
    EXPECT_TRUE(Kv::IsOutOfDate("http://host/a.pdf", target, false));
}

}  // namespace
