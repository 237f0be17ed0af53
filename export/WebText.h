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
// True for "http:", "https:" and "mailto:" addresses (any case); no other scheme becomes a
// link, so no address from a PDF can run script in the page.
bool IsWebLink(std::string_view uri);
// True when the first seven characters, in upper case, are "MAILTO:".
bool IsMailLink(std::string_view uri);
// Every '&' replaced by '^', the form the publisher's link logging takes.
std::string EscapeAmpersands(std::string_view uri);

}  // namespace webtext
