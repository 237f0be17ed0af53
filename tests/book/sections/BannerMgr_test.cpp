// Banner rotation: the pick by page group, the cycle through a group's banners with their
// display times, the logo list, and the waits that must always come back, all with a clock
// the test moves by hand.
#include "book/sections/BannerMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/book/sections/ManualClock.h"

namespace {

using Kv::Banner;
using Kv::BannerMgr;
using varolis::testing::ManualClock;

// An image that counts the reads of its size.
class CountedImage : public Kv::Image {
public:
    explicit CountedImage(std::atomic<int>& reads) : Image("a.gif", "a.gif"), reads_(reads) {}

protected:
    void ReadSize() override {
        ++reads_;
        SetPixelSize(468, 60);
    }

private:
    std::atomic<int>& reads_;
};

Banner Make(const std::string& name, const std::string& group, std::int32_t seconds = 5) {
    return Banner(name, std::make_shared<Kv::Image>(name + ".gif", name + ".gif"), "", seconds,
                  group, 0);
}

class BannerRotation : public ::testing::Test {
protected:
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    BannerMgr manager_{clock_};

    // Starts the rotation, sets the page group and lets the thread pick.
    std::string StartAndPick(std::vector<Banner> global, std::vector<Banner> section,
                             std::vector<std::string> names, const std::string& group) {
        manager_.StartRotation(std::move(global), std::move(section), std::move(names));
        clock_->WaitAsleep();
        manager_.SetBanners(group);
        clock_->Tick();
        manager_.WaitIdle();
        EXPECT_TRUE(manager_.IsBannerChanged());
        return manager_.TakeCurrentBanner().GetName();
    }

    // Seconds until the banner changes, and the new banner's name.
    std::pair<int, std::string> NextChange() {
        for (int ticks = 1; ticks <= 30; ++ticks) {
            clock_->Tick();
            if (manager_.IsBannerChanged()) return {ticks, manager_.TakeCurrentBanner().GetName()};
        }
        return {0, ""};
    }
};

TEST_F(BannerRotation, ThePageGroupChoosesWhichBannersRotate) {
    struct Case {
        const char* name;
        std::vector<Banner> global;
        std::vector<Banner> section;
        std::vector<std::string> names;
        const char* group;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"lower case group",
         {Make("G1", "")},
         {Make("A1", "A"), Make("A2", "A"), Make("B1", "B")},
         {"A", "B"},
         "a",
         {"A1", "A2"}},
        {"first letter", {}, {Make("N1", ""), Make("X1", "X")}, {"", "X"}, "XYZ", {"X1"}},
        {"no group",
         {},
         {Make("B1", "B"), Make("N1", ""), Make("N2", "")},
         {"B", ""},
         "XYZ",
         {"N1", "N2"}},
        {"global", {Make("G1", ""), Make("G2", "")}, {Make("B1", "B")}, {"B"}, "XYZ", {"G1", "G2"}},
        // Nothing to pick: the strip is blank, and the pick still tells the view so.
        {"nothing", {}, {Make("B1", "B")}, {"B"}, "Q", {""}},
    };
    for (const Case& c : cases) {
        const std::string picked = StartAndPick(c.global, c.section, c.names, c.group);
        EXPECT_NE(std::find(c.expected.begin(), c.expected.end(), picked), c.expected.end())
            << c.name << ": " << picked;
    }
}

TEST_F(BannerRotation, AGroupCyclesInListOrderForItsDisplayTimes) {
    const std::vector<Banner> section = {Make("A1", "A", 5), Make("A2", "A", 0), Make("A3", "A", 3),
                                         Make("B1", "B", 1)};
    const std::string first = StartAndPick({}, section, {"A", "B"}, "a");
    // A banner stays its seconds, 10 for 0, and goes at the first tick after them.
    const std::map<std::string, std::pair<int, std::string>> next = {
        {"A1", {6, "A2"}}, {"A2", {11, "A3"}}, {"A3", {4, "A1"}}};
    std::string shown = first;
    for (int step = 0; step < 4; ++step) {
        ASSERT_TRUE(next.count(shown)) << shown;
        EXPECT_EQ(NextChange(), next.at(shown)) << "after " << shown;
        shown = next.at(shown).second;
    }
}

