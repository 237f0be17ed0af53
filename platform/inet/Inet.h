#pragma once
// HTTP and HTTPS requests for the program's readers.
//
// A Session owns one connection pool (connections are kept alive and reused between requests
// to the same server) and runs one Request at a time. A Request is sent, then its reply body is
// pulled by the caller in pieces, so a large download never sits in memory: the transfer is
// paused while the caller is not reading. Redirects are followed, proxies come from the usual
// environment variables, no compression is asked for (byte ranges address the raw entity) and
// HTTPS always verifies the peer and its host name.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform::inet {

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

enum class ErrorKind { TimedOut, NameNotResolved, CannotConnect, Other };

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

// The URL with any user:password part removed, for messages and logs.
std::string WithoutCredentials(std::string_view url);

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
    // Credentials for later requests to servers (proxy false) or the proxy; kept in memory only.
    void SetCredentials(const Credentials& credentials, bool proxy);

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

    // Sends the request and waits for the reply's status and headers. Throws Error.
    void Send();
    int Status() const { return status_; }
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
    template <typename Done>
    void Pump(Done done);
    void ThrowIfFailed() const;

    Session& session_;
    Method method_;
    std::string url_;
    std::vector<std::string> headers_;
    void* headerList_ = nullptr;
    bool attached_ = false;
    bool done_ = false;
    int result_ = 0;
    bool bodyStarted_ = false;
    bool paused_ = false;
    bool activity_ = false;
    int status_ = 0;
    std::string rawHeaders_;
    std::vector<std::pair<std::string, std::string>> headerFields_;
    std::string body_;
    std::size_t bodyRead_ = 0;
};

}  // namespace platform::inet
