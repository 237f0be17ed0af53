#pragma once
// Outside links turned into links through a click-counting redirector: the link and what the
// reader has on screen go into the redirector's query. Every value is percent-encoded where
// it could end or split the query, so no link or book text can add or change parameters.

#include <string>

namespace Kv {

class LinkWrapper {
public:
    // The redirector used when the catalogue names none (or names one that is not an http
    // or https URL).
    static constexpr const char* kBuiltInRedirector = "http://redirector.varolis.invalid/";

    // The link with each blank as "%20".
    static std::string EscapeBlanks(const std::string& link);
    // Mail and "app:" links come back with their blanks escaped and nothing more.
    static std::string Wrap(const std::string& link, bool banner, bool logo);
};

}  // namespace Kv
