/*
 * Serves HTTP/1.1 on a loopback port inside the test process and builds a handler that can
 * misbehave on request. One thread accepts connections and starts a thread for each, which cuts
 * the incoming bytes into request heads, records each parsed request and lets the handler write
 * raw reply bytes through an HttpConnection. The lists of descriptors, threads and requests share
 * one mutex, while an atomic stop flag ends the polling loops. ServeContent() builds its reply
 * first and applies the chosen fault while sending the body.
 */
#include "tests/testing/InProcessHttpServer.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <boost/algorithm/string.hpp>
#include <cctype>
#include <charconv>
#include <exception>
#include <stdexcept>
#include <system_error>

namespace varolis::testing {

namespace {

constexpr std::size_t kMaxRequestHead = 64 * 1024;
// Clients split a multi-range reply at this string, so content served that way must not contain
// it.
constexpr const char* kBoundary = "VAROLIS_TEST_BOUNDARY";

const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 206:
            return "Partial Content";
        case 401:
            return "Unauthorized";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

// Packs three bytes into 24 bits and writes them as four 6-bit letters, with '=' where no input
// byte is left. The text "a:b" is 0x613A62, which splits into 24, 19, 41 and 34 and gives "YTpi";
// "a:" alone gives "YTo=".
std::string Base64(std::string_view text) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 3) {
        std::uint32_t block = static_cast<unsigned char>(text[i]) << 16;
        if (i + 1 < text.size()) block |= static_cast<unsigned char>(text[i + 1]) << 8;
        if (i + 2 < text.size()) block |= static_cast<unsigned char>(text[i + 2]);
        out += kAlphabet[(block >> 18) & 63];
        out += kAlphabet[(block >> 12) & 63];
        out += i + 1 < text.size() ? kAlphabet[(block >> 6) & 63] : '=';
        out += i + 2 < text.size() ? kAlphabet[block & 63] : '=';
    }
    return out;
}

// Takes the head without its closing blank line, so the last line has no CRLF: find() gives npos,
// substr() takes the rest and the loop ends. Gives nullopt when the request line lacks two spaces.
std::optional<HttpRequest> ParseRequestHead(std::string_view head) {
    HttpRequest request;
    std::size_t lineEnd = head.find("\r\n");
    std::string_view line = head.substr(0, lineEnd);
    std::size_t space1 = line.find(' ');
    std::size_t space2 = line.find(' ', space1 + 1);
    if (space1 == std::string_view::npos || space2 == std::string_view::npos) return std::nullopt;
    request.method = std::string(line.substr(0, space1));
    request.target = std::string(line.substr(space1 + 1, space2 - space1 - 1));
    while (lineEnd != std::string_view::npos) {
        std::size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        line = head.substr(start, lineEnd - start);
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        request.headers.emplace_back(
            std::string(boost::algorithm::trim_copy(line.substr(0, colon))),
            std::string(boost::algorithm::trim_copy(line.substr(colon + 1))));
    }
    return request;
}

std::vector<ByteRange> Merged(std::vector<ByteRange> ranges) {
    std::sort(ranges.begin(), ranges.end(),
              [](const ByteRange& a, const ByteRange& b) { return a.first < b.first; });
    std::vector<ByteRange> merged;
    for (const ByteRange& range : ranges) {
        // The ends are inclusive, hence the + 1: 0-99 and 100-199 become 0-199, but 0-99 and
        // 101-199 stay apart. The larger end is kept because a range may lie wholly inside the one
        // before it.
        if (!merged.empty() && range.first <= merged.back().last + 1) {
            merged.back().last = std::max(merged.back().last, range.last);
        } else {
            merged.push_back(range);
        }
    }
    return merged;
}

// The shift changes the label only: range 0-9 of 50 bytes with shift 100 reads "bytes 100-109/50".
std::string ContentRange(const ByteRange& range, std::int64_t shift, std::size_t size) {
    return "Content-Range: bytes " + std::to_string(range.first + shift) + "-" +
           std::to_string(range.last + shift) + "/" + std::to_string(size);
}

}  // namespace

std::optional<std::string> HttpRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (boost::algorithm::iequals(key, name)) return value;
    }
    return std::nullopt;
}

