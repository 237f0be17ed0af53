/*
 * Feeds argument lists to KvCommandLine::Parse and checks where each argument ends. The lower-case
 * switches -b, -s, -h and -d take a value, double-dash run options fill their own fields, and
 * other arguments go on to the framework's list. A switch that was not given leaves its field
 * unset.
 */
#include "ui/app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

struct CatalogueCase {
    std::string value;
    std::string path;
};

class CataloguePath : public ::testing::TestWithParam<CatalogueCase> {};

TEST_P(CataloguePath, NamesTheCatalogueFileOfTheValue) {
    const KvCommandLine line = KvCommandLine::Parse({"-d", GetParam().value});
    ASSERT_TRUE(line.path);
    EXPECT_EQ(*line.path, GetParam().path);
}

// A plain folder gets /books/_bksinst.kva added, a books folder with its closing separator gets
// the file name, and a value already naming the file stays as it is. Letter case does not matter
// for either name, and backslashes are kept. The value kva alone is a folder like any other.
INSTANTIATE_TEST_SUITE_P(
    Values, CataloguePath,
    ::testing::Values(CatalogueCase{"C:\\data", "C:\\data/books/_bksinst.kva"},
                      CatalogueCase{"C:\\data\\books\\", "C:\\data\\books\\_bksinst.kva"},
                      CatalogueCase{"x\\Books/", "x\\Books/_bksinst.kva"},
                      CatalogueCase{"C:\\a\\_bksinst.KVA", "C:\\a\\_bksinst.KVA"},
                      CatalogueCase{"/srv/sample", "/srv/sample/books/_bksinst.kva"},
                      CatalogueCase{"kva", "kva/books/_bksinst.kva"},
                      CatalogueCase{"", "/books/_bksinst.kva"}));

// -b takes -s as its value, so -h is read as a switch again and the later -s gets Business.
TEST(CommandLine, EachSwitchTakesTheNextArgumentWhateverItIs) {
    const KvCommandLine line =
        KvCommandLine::Parse({"-b", "-s", "-h", "Plumbers", "-s", "Business"});
    EXPECT_EQ(line.book, "-s");
    EXPECT_EQ(line.heading, "Plumbers");
    EXPECT_EQ(line.section, "Business");
    EXPECT_FALSE(line.path);
    EXPECT_TRUE(line.framework.empty());
}

TEST(CommandLine, OtherArgumentsGoToTheFrameworksParser) {
    const KvCommandLine line = KvCommandLine::Parse({"-D", "-Embedding", "catalogue.kva"});
    ASSERT_EQ(line.framework.size(), 3u);
    // -D is not the switch -d: it is passed on without its dash.
    EXPECT_EQ(line.framework[0].text, "D");
    EXPECT_TRUE(line.framework[0].isFlag);
    EXPECT_EQ(line.framework[1].text, "Embedding");
    EXPECT_FALSE(line.framework[2].isFlag);
    EXPECT_TRUE(line.framework[2].isLast);
    EXPECT_EQ(line.fileName, "catalogue.kva");
    EXPECT_FALSE(line.path);
}

TEST(CommandLine, AnAbsolutePathIsTheFileToOpenAndASlashIsNoSwitch) {
    const KvCommandLine line = KvCommandLine::Parse({"/home/me/books/_bksinst.kva", "/b", "/d"});
    ASSERT_EQ(line.framework.size(), 3u);
    for (const auto& argument : line.framework) EXPECT_FALSE(argument.isFlag) << argument.text;
    EXPECT_EQ(line.framework[0].text, "/home/me/books/_bksinst.kva");
    // Of several plain arguments the last one ends as the file name.
    EXPECT_EQ(line.fileName, "/d");
    EXPECT_FALSE(line.book);
    EXPECT_FALSE(line.path);
}

TEST(CommandLine, ASwitchWithoutValueIsIgnored) {
    const KvCommandLine line = KvCommandLine::Parse({"-b", "WHP", "-s"});
    EXPECT_EQ(line.book, "WHP");
    // With nothing after -s the section stays unset.
    EXPECT_FALSE(line.section);
}

TEST(CommandLine, RunOptionsAreNoSwitches) {
    const KvCommandLine line = KvCommandLine::Parse(
        {"--first-paint-quit", "--screenshot=/tmp/a.png", "--timings=/tmp/t", "-b", "yel"});
    EXPECT_TRUE(line.quitAfterFirstPaint);
    EXPECT_EQ(line.screenshotPath, "/tmp/a.png");
    EXPECT_EQ(line.timingsPath, "/tmp/t");
    EXPECT_EQ(line.book, "yel");
    EXPECT_TRUE(line.framework.empty());
}

// The fifth case is false since -d takes the flag as its value; the sixth shows that the whole
// word must match.
TEST(CommandLine, TheUnregisterFlagIsTakenInAnyLetterCaseAndOnlyAsAFlag) {
    const struct {
        std::vector<std::string> arguments;
        bool unregister;
    } cases[] = {
        {{"-unregister"}, true},
        {{"-UnregServer"}, true},
        {{"-d", "/srv", "-UNREGISTER"}, true},
        {{"unregister"}, false},
        {{"-d", "-unregister"}, false},
        {{"-unregistered"}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KvCommandLine::Parse(c.arguments).unregister, c.unregister)
            << c.arguments.back();
    }
}

}  // namespace
