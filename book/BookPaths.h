#pragma once
// Paths taken from book data (catalogue folder lines, book-file records) resolved against the
// folder or base URL they belong to. Data was written on Windows: '\' and '/' both separate.
// A path from data may only name something inside its base: absolute paths, drive letters,
// URLs of any host and ".." that climbs out of the base are refused, and so is a component
// whose percent escapes decode to a separator, "." or ".." (a server decodes before it
// resolves).

#include <string>

namespace Kv {

// The base (ending with its separator, or empty for the current folder) followed by the
// relative path with '/' separators, "." and ".." worked out. False for a path that is empty,
// absolute, names a drive, scheme or host, or leaves the base.
bool ResolveInside(const std::string& base, const std::string& relative, std::string& out);

// As ResolveInside, and for a local base also false when the path, its links followed, lies
// outside the base's real folder.
bool ResolveInsideFolder(const std::string& base, const std::string& relative, std::string& out);

// Position of the last separator of a path: the last backslash, else the last '/', else the
// last ':'; npos when there is none.
std::size_t LastSeparatorOf(const std::string& path);

// "scheme://host:port" of an http or https URL as a request for it goes out (v5r::NormalizeUrl,
// then libcurl's reading): the host in lower case, the scheme's own port when none is
// written, no user name or password. Empty for anything else and for a URL that cannot be
// asked for.
std::string UrlOrigin(const std::string& url);

// The address the program asks for when it opens an http or https URL: the URL as the
// streams hand it on (v5r::NormalizeUrl) as libcurl reads it (platform::inet::AsRequested),
// with any user name and password. Anything else as it is written.
std::string RequestedUrl(const std::string& url);

}  // namespace Kv
