#pragma once
// Hands a web or mail address to the desktop's default program (xdg-open, started with an
// argument vector, never a shell). Only http, https and mailto addresses go out.

#include <string>

namespace platform::shell {

// True for an http://, https:// or mailto: address (scheme in any case) without control
// characters.
bool IsOutsideLink(const std::string& address);

// Starts xdg-open on the address when IsOutsideLink; false when refused or not started.
bool OpenOutsideLink(const std::string& address);

// Starts xdg-open on an absolute path (the caller has checked what it names); false when the
// path is not absolute or the program failed.
bool OpenLocalFile(const std::string& path);

}  // namespace platform::shell
