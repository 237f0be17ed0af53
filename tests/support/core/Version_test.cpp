#include "support/core/Version.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "support/core/NumberText.h"
#include "support/core/TaskProgress.h"
#include "support/core/TimeStamp.h"
#include "tests/testing/ScopedLocale.h"

namespace {

using v5r::Version;

TEST(Version, ParsesDottedText) {
    struct Case {
        const char* text;
        int major, minor, build;
    };
    const Case cases[] = {
        {"2.10.3", 2, 10, 3}, {"2.10", 2, 10, 0}, {"7", 7, 0, 0},         {"1..3", 1, 0, 3},
        {"4.5.6.7", 4, 5, 6}, {"x.2b.", 0, 2, 0}, {" -3.+4.5", -3, 4, 5},
    };
    for (const Case& c : cases) {
        const Version v(c.text);
        EXPECT_EQ(v.major, c.major) << c.text;
        EXPECT_EQ(v.minor, c.minor) << c.text;
        EXPECT_EQ(v.build, c.build) << c.text;
    }
}

TEST(Version, OrdersPartByPart) {
    EXPECT_TRUE(Version("2.10.3") > Version("2.9.15"));
    EXPECT_FALSE(Version("2.9.15") > Version("2.10.3"));
    EXPECT_FALSE(Version("1.2.3") > Version("1.2.3"));
    EXPECT_TRUE(Version("1.2.4") > Version("1.2.3"));
    EXPECT_TRUE(Version("1.2.3") == Version("1.2.3"));
}

TEST(Version, StreamsAsDottedLines) {
    std::stringstream io;
    io << Version("3.4.5");
    EXPECT_EQ(io.str(), "3.4.5");
    std::istringstream lines("6.7.8\r\n\n9\n");
    Version v;
    lines >> v;
    EXPECT_EQ(v, Version("6.7.8"));
    lines >> v;  // empty line keeps the value
    EXPECT_EQ(v, Version("6.7.8"));
    lines >> v;
    EXPECT_EQ(v, Version("9.7.8"));
}

TEST(TimeStamp, TwelveHourClockWithAmPm) {
    struct Case {
        int hour, minute, second;
        const char* text;
    };
    const Case cases[] = {
        {12, 5, 9, "12/14/26 12:05:09 PM"},
        {0, 5, 9, "12/14/26 12:05:09 AM"},
        {13, 0, 0, "12/14/26 1:00:00 PM"},
        {11, 59, 59, "12/14/26 11:59:59 AM"},
    };
    for (const Case& c : cases) {
        std::tm t{};
        t.tm_year = 126;
        t.tm_mon = 11;
        t.tm_mday = 14;
        t.tm_hour = c.hour;
        t.tm_min = c.minute;
        t.tm_sec = c.second;
        EXPECT_EQ(v5r::TimeStamp::Format(t), c.text);
    }
    EXPECT_GE(v5r::TimeStamp().ToString().size(), 19u);
}

TEST(TaskProgress, RunningForgetsAnEarlierCancel) {
    v5r::TaskProgress progress;
    progress.RequestCancel();
    EXPECT_TRUE(progress.IsCancelRequested());
    progress.SetRunning(true);
    EXPECT_FALSE(progress.IsCancelRequested());
    EXPECT_TRUE(progress.IsRunning());
    progress.SetProgress(0.25);
    progress.SetStatusText("Exporting page 3");
    progress.PushMessage("one");
    progress.PushMessage("two");
    EXPECT_DOUBLE_EQ(progress.GetProgress(), 0.25);
    EXPECT_EQ(progress.GetStatusText(), "Exporting page 3");
    std::string message;
    ASSERT_TRUE(progress.PopMessage(message));
    EXPECT_EQ(message, "one");
    ASSERT_TRUE(progress.PopMessage(message));
    EXPECT_EQ(message, "two");
    EXPECT_FALSE(progress.PopMessage(message));
    progress.SetRunning(false);
    EXPECT_FALSE(progress.IsRunning());
}

TEST(NumberText, IntegersAndRealsIgnoreTheLocale) {
    EXPECT_EQ(v5r::IntToString(-42), "-42");
    EXPECT_EQ(v5r::IntToString(0), "0");
    EXPECT_EQ(v5r::ParseLeadingInt("99999999999"), 2147483647);
    EXPECT_EQ(v5r::ParseLeadingInt("-99999999999"), -2147483647 - 1);
    EXPECT_DOUBLE_EQ(v5r::ParseLeadingReal(" -1.5e2xyz"), -150.0);
    EXPECT_DOUBLE_EQ(v5r::ParseLeadingReal("abc"), 0.0);
}

// Under a decimal-comma locale the C library reads "3.25" as 3; the numbers of files, keys and
// settings must not change with the user's locale.
TEST(NumberText, RealsIgnoreADecimalCommaLocale) {
    varolis::testing::ScopedLocale german("de_DE.UTF-8");
    if (!german.IsSet()) GTEST_SKIP() << german.Missing();
    ASSERT_DOUBLE_EQ(std::strtod("3.25", nullptr), 3.0) << "the locale has no decimal comma";
    EXPECT_DOUBLE_EQ(v5r::ParseLeadingReal("3.25"), 3.25);
    EXPECT_DOUBLE_EQ(v5r::ParseLeadingReal(" -1.5e2xyz"), -150.0);
    EXPECT_EQ(v5r::IntToString(-1234567), "-1234567");
}

}  // namespace