// send() may take only part of the bytes, so the loop goes on with the rest. MSG_NOSIGNAL turns a
// write to a closed connection into an error return; without it SIGPIPE would by default end the
// test process.
bool HttpConnection::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Ten bytes in pieces of 4 go out as 4, 4 and 2 with two pauses between them. piece must be above
// zero, or the loop would never advance.
bool HttpConnection::SendSlowly(std::string_view bytes, std::size_t piece,
                                std::chrono::milliseconds pause) {
    while (!bytes.empty()) {
        std::size_t n = std::min(piece, bytes.size());
        if (!Send(bytes.substr(0, n))) return false;
        bytes.remove_prefix(n);
        if (!bytes.empty() && !Wait(pause)) return false;
    }
    return true;
}

// Polls in slices of 20 ms so that a stop is noticed soon. A departed client shows as recv()
// giving 0 or an error; bytes that do arrive are thrown away.
bool HttpConnection::Wait(std::chrono::milliseconds pause) {
    auto until = std::chrono::steady_clock::now() + pause;
    char scratch[4096];
    while (!stopping_ && std::chrono::steady_clock::now() < until) {
        pollfd entry{fd_, POLLIN, 0};
        if (poll(&entry, 1, 20) <= 0) continue;
        if (recv(fd_, scratch, sizeof scratch, 0) <= 0) return false;
    }
    return !stopping_;
}

void HttpConnection::StallUntilClientLeaves() {
    char scratch[4096];
    while (!stopping_) {
        pollfd entry{fd_, POLLIN, 0};
        if (poll(&entry, 1, 50) <= 0) continue;
        if (recv(fd_, scratch, sizeof scratch, 0) <= 0) return;
    }
}

// Port 0 lets the system pick a free port, which getsockname() reads back. The accept thread
// starts last because it needs the listening socket.
InProcessHttpServer::InProcessHttpServer(Handler handler) : handler_(std::move(handler)) {
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) throw std::system_error(errno, std::generic_category(), "socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(listenFd_, 16) != 0 ||
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        close(listenFd_);
        throw std::system_error(errno, std::generic_category(), "bind");
    }
    port_ = ntohs(address.sin_port);
    acceptThread_ = std::thread([this] { Accept(); });
}

// Joining the accept thread first ensures that no connection is added afterwards; shutdown() then
// wakes threads blocked in recv(). The threads are joined outside the lock, since Serve() takes
// mutex_ on its way out and would otherwise deadlock with this destructor.
InProcessHttpServer::~InProcessHttpServer() {
    stopping_ = true;
    acceptThread_.join();
    close(listenFd_);
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        for (int fd : connections_) shutdown(fd, SHUT_RDWR);
        threads.swap(threads_);
    }
    for (auto& thread : threads) thread.join();
}

std::string InProcessHttpServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<HttpRequest> InProcessHttpServer::Requests() const {
    std::lock_guard lock(mutex_);
    return {requests_.begin(), requests_.end()};
}

std::size_t InProcessHttpServer::RequestCount() const {
    std::lock_guard lock(mutex_);
    return requestCount_;
}

std::size_t InProcessHttpServer::ThreadCount() const {
    std::lock_guard lock(mutex_);
    return threads_.size();
}

// Runs only when a new connection is waiting, so ThreadCount() can include finished threads until
// then.
void InProcessHttpServer::JoinEnded() {
    std::vector<std::thread> ended;
    {
        std::lock_guard lock(mutex_);
        for (std::thread::id id : ended_) {
            auto found = std::find_if(threads_.begin(), threads_.end(),
                                      [id](const std::thread& t) { return t.get_id() == id; });
            if (found == threads_.end()) continue;
            ended.push_back(std::move(*found));
            threads_.erase(found);
        }
        ended_.clear();
    }
    // Each of these has left Serve, so the joins return at once.
    for (auto& thread : ended) thread.join();
}

void InProcessHttpServer::Accept() {
    while (!stopping_) {
        pollfd entry{listenFd_, POLLIN, 0};
        if (poll(&entry, 1, 50) <= 0) continue;
        JoinEnded();
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Replies are written in pieces (head, then body); each piece goes out at once.
        int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // The lock covers both lists. A connection that ends at once waits for it in Serve(), so
        // its descriptor and thread are listed before it removes the one and reports the other.
        std::lock_guard lock(mutex_);
        connections_.push_back(fd);
        threads_.emplace_back([this, fd] { Serve(fd); });
    }
}

