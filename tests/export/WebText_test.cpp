// Text of book data made safe for XML, HTML attributes, script strings and URLs, and the
// addresses that may become links.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/WebText.h"

namespace {

// Strings rather than char pointers, so that an input can be built with an explicit length.
struct Case {
    std::string in;
    std::string out;
};

// XML 1.0 allows tabs but not the bell character, even as an entity, so the bell is expected to
// vanish while the tab stays. The length 9 counts both control characters.
TEST(WebText, Xml) {
    const std::vector<Case> cases = {{"plain", "plain"},
                                     {"a&b<c>\"d'", "a&amp;b&lt;c&gt;&quot;d&apos;"},
                                     {std::string("bell\x07tab\t", 9), "belltab\t"}};
    for (const Case& c : cases) EXPECT_EQ(webtext::Xml(c.in), c.out) << c.in;
}

// Here the apostrophe becomes the numeric &#39;, not the &apos; that the XML test expects, and a
// line break is dropped rather than replaced by a space.
TEST(WebText, HtmlAttribute) {
    const std::vector<Case> cases = {{"x", "x"}, {"\"><script>", "&quot;&gt;&lt;script&gt;"},
                                     {"a'b&c", "a&#39;b&amp;c"}, {"line\nend", "lineend"}};
    for (const Case& c : cases) EXPECT_EQ(webtext::HtmlAttribute(c.in), c.out) << c.in;
}

// An HTML parser ends a script element at its closing tag even inside a string literal, hence the
// escaped angle brackets. U+2028 and U+2029 count as line terminators in JavaScript and are
// escaped as well, while other non-ASCII text such as é passes through as UTF-8.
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

// A space must become %20 and not a plus sign, and a slash is encoded too, so the result stays
// within one path segment or query value. Letters, digits, hyphen, underscore and dot are kept.
TEST(WebText, UrlComponent) {
    EXPECT_EQ(webtext::UrlComponent("A-7 b/c?d&e"), "A-7%20b%2Fc%3Fd%26e");
    EXPECT_EQ(webtext::UrlComponent("__x_4.htm"), "__x_4.htm");
}

// Only web, mail and phone addresses become links; script, data and file addresses, and every
// other scheme a reader's system might hand to a program of its own, are left out.
TEST(WebText, OnlyWebMailAndPhoneAddressesBecomeLinks) {
    using webtext::AddressKind;
    // Hides the file's other Case within this test. The web flag is narrower than kOutside: mail
    // and phone addresses are outside addresses but not web ones.
    struct Case {
        const char* uri;
        AddressKind kind;
        bool web;
    };
    // The rows from "httpx:" on probe the scheme's edges: a longer name that begins with an
    // allowed one, a tab inside, a leading space, an empty scheme, a leading digit, and no colon
    // at all. Each must land in kOther and so never become a link.
    const Case cases[] = {
        {"http://example.com", AddressKind::kOutside, true},
        {"HTTPS://example.com", AddressKind::kOutside, true},
        {"mailto:a@b.c", AddressKind::kOutside, false},
        {"MAILTO:a@b.c", AddressKind::kOutside, false},
        {"tel:+15550102030", AddressKind::kOutside, false},
        {"TEL:555-0102", AddressKind::kOutside, false},
        {"javascript:alert(1)", AddressKind::kScriptOrFile, false},
        {"JavaScript:alert(1)", AddressKind::kScriptOrFile, false},
        {"data:text/html,x", AddressKind::kScriptOrFile, false},
        {"DATA:x", AddressKind::kScriptOrFile, false},
        {"file:///etc/passwd", AddressKind::kScriptOrFile, false},
        {"vbscript:x", AddressKind::kScriptOrFile, false},
        {"search-ms:query=invoice&crumb=location:\\\\host\\share", AddressKind::kOther, false},
        {"ms-msdt:/id PCWDiagnostic /skip force", AddressKind::kOther, false},
        {"ms-officecmd:{\"id\":3}", AddressKind::kOther, false},
        {"blob:https://example.com/1b2c", AddressKind::kOther, false},
        {"mhtml:http://example.com/a.mht!x", AddressKind::kOther, false},
        {"view-source:http://example.com", AddressKind::kOther, false},
        {"smb://host/share/a.exe", AddressKind::kOther, false},
        {"SMB://host/share", AddressKind::kOther, false},
        {"ftp://example.com/f", AddressKind::kOther, false},
        {"sms:5550102", AddressKind::kOther, false},
        {"geo:46.2,6.1", AddressKind::kOther, false},
        {"x-app+v1.2:go", AddressKind::kOther, false},
        {"httpx:", AddressKind::kOther, false},
        {"https+x://example.com", AddressKind::kOther, false},
        {"java\tscript:alert(1)", AddressKind::kOther, false},
        {"", AddressKind::kOther, false},
        {" http://x", AddressKind::kOther, false},
        {":x", AddressKind::kOther, false},
        {"1tel:5", AddressKind::kOther, false},
        {"page.htm", AddressKind::kOther, false},
        {"http", AddressKind::kOther, false},
    };
    for (const Case& c : cases) {
        // All three functions run on every row, so a change to one that disagrees with the others
        // shows up here, with the address in the message.
        EXPECT_EQ(webtext::ClassifyAddress(c.uri), c.kind) << c.uri;
        EXPECT_EQ(webtext::IsOutsideAddress(c.uri), c.kind == AddressKind::kOutside) << c.uri;
        EXPECT_EQ(webtext::IsWebAddress(c.uri), c.web) << c.uri;
    }
}

// Each ampersand turns into a caret, including the one before z, which has no value; the question
// mark and equals signs stay.
TEST(WebText, EscapeAmpersands) {
    EXPECT_EQ(webtext::EscapeAmpersands("a?x=1&y=2&z"), "a?x=1^y=2^z");
}

}  // namespace
