#pragma once
// Text from book data made safe for the language of the file it goes into, and the test of
// which link addresses may become links on a published page.

#include <string>
#include <string_view>

namespace webtext {

// XML text and attribute values: & < > " ' as character references; control characters
// other than tab, line feed and carriage return are dropped.
std::string Xml(std::string_view text);
// An HTML attribute value written between double quotes.
std::string HtmlAttribute(std::string_view text);
// The inside of a JavaScript string literal in either quote: quotes, backslashes, '<', '>'
// and '&' (so no "</script>" or markup can close the script around it), and every control
// character as escapes.
std::string JsString(std::string_view text);
// A value of a URL query or a path step: every byte but unreserved characters %-encoded.
std::string UrlComponent(std::string_view text);
// What a link address of a PDF may become on a published page, by its scheme (RFC 3986, any
// case): only "http:", "https:", "mailto:" and "tel:" addresses become links, escaped where
// they are written. "javascript:", "vbscript:", "data:" and "file:" could run script in the
// page, carry a page of their own or reach the reader's files; every other scheme
// ("search-ms:", "ms-msdt:", "smb:", "view-source:" ...) may start a program of the reader's
// system, and an address without a scheme (a leading space, say) leads nowhere known.
enum class AddressKind { kOutside, kScriptOrFile, kOther };
AddressKind ClassifyAddress(std::string_view uri);
// True for the addresses that become links (AddressKind::kOutside).
bool IsOutsideAddress(std::string_view uri);
// True for "http:" and "https:" addresses (any case): the links that go through the
// publisher's link logging and get a thumbnail of the page they open.
bool IsWebAddress(std::string_view uri);
// Every '&' replaced by '^', the form the publisher's link logging takes.
std::string EscapeAmpersands(std::string_view uri);

}  // namespace webtext