// Handles the requests of one connection in turn and closes fd at the end. Bytes after a head stay
// in pending as the start of the next request. No request body is read, so clients must send none.
void InProcessHttpServer::Serve(int fd) {
    std::string pending;
    char buffer[16384];
    while (!stopping_) {
        std::size_t headEnd = pending.find("\r\n\r\n");
        if (headEnd == std::string::npos) {
            if (pending.size() > kMaxRequestHead) break;
            ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            pending.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        auto request = ParseRequestHead(std::string_view(pending).substr(0, headEnd));
        pending.erase(0, headEnd + 4);
        if (!request) break;
        {
            // Recorded before the handler runs, so a test can see the request while its reply is
            // stalled.
            std::lock_guard lock(mutex_);
            requests_.push_back(*request);
            ++requestCount_;
            if (requests_.size() > kKeptRequests) requests_.pop_front();
        }
        HttpConnection connection(fd, stopping_);
        try {
            // Connection threads may call the one handler at the same time, so a handler with
            // changing state must guard it.
            handler_(*request, connection);
        } catch (const std::exception& error) {
            // A handler's fault fails the running test and closes the connection; nothing is
            // thrown out of the server's thread.
            ADD_FAILURE() << "the test server's handler failed on " << request->method << " "
                          << request->target << ": " << error.what();
            break;
        }
        auto wanted = request->Header("Connection");
        if (connection.Closing() || (wanted && boost::algorithm::iequals(*wanted, "close"))) break;
    }
    {
        // The descriptor leaves the list before it is closed. Otherwise the system could reuse its
        // number and the destructor would shut down an unrelated descriptor.
        std::lock_guard lock(mutex_);
        std::erase(connections_, fd);
    }
    close(fd);
    std::lock_guard lock(mutex_);
    ended_.push_back(std::this_thread::get_id());
}

// For a length of 250, "bytes=0-99,200-" gives 0-99 and 200-249. An item that cannot be read
// empties the whole result, and so does a suffix form such as "bytes=-5", which has no first
// number.
std::vector<ByteRange> ParseRangeHeader(std::string_view value, std::int64_t length) {
    value = boost::algorithm::trim_copy(value);
    if (!value.starts_with("bytes=") || length <= 0) return {};
    value.remove_prefix(6);
    std::vector<ByteRange> ranges;
    while (!value.empty()) {
        std::size_t comma = value.find(',');
        std::string_view spec = boost::algorithm::trim_copy(value.substr(0, comma));
        value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
        std::size_t dash = spec.find('-');
        if (dash == std::string_view::npos) return {};
        std::int64_t first = 0;
        std::int64_t last = length - 1;
        auto firstText = spec.substr(0, dash);
        auto lastText = spec.substr(dash + 1);
        if (std::from_chars(firstText.data(), firstText.data() + firstText.size(), first).ec !=
            std::errc()) {
            return {};
        }
        if (!lastText.empty() &&
            std::from_chars(lastText.data(), lastText.data() + lastText.size(), last).ec !=
                std::errc()) {
            return {};
        }
        // A range that starts past the end, or ends before it starts, is left out while the others
        // stay. If none remain, ServeContent() answers 200 with the whole content.
        if (first >= length || last < first) continue;
        ranges.push_back({first, std::min(last, length - 1)});
    }
    return ranges;
}

// Content-Length counts the body even when head is true. HEAD replies need that, and
// ServeContent() uses it to send the headers apart from the body.
std::string HttpReply(int status, const std::vector<std::string>& headers, std::string_view body,
                      bool head) {
    std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
    for (const auto& header : headers) reply += header + "\r\n";
    reply += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    if (!head) reply += body;
    return reply;
}

// The first check that applies answers: stallAll, "/missing", credentials, then the fixed status.
// So "/missing" gives 404 even without credentials. The handler keeps its own content and options.
InProcessHttpServer::Handler ServeContent(std::string content, ServeOptions options) {
    return [content = std::move(content), options](const HttpRequest& request,
                                                   HttpConnection& connection) {
        bool head = request.method == "HEAD";
        if (options.stallAll) {
            connection.StallUntilClientLeaves();
            connection.Close();
            return;
        }
        if (request.target == "/missing") {
            connection.Send(HttpReply(404, {}, "<html>no such page</html>", head));
            return;
        }
        // An absent header is an empty optional, which is unequal to any string, so it gets the
        // 401 too.
        if (!options.basicAuth.empty() &&
            request.Header("Authorization") != "Basic " + Base64(options.basicAuth)) {
            connection.Send(HttpReply(401, {"WWW-Authenticate: Basic realm=\"books\""},
                                      "credentials wanted", head));
            return;
        }
        if (options.status != 0) {
            connection.Send(HttpReply(options.status, {}, "server failure", head));
            return;
        }
        std::vector<std::string> headers{"Server: " + options.server, "Accept-Ranges: bytes"};
        if (!options.lastModified.empty())
            headers.push_back("Last-Modified: " + options.lastModified);
        if (!options.etag.empty()) headers.push_back("ETag: " + options.etag);
        std::vector<ByteRange> ranges;
        if (!head && !options.ignoreRange) {
            ranges = ParseRangeHeader(request.Header("Range").value_or(""),
                                      static_cast<std::int64_t>(content.size()));
        }
        // Merging comes before the choice of reply form, so 0-99 and 100-199 are answered as a
        // single range 0-199 rather than as multipart.
        if (options.mergeAdjacent) ranges = Merged(ranges);
        std::int64_t shift = options.wrongContentRange ? 100 : 0;
        int status = 200;
        std::string body = content;
        // The span runs from the lowest first to the highest last byte: 10-19 and 40-49 become one
        // part 10-49 of 40 bytes, gap included.
        if (ranges.size() == 1 || (ranges.size() > 1 && options.singlePartForMany)) {
            ByteRange span = ranges.front();
            for (const auto& range : ranges) {
                span = {std::min(span.first, range.first), std::max(span.last, range.last)};
            }
            status = 206;
            headers.push_back(ContentRange(span, shift, content.size()));
            body = content.substr(static_cast<std::size_t>(span.first),
                                  static_cast<std::size_t>(span.last - span.first + 1));
        } else if (ranges.size() > 1) {
            status = 206;
            if (options.reverseParts) std::reverse(ranges.begin(), ranges.end());
            headers.push_back(std::string("Content-Type: multipart/byteranges; boundary=") +
                              kBoundary);
            body.clear();
            for (const auto& range : ranges) {
                body += std::string("\r\n--") + kBoundary +
                        "\r\nContent-Type: application/octet-stream\r\n" +
                        ContentRange(range, shift, content.size()) + "\r\n\r\n";
                body += content.substr(static_cast<std::size_t>(range.first),
                                       static_cast<std::size_t>(range.last - range.first + 1));
            }
            body += std::string("\r\n--") + kBoundary + "--\r\n";
        }
        // Headers only, yet with the full body's length, so the switches below decide how the body
        // follows.
        std::string reply = HttpReply(status, headers, body, true);
        if (head) {
            connection.Send(HttpReply(status, headers, content, true));
            return;
        }
        connection.Send(reply);
        if (options.stallBody) {
            connection.StallUntilClientLeaves();
            connection.Close();
            return;
        }
        // A value of 0 closes right after the headers; one equal to or above the body size has no
        // effect.
        if (options.dropAfter >= 0 && options.dropAfter < static_cast<std::int64_t>(body.size())) {
            connection.Send(
                std::string_view(body).substr(0, static_cast<std::size_t>(options.dropAfter)));
            connection.Close();
            return;
        }
        if (options.trickleBytes > 0) {
            const auto piece = static_cast<std::size_t>(options.trickleBytes);
            // The pointer stays valid because the handler's options share ownership of the counts.
            // Bodies that fit in one piece or do not exceed longerThan are sent without being
            // counted.
            TrickleCount* count = options.trickleCount.get();
            if (count && (body.size() <= piece || body.size() <= count->longerThan))
                count = nullptr;
            if (count) ++count->underWay;
            const bool whole = connection.SendSlowly(body, piece, options.tricklePause);
            if (count) --count->underWay;
            if (whole) return;
            if (count) ++count->cut;
            connection.Close();
            return;
        }
        connection.Send(body);
    };
}

}  // namespace varolis::testing
