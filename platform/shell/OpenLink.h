#pragma once
// Hands a web, mail or phone address to the desktop's default program (xdg-open, started with
// an argument vector, never a shell). Only http, https, mailto, tel, callto and sms addresses
// go out.

#include <functional>
#include <string>
#include <vector>

namespace platform::shell {

// Starts the desktop's program with an argument vector; true when it ran and succeeded. The
// default runs xdg-open; tests put a recorder in its place so nothing is opened.
using Launcher = std::function<bool(const std::vector<std::string>& arguments)>;
// An empty launcher puts the default back.
void SetLauncher(Launcher launcher);

// True for an http://, https://, mailto:, tel:, callto: or sms: address (scheme in any case)
// without control characters.
bool IsOutsideLink(const std::string& address);

// True for a tel:, callto: or sms: address (scheme in any case), whatever follows.
bool IsPhoneLink(const std::string& address);

// Starts xdg-open on the address when IsOutsideLink; false when refused or not started. A
// mailto: address goes out with only its to, cc, bcc, subject and body query fields.
bool OpenOutsideLink(const std::string& address);

// Starts xdg-open on an absolute path (the caller has checked what it names); false when the
// path is not absolute or the program failed. With a query the program gets the file's
// address ("file://", the path percent-encoded, '?' and the query, which must hold no blank or
// control character) so the page it opens reads its arguments.
bool OpenLocalFile(const std::string& path, const std::string& query = {});
// The file:// address of an absolute path, each byte outside the unreserved set and '/'
// percent-encoded.
std::string FileAddress(const std::string& path);

}  // namespace platform::shell
