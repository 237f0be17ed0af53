#pragma once
// HTTP and HTTPS requests for the program's readers.
//
// A Session runs one Request at a time; connections are kept alive in the process-wide pool
// (SharedCache.h) and reused by every session. A Request is sent on a curl handle of its own,
// then its reply body is pulled by the caller in pieces, so a large download never sits in
// memory: the transfer is paused while the caller is not reading. Redirects are followed, never
// from https to http; credentials go only to the origin (scheme, host, port) they were given
// for. Proxies come from the usual environment variables, no compression is asked for (byte
// ranges address the raw entity) and HTTPS always verifies the peer and its host name.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform::inet {

class CancelSwitch;

enum class Method { Head, Get };

// Connection states reported while requests run.
enum class Event {
    ResolvingName = 10,
    NameResolved = 11,
    Connecting = 20,
    Connected = 21,
    SendingRequest = 30,
    RequestSent = 31,
    ReceivingResponse = 40,
    ResponseReceived = 41,
    ClosingConnection = 50,
    ConnectionClosed = 51,
    RequestComplete = 100,
};

enum class ErrorKind { TimedOut, NameNotResolved, CannotConnect, Cancelled, Other };

// A transfer that failed: no reply, a reply cut short, a stalled server, a refused certificate.
class Error : public std::runtime_error {
public:
    Error(ErrorKind kind, int code, const std::string& text)
        : std::runtime_error(text), kind_(kind), code_(code) {}
    ErrorKind kind() const { return kind_; }
    int code() const { return code_; }

private:
    ErrorKind kind_;
    int code_;
};

struct UrlParts {
    std::string scheme;  // "http" or "https"
    std::string host;
    int port = 0;
    std::string path;  // with the query, "/" at least
};

// Splits an http or https URL; empty for anything else or a malformed URL.
std::optional<UrlParts> ParseUrl(const std::string& url);

// The URL without its user name and password, for messages and logs. An address the program
// asks for ("http:" or "https:" in any letter case, then any slashes or backslashes) is told as
// it is asked for: backslashes as slashes, as libcurl reads it, without whatever libcurl reads
// as its user name, password and login options, its host in lower case; one libcurl cannot
// read loses everything between the slashes after its scheme and the last '@' before its path.
// In any other text only a "user:password@" right after "://" goes.
std::string WithoutCredentials(std::string_view url);
// A text with every address in it told as WithoutCredentials tells it: for a message or a log
// line that may quote addresses. An address starts with its scheme at the start of a word and
// runs to the next blank or line end.
std::string AddressesWithoutCredentials(std::string_view text);

// The URL a request for url asks for, as libcurl reads it and writes it back: scheme and the
// rest as read, dot segments worked out, a user name and password kept. The url as it is when
// libcurl cannot read it.
std::string AsRequested(const std::string& url);

struct Credentials {
    std::string user;
    std::string password;
};

// Asked when a server (proxy false) or a proxy (proxy true) wants credentials; the URL has
// its credentials removed. Answers nothing to cancel. The user interface installs it.
using AuthenticationPrompt =
    std::function<std::optional<Credentials>(const std::string& url, bool proxy)>;
void SetAuthenticationPrompt(AuthenticationPrompt prompt);
std::optional<Credentials> AskCredentials(const std::string& url, bool proxy);

// Trust anchors for HTTPS in place of the system's (a PEM file); empty restores the system's.
void SetCaBundle(const std::filesystem::path& file);

// "scheme://host:port" of an http or https URL; empty for anything else.
std::string OriginOf(const std::string& url);

// Whether a reply from one URL may send the request on to another: only to http or https, and
// never from https to http.
bool RedirectAllowed(const std::string& from, const std::string& to);

// Connections this process has opened so far, by every session.
std::int64_t ConnectionsOpened();

