// The escapers of text from book data for published pages, on arbitrary bytes: what each one
// writes never holds a character that would end the value or script it goes into.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "export/WebText.h"

namespace {

// Aborting makes a broken promise a crash the fuzzer reports, even in builds where NDEBUG removes
// assert.
void Require(bool condition) {
    if (!condition) std::abort();
}

bool HasAny(const std::string& text, std::string_view characters) {
    return text.find_first_of(characters) != std::string::npos;
}

// Tabs pass in either mode. The bytes are read as unsigned so that UTF-8 bytes from 0x80 up do not
// turn negative and count as below 0x20.
bool HasControl(const std::string& text, bool lineEndsAllowed) {
    for (unsigned char c : text) {
        if (c == '\t' || (lineEndsAllowed && (c == '\n' || c == '\r'))) continue;
        if (c < 0x20 || c == 0x7f) return true;
    }
    return false;
}

// Accepts unreserved characters and whole %XX escapes; empty text passes. In "a%2F" the escape at
// 1 needs index 3, below size 4, so it passes, while "%2" fails the bounds test before any digit
// is read.
bool IsUrlComponent(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) continue;
        if (c != '%' || i + 2 >= text.size() ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            return false;
        }
        i += 2;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string xml = webtext::Xml(text);
    // An ampersand is allowed here because entities begin with one.
    Require(!HasAny(xml, "<>\"'") && !HasControl(xml, true));
    const std::string attribute = webtext::HtmlAttribute(text);
    Require(!HasAny(attribute, "<>\"'") && !HasControl(attribute, false));
    const std::string script = webtext::JsString(text);
    Require(!HasAny(script, "<>\"'&") && !HasControl(script, false));
    // These are U+2028 and U+2029 in UTF-8, which older JavaScript treats as line ends inside a
    // string literal.
    Require(script.find("\xE2\x80\xA8") == std::string::npos &&
            script.find("\xE2\x80\xA9") == std::string::npos);
    Require(IsUrlComponent(webtext::UrlComponent(text)));
    const std::string logged = webtext::EscapeAmpersands(text);
    // Equal size means an ampersand may be swapped for one byte, not expanded or dropped.
    Require(logged.size() == text.size() && logged.find('&') == std::string::npos);
    // Checked one way only: an outside address need not be a web address.
    if (webtext::IsWebAddress(text)) Require(webtext::IsOutsideAddress(text));
    return 0;
}
