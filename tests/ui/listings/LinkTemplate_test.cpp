// Map and online-search addresses filled from templates: values are percent-encoded into their
// places and can never add a parameter, end the query or act as a format.
#include "ui/listings/LinkTemplate.h"

#include <gtest/gtest.h>

namespace {

TEST(LinkTemplate, PlacesTakeTheirValuesEncodedAndNothingElse) {
    const struct {
        const char* pattern;
        std::vector<std::string> values;
        const char* expected;
    } cases[] = {
        {"http://maps.test/?address=%s&city=%s&state=%s&zip=%s", {"4 Mill Lane", "Harbour City", "WA", "98001"},
         "http://maps.test/?address=4%20Mill%20Lane&city=Harbour%20City&state=WA&zip=98001"},
        {"http://maps.test/?a=%s&b=%s", {"x&zoom=1#top", "%n%s"}, "http://maps.test/?a=x%26zoom%3D1%23top&b=%25n%25s"},
        {"http://maps.test/?a=%s&b=%s", {"only"}, "http://maps.test/?a=only&b="},
        {"http://maps.test/100%%?a=%s&%d", {"one", "two"}, "http://maps.test/100%?a=one&%d"},
    };
    for (const auto& c : cases) EXPECT_EQ(LinkTemplate::FillPlaces(c.pattern, c.values), c.expected) << c.pattern;
}

TEST(LinkTemplate, TokensAreReplacedEverywhereAndValuesAreNotSearchedAgain) {
    const std::vector<std::pair<std::string, std::string>> values = {
        {"*TERM*", "Bed & Breakfast"}, {"*CITY*", "*TERM*"}, {"*STATE*", "W\xC3\xA1"}};
    EXPECT_EQ(LinkTemplate::FillTokens("http://find.test/?q=*TERM*&near=*CITY*,*STATE*&again=*TERM*", values),
              "http://find.test/?q=Bed+%26+Breakfast&near=%2ATERM%2A,W%C3%A1&again=Bed+%26+Breakfast");
}

}  // namespace
