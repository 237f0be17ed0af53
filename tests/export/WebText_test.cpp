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

TEST(WebText, EveryAddressWithAPlainSchemeBecomesALinkButScriptDataAndFiles) {
    struct Case {
        const char* uri;
        bool outside;
        bool web;
    };
    const Case cases[] = {
        {"http://example.com", true, true},    {"HTTPS://example.com", true, true},
        {"mailto:a@b.c", true, false},         {"MAILTO:a@b.c", true, false},
        {"tel:+15550102030", true, false},     {"TEL:555-0102", true, false},
        {"ftp://example.com/f", true, false},  {"sms:5550102", true, false},
        {"geo:46.2,6.1", true, false},         {"x-app+v1.2:go", true, false},
        {"javascript:alert(1)", false, false}, {"JavaScript:alert(1)", false, false},
        {"java\tscript:alert(1)", false, false}, {"data:text/html,x", false, false},
        {"DATA:x", false, false},              {"file:///etc/passwd", false, false},
        {"vbscript:x", false, false},          {"", false, false},
        {" http://x", false, false},           {":x", false, false},
        {"1tel:5", false, false},              {"page.htm", false, false},
        {"httpx:", true, false},               {"http", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(webtext::IsOutsideAddress(c.uri), c.outside) << c.uri;
        EXPECT_EQ(webtext::IsWebAddress(c.uri), c.web) << c.uri;
    }
}

TEST(WebText, EscapeAmpersands) {
    EXPECT_EQ(webtext::EscapeAmpersands("a?x=1&y=2&z"), "a?x=1^y=2^z");
}

}  // namespace
