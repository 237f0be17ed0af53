// Text of book data made safe for XML, HTML attributes, script strings and URLs, and the
// addresses that may become links.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/WebText.h"

namespace {

struct Case {
    std::string in;
    std::string out;
};

TEST(WebText, Xml) {
    const std::vector<Case> cases = {{"plain", "plain"},
                                     {"a&b<c>\"d'", "a&amp;b&lt;c&gt;&quot;d&apos;"},
                                     {std::string("bell\x07tab\t", 9), "belltab\t"}};
    for (const Case& c : cases) EXPECT_EQ(webtext::Xml(c.in), c.out) << c.in;
}

TEST(WebText, HtmlAttribute) {
    const std::vector<Case> cases = {{"x", "x"}, {"\"><script>", "&quot;&gt;&lt;script&gt;"},
                                     {"a'b&c", "a&#39;b&amp;c"}, {"line\nend", "lineend"}};
    for (const Case& c : cases) EXPECT_EQ(webtext::HtmlAttribute(c.in), c.out) << c.in;
}

TEST(WebText, JsStringCannotEndTheScriptOrTheString) {
    const std::vector<Case> cases = {
        {"abc", "abc"},
        {"</script>", "\\x3C/script\\x3E"},
        {"a\"b'c\\d", "a\\x22b\\x27c\\x5Cd"},
        {"line\nend\r", "line\\x0Aend\\x0D"},
        {"a&b", "a\\x26b"},
        {"sep\xE2\x80\xA8par\xE2\x80\xA9", "sep\\u2028par\\u2029"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
    };
    for (const Case& c : cases) EXPECT_EQ(webtext::JsString(c.in), c.out) << c.in;
}

TEST(WebText, UrlComponent) {
    EXPECT_EQ(webtext::UrlComponent("A-7 b/c?d&e"), "A-7%20b%2Fc%3Fd%26e");
    EXPECT_EQ(webtext::UrlComponent("__x_4.htm"), "__x_4.htm");
}

TEST(WebText, OnlyWebAndMailAddressesBecomeLinks) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"http://example.com", true},   {"HTTPS://example.com", true},
        {"mailto:a@b.c", true},         {"MAILTO:a@b.c", true},
        {"javascript:alert(1)", false}, {"JavaScript:alert(1)", false},
        {"data:text/html,x", false},    {"file:///etc/passwd", false},
        {"vbscript:x", false},          {"", false},
        {" http://x", false},
    };
    for (const auto& [uri, link] : cases) EXPECT_EQ(webtext::IsWebLink(uri), link) << uri;
    EXPECT_TRUE(webtext::IsMailLink("Mailto:x"));
    EXPECT_FALSE(webtext::IsMailLink("mail:x"));
}

TEST(WebText, EscapeAmpersands) {
    EXPECT_EQ(webtext::EscapeAmpersands("a?x=1&y=2&z"), "a?x=1^y=2^z");
}

}  // namespace
