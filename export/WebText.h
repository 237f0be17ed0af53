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
// True for an address that begins with a scheme (RFC 3986) other than "javascript",
// "vbscript", "data" and "file" (any case): "http:", "mailto:", "tel:" and the other plain
// schemes become links, escaped where they are written; an address that could run script in
// the page, carry a page of its own or reach the reader's files does not, nor one without a
// scheme (a leading space, say).
bool IsOutsideAddress(std::string_view uri);
// True for "http:" and "https:" addresses (any case): the links that go through the
// publisher's link logging and get a thumbnail of the page they open.
bool IsWebAddress(std::string_view uri);
// Every '&' replaced by '^', the form the publisher's link logging takes.
std::string EscapeAmpersands(std::string_view uri);

}  // namespace webtext