TEST_F(BannerRotation, TheSameGroupPicksAgainOnlyWithGlobalBanners) {
    StartAndPick({}, {Make("A1", "A"), Make("A2", "A")}, {"A"}, "A");
    manager_.SetBanners("a");
    manager_.WaitIdle();
    clock_->Tick();
    EXPECT_FALSE(manager_.IsBannerChanged());

    StartAndPick({Make("G1", ""), Make("G2", "")}, {}, {}, "A");
    manager_.SetBanners("A");
    EXPECT_FALSE(manager_.IsBannerChanged());
    clock_->Tick();
    manager_.WaitIdle();
    EXPECT_TRUE(manager_.IsBannerChanged());
}

TEST_F(BannerRotation, EmptyListsShowNoBannerWithoutAThread) {
    manager_.StartRotation({}, {}, {});
    manager_.WaitIdle();
    ASSERT_TRUE(manager_.IsBannerChanged());
    EXPECT_EQ(manager_.TakeCurrentBanner().GetName(), "");
    manager_.SetBanners("A");
    manager_.WaitIdle();
    EXPECT_TRUE(manager_.IsBannerChanged());
}

TEST_F(BannerRotation, LogosAreHandedOverOnceLoaded) {
    manager_.SetLogoBanners({});
    EXPECT_TRUE(manager_.IsListChanged());
    EXPECT_TRUE(manager_.TakeBannerList().empty());

    std::atomic<int> reads{0};
    std::vector<Banner> logos;
    for (int i = 0; i < 3; ++i) {
        logos.emplace_back("logo", std::make_shared<CountedImage>(reads), "", 0, "", 0);
    }
    manager_.SetLogoBanners(logos);
    manager_.WaitIdle();
    ASSERT_TRUE(manager_.IsListChanged());
    const std::vector<Banner> loaded = manager_.TakeBannerList();
    EXPECT_EQ(loaded.size(), 3u);
    EXPECT_EQ(reads.load(), 3);
    EXPECT_TRUE(loaded[0].GetImage()->IsLogo());
    EXPECT_FALSE(manager_.IsListChanged());
}

TEST_F(BannerRotation, ALogoLoadPendingWhenTheRotationEmptiesStillFinishes) {
    std::atomic<int> reads{0};
    StartAndPick({Make("G1", "")}, {}, {}, "A");
    // The group change comes first, so the logo load is still waiting for the next second
    // when the rotation is emptied and the thread stopped.
    manager_.SetBanners("B");
    manager_.SetLogoBanners({Banner("logo", std::make_shared<CountedImage>(reads), "", 0, "", 0)});
    manager_.StartRotation({}, {}, {});
    manager_.WaitIdle();
    EXPECT_TRUE(manager_.IsListChanged());
    EXPECT_EQ(reads.load(), 1);
}

TEST(BannerMgr, ClosingDuringASleepOnTheWallClockReturns) {
    // The thread sleeps a whole second between steps; the stop wakes it, so neither the
    // waits nor the close depend on that second running out.
    for (int i = 0; i < 3; ++i) {
        BannerMgr manager;
        manager.StartRotation({Make("G1", "", 3600)}, {}, {});
        manager.SetBanners("A");
        manager.WaitIdle();
        EXPECT_TRUE(manager.IsBannerChanged());
    }
}

}  // namespace

// The rotation has something pending from the asking for a pick or a logo load until the
// banner and the logo list it brought are taken.
TEST_F(BannerRotation, APickOrLogoLoadIsPendingUntilWhatItBroughtIsTaken) {
    std::atomic<int> reads{0};
    EXPECT_FALSE(manager_.HasPending());
    manager_.SetLogoBanners({Banner("logo", std::make_shared<CountedImage>(reads), "", 0, "", 0)});
    manager_.StartRotation({Make("G1", "")}, {}, {});
    clock_->WaitAsleep();
    manager_.SetBanners("A");
    EXPECT_TRUE(manager_.HasPending()) << "the pick asked for";
    clock_->Tick();
    manager_.WaitIdle();
    EXPECT_TRUE(manager_.HasPending()) << "the banner and the logos not yet taken";
    manager_.TakeCurrentBanner();
    EXPECT_TRUE(manager_.HasPending()) << "the logos not yet taken";
    manager_.TakeBannerList();
    EXPECT_FALSE(manager_.HasPending());
}