// Makes every request of the process that is running now, or that was sent before this call
// and is read later, fail with ErrorKind::Cancelled the next time it waits for its server.
// Requests sent afterwards are not affected. Any thread may call it. CancelSwitch.h cancels
// the requests of chosen threads only.
void CancelRequests();

class Request;

class Session {
public:
    explicit Session(const std::string& userAgent);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void SetEventCallback(std::function<void(Event)> callback);
    // How long a request may wait for the server without receiving anything.
    void SetStallTimeout(std::chrono::milliseconds timeout);
    // A request fails when fewer than bytes arrive while its caller waits for a whole window.
    void SetLowSpeedLimit(std::int64_t bytes, std::chrono::milliseconds window);
    // A request fails when the time spent waiting for it passes base plus one second for every
    // bytesPerSecond bytes its caller has asked for so far (each read counting at most 1 MiB,
    // whatever length the server announces): a server that stays just above the low-speed
    // limit still cannot hold a read for ever.
    void SetDeadline(std::chrono::milliseconds base, std::int64_t bytesPerSecond);
    // Credentials for later requests to the origin of url only; kept in memory only.
    void SetCredentials(const std::string& url, const Credentials& credentials);
    // Credentials for the proxy.
    void SetProxyCredentials(const Credentials& credentials);

private:
    friend class Request;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class Request {
public:
    // Extra headers are whole header lines without line end ("Range: bytes=0-9").
    Request(Session& session, Method method, std::string url, std::vector<std::string> headers);
    ~Request();
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    // Sends the request, following redirects, and waits for the reply's status and headers.
    // Throws Error.
    void Send();
    int Status() const { return status_; }
    // The URL that gave the reply, after redirects.
    const std::string& Url() const { return url_; }
    // The reply body's size as announced, -1 when the reply did not say.
    std::int64_t ContentLength() const { return contentLength_; }
    // Announced body bytes not yet received from the server, -1 when the size is unknown.
    std::int64_t Unreceived() const;
    // The reply's header lines with their line ends, status line first.
    const std::string& RawHeaders() const { return rawHeaders_; }
    // The value of the reply's first header of that name (any case), blanks trimmed.
    std::optional<std::string> Header(std::string_view name) const;
    // Reads up to count bytes of the reply body; 0 at its end. Throws Error.
    std::size_t Read(char* buffer, std::size_t count);
    // Ends the request; a reply not read to its end costs its connection.
    void Close();

private:
    friend struct Session::Impl;
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
    void Start();
    std::string RedirectTarget() const;
    template <typename Done>
    void Pump(Done done);
    void CheckSpeed(std::chrono::steady_clock::duration waited);
    void CheckDeadline(std::chrono::steady_clock::duration waited);
    void CheckCancelled();
    void ThrowIfFailed() const;

    Session& session_;
    Method method_;
    std::string url_;
    std::vector<std::string> headers_;
    void* easy_ = nullptr;
    void* headerList_ = nullptr;
    bool attached_ = false;
    bool done_ = false;
    int result_ = 0;
    bool bodyStarted_ = false;
    bool paused_ = false;
    bool activity_ = false;
    int status_ = 0;
    std::int64_t contentLength_ = -1;
    std::int64_t received_ = 0;  // header and body bytes
    std::int64_t bodyReceived_ = 0;
    std::chrono::steady_clock::duration waited_{};  // in the current low-speed window
    std::int64_t windowStart_ = 0;                  // received_ when the window began
    std::chrono::steady_clock::duration waitedInAll_{};
    std::int64_t asked_ = 0;  // body bytes delivered before the latest read plus what it asked
    std::uint64_t cancelEpoch_ = 0;  // the cancel count when the request was sent
    // The switch the sending thread held (see CancelSwitch.h).
    std::shared_ptr<const CancelSwitch> cancelSwitch_;
    std::string rawHeaders_;
    std::vector<std::pair<std::string, std::string>> headerFields_;
    std::string body_;
    std::size_t bodyRead_ = 0;
    char errorText_[256] = {};
};

}  // namespace platform::inet
