#pragma once
// A small HTTP/1.1 server inside the test process, for what a real server will not do on
// purpose: drop the connection mid-body, answer 500, stall, ignore Range, merge or clip ranges,
// send a wrong Content-Range, ask for credentials. Each connection runs on its own thread and
// hands every request to the test's handler, which writes the reply bytes itself. Threads of
// ended connections are joined as new ones arrive and only the latest requests are kept, so a
// long fuzzing run stays within bounds.
// ServeContent() makes a handler that answers like a static file server, with fault switches.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace varolis::testing {

struct HttpRequest {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;

    // The value of the first header of that name (any case).
    std::optional<std::string> Header(std::string_view name) const;
};

class HttpConnection {
public:
    HttpConnection(int fd, const std::atomic<bool>& stopping) : fd_(fd), stopping_(stopping) {}
    // Writes raw bytes to the client; false when the client has gone.
    bool Send(std::string_view bytes);
    // Ends the connection after this reply.
    void Close() { closing_ = true; }
    bool Closing() const { return closing_; }
    // Sends the bytes a piece at a time with a pause after each; false when the client has
    // gone or the server stops.
    bool SendSlowly(std::string_view bytes, std::size_t piece, std::chrono::milliseconds pause);
    // Sends nothing for that long; false when the client leaves or the server stops meanwhile.
    bool Wait(std::chrono::milliseconds pause);
    // Sends nothing until the client gives up or the server stops.
    void StallUntilClientLeaves();

private:
    int fd_;
    const std::atomic<bool>& stopping_;
    bool closing_ = false;
};

class InProcessHttpServer {
public:
    using Handler = std::function<void(const HttpRequest&, HttpConnection&)>;

    explicit InProcessHttpServer(Handler handler);
    ~InProcessHttpServer();
    InProcessHttpServer(const InProcessHttpServer&) = delete;
    InProcessHttpServer& operator=(const InProcessHttpServer&) = delete;

    int Port() const { return port_; }
    // "http://127.0.0.1:port" followed by the path (which starts with '/').
    std::string Url(std::string_view path) const;
    // The latest requests (at most kKeptRequests), oldest first.
    std::vector<HttpRequest> Requests() const;
    // Every request served so far.
    std::size_t RequestCount() const;
    // Connection threads not yet joined.
    std::size_t ThreadCount() const;

    static constexpr std::size_t kKeptRequests = 1000;

private:
    void Accept();
    void JoinEnded();
    void Serve(int fd);

    Handler handler_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptThread_;
    mutable std::mutex mutex_;
    std::deque<HttpRequest> requests_;
    std::size_t requestCount_ = 0;
    std::vector<int> connections_;
    std::vector<std::thread> threads_;
    std::vector<std::thread::id> ended_;
};

struct ByteRange {
    std::int64_t first;
    std::int64_t last;  // inclusive
};

// The ranges of a "bytes=..." Range header over an entity of that length, clipped to it;
// empty when the header is absent or unusable.
std::vector<ByteRange> ParseRangeHeader(std::string_view value, std::int64_t length);

// A complete reply with Content-Length; the body is left out when head is true.
std::string HttpReply(int status, const std::vector<std::string>& headers, std::string_view body,
                      bool head = false);

struct TrickleCount {
    // Only bodies longer than this many bytes count.
    std::size_t longerThan = 0;
    std::atomic<int> underWay{0};
    std::atomic<int> cut{0};
};

struct ServeOptions {
    std::string lastModified = "Wed, 21 Oct 2015 07:28:00 GMT";  // none when empty
    std::string etag;                                            // none when empty
    std::string server = "varolis-test";
    int status = 0;                  // answer every request with this status (e.g. 500)
    bool ignoreRange = false;        // answer 200 with the whole entity
    bool mergeAdjacent = false;      // join ranges that touch or overlap into one part
    bool singlePartForMany = false;  // answer a multi-range request with one 206 spanning them
    bool reverseParts = false;       // send the parts of a multi-range reply last first
    bool wrongContentRange = false;  // label every range part as starting 100 bytes later
    std::int64_t dropAfter = -1;     // close the connection after this many body bytes
    bool stallBody = false;          // send the headers of a GET, then nothing
    bool stallAll = false;           // read the request, then send nothing
    std::int64_t trickleBytes = 0;   // send the body this many bytes at a time...
    std::chrono::milliseconds tricklePause{0};  // ...with this pause after each piece
    // Counts the trickled replies of more than one piece (and longer than the count asks):
    // those under way, and those whose client left before their end.
    std::shared_ptr<TrickleCount> trickleCount;
    std::string basicAuth;  // "user:password" the server insists on
};

// A handler that serves the content at every path except "/missing" (404), per the options.
InProcessHttpServer::Handler ServeContent(std::string content, ServeOptions options = {});

}  // namespace varolis::testing
