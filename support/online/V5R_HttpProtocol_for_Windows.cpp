/*
 * Serves the bytes of one URL by position. open records the entity's length and validators from a
 * HEAD; reads then run on a plain GET or, after queue_range, on a GET for many ranges. Reply bytes
 * are handled as segments, with segPos_ as the next byte: one segment for a single reply, one for
 * each part of a multipart reply. In range mode a seek steps index_ to the next announced range,
 * and the first read finds it in a kept chunk or in the running reply. A reply that contradicts
 * the entity sets broken_ and yields no more bytes until it is replaced.
 */
#include "support/online/V5R_HttpProtocol_for_Windows.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>

#include "platform/inet/Inet.h"
#include "support/core/StringUtils.h"
#include "support/online/NetworkFailure.h"

namespace inet = platform::inet;
using v5r::StartsWithNoCase;

namespace {

constexpr const char* kStars = "******************************";
constexpr const char* kTimedOut =
    "Your server request timed out.  This usually means\nthat the server was busy serving other "
    "requests\nat that exact instant.  \n\nWould you like to retry?";
constexpr std::size_t kMaxLine = 8192;
// Servers refuse request headers past a few kilobytes; later ranges go in a later request.
constexpr std::size_t kMaxRangeHeader = 4000;
// A reply with no more than this left on the wire is read to its end when it is closed, so
// that its connection serves the next request; a longer one costs its connection instead.
constexpr std::int64_t kDrainLimit = 32 * 1024;
constexpr std::chrono::milliseconds kDrainPatience{1000};
// A seek this far ahead of the running reply reads on rather than sending a new request.
constexpr std::int64_t kReadOnLimit = 64 * 1024;
// Unwanted reply data skipped in place rather than dropping the connection.
constexpr std::int64_t kSkipLimit = 1024 * 1024;
// A reply part kept for a later range; a larger one is asked for again when its turn comes.
constexpr std::int64_t kMaxKept = 64 * 1024 * 1024;
// Stands for the last byte of an entity of unknown length. It compares like any other position,
// but adding to it overflows.
constexpr std::int64_t kNoEnd = std::numeric_limits<std::int64_t>::max();

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Reads a decimal number at the front of text and removes it; empty when there is none.
std::optional<std::int64_t> TakeNumber(std::string_view& text) {
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too large for 64 bits and one with a minus sign are refused as well, and text is
    // then left as it was.
    if (error != std::errc() || end == text.data() || value < 0) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

// The Content-Length header as a number: nullopt when absent, -1 when it is not one number.
std::optional<std::int64_t> DeclaredLength(const std::optional<std::string>& header) {
    if (!header) return std::nullopt;
    std::string_view digits = Trim(*header);
    auto value = TakeNumber(digits);
    // " 123 " gives 123, while "123abc" and "12, 12" give -1 because something is left after the
    // first number.
    return value && digits.empty() ? *value : -1;
}

struct ContentRange {
    std::int64_t first;
    std::int64_t last;
    std::int64_t total;  // -1 for '*'
};

// "bytes first-last/total" or "bytes first-last/*".
std::optional<ContentRange> ParseContentRange(std::string_view text) {
    text = Trim(text);
    if (!StartsWithNoCase(text, "bytes ")) return std::nullopt;
    text = Trim(text.substr(6));
    ContentRange range{};
    auto first = TakeNumber(text);
    if (!first || text.empty() || text.front() != '-') return std::nullopt;
    text.remove_prefix(1);
    auto last = TakeNumber(text);
    if (!last || text.empty() || text.front() != '/') return std::nullopt;
    text.remove_prefix(1);
    range.first = *first;
    range.last = *last;
    if (text == "*") {
        range.total = -1;
        return range;
    }
    auto total = TakeNumber(text);
    if (!total || !text.empty()) return std::nullopt;
    range.total = *total;
    return range;
}

std::string BoundaryOf(std::string_view contentType) {
    std::size_t at = 0;
    while ((at = contentType.find(';', at)) != std::string_view::npos) {
        // The increment steps past the semicolon, so the next search finds the following
        // parameter. For multipart/byteranges; charset=x; boundary="abc" the second round returns
        // abc without its quotes.
        std::string_view parameter = Trim(contentType.substr(++at));
        if (!StartsWithNoCase(parameter, "boundary=")) continue;
        std::string_view value = parameter.substr(9);
        value = value.substr(0, value.find(';'));
        value = Trim(value);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        return std::string(value);
    }
    return {};
}

int ProgressCode(inet::Event event) {
    switch (event) {
        case inet::Event::ResolvingName:
            return 1;
        case inet::Event::NameResolved:
            return 2;
        case inet::Event::Connecting:
            return 3;
        case inet::Event::Connected:
            return 4;
        case inet::Event::SendingRequest:
            return 5;
        case inet::Event::RequestSent:
            return 6;
        case inet::Event::ReceivingResponse:
            return 7;
        case inet::Event::ResponseReceived:
            return 8;
        case inet::Event::ClosingConnection:
            return 9;
        case inet::Event::ConnectionClosed:
            return 10;
        case inet::Event::RequestComplete:
            return 13;
    }
    return 0;
}

v5r::NetworkFailureKind FailureKindOf(inet::ErrorKind kind) {
    switch (kind) {
        case inet::ErrorKind::TimedOut:
            return v5r::NetworkFailureKind::TimedOut;
        case inet::ErrorKind::Cancelled:
            return v5r::NetworkFailureKind::Cancelled;
        default:
            return v5r::NetworkFailureKind::TransferError;
    }
}

}  // namespace

V5R_HttpProtocol_for_Windows::V5R_HttpProtocol_for_Windows()
    : session_(std::make_unique<inet::Session>("Varolis")) {
    // The callback holds this, so the session must not outlive the reader or be handed to another
    // one.
    session_->SetEventCallback([this](inet::Event event) { Progress(ProgressCode(event), 0, 0); });
    head_ok = 0;
}

V5R_HttpProtocol_for_Windows::~V5R_HttpProtocol_for_Windows() {
    // The request was made on the session and has to go first. Doing both here, before the members
    // are destroyed, keeps them whole for events reported while the connection closes.
    request_.reset();
    session_.reset();
}

void V5R_HttpProtocol_for_Windows::SetStallTimeout(std::chrono::milliseconds timeout) {
    // Kept here besides the session's own copy because CloseReply shortens the session's timeout
    // for a while and then puts this value back.
    stallTimeout_ = timeout;
    session_->SetStallTimeout(timeout);
}

void V5R_HttpProtocol_for_Windows::SetLowSpeedLimit(std::int64_t bytes,
                                                    std::chrono::milliseconds window) {
    session_->SetLowSpeedLimit(bytes, window);
}

void V5R_HttpProtocol_for_Windows::SetDeadline(std::chrono::milliseconds base,
                                               std::int64_t bytesPerSecond) {
    session_->SetDeadline(base, bytesPerSecond);
}

int V5R_HttpProtocol_for_Windows::open(const char* url, int mode) {
    if (mode != 1 || !url) return -1;
    const RequestInProgress underWay;
    auto parts = inet::ParseUrl(url);
    // A URL that cannot be parsed is refused before anything changes, so the entity opened earlier
    // stays readable.
    if (!parts) return -1;
    EndRangeMode();
    CloseReply(false);
    open_ = 0;
    url_ = url;
    server_ = parts->host;
    port_ = parts->port;
    std::unique_ptr<inet::Request> head;
    // Each round sends a new HEAD. The loop goes round again after credentials were given or the
    // user chose to retry, and is left with any status other than 401 and 407.
    for (;;) {
        head = std::make_unique<inet::Request>(*session_, inet::Method::Head, url_,
                                               std::vector<std::string>{});
        try {
            head->Send();
        } catch (const inet::Error& error) {
            head.reset();
            if (error.kind() == inet::ErrorKind::NameNotResolved ||
                error.kind() == inet::ErrorKind::CannotConnect) {
                // A server that cannot be found or reached is an ordinary failed open, told by -1
                // and not handed to the failure handler.
                server_.clear();
                port_ = 0;
                return -1;
            }
            // This does not return, so only a timeout goes on to the question below.
            if (error.kind() != inet::ErrorKind::TimedOut) EndOnTransferError(error, "open2");
            Progress(0, 0, 0);
            if (v5r::AskRetryOnTimeOut(kTimedOut)) continue;
            v5r::EndOnNetworkFailure(v5r::NetworkFailureKind::TimedOut, kTimedOut);
        }
        int status = head->Status();
        if (status != 401 && status != 407) break;
        Authenticate(head->Url(), status == 407);
    }
    int status = head->Status();
    if (status != 200 && status != 203 && status != 404) {
        // EndOnStatus takes the headers for its message from request_, so the HEAD is moved there
        // first.
        request_ = std::move(head);
        EndOnStatus();
    }
    // These servers answered multi-range requests wrongly when the program was written.
    if (auto server = head->Header("Server"); server && StartsWithNoCase(*server, "apache")) {
        rangesAllowed_ = 0;
    }
    // A missing length and a malformed one both become -1, which means unknown; a later GET may
    // still supply it.
    length_ = DeclaredLength(head->Header("Content-Length")).value_or(-1);
    lastModified_ = head->Header("Last-Modified").value_or("");
    etag_ = head->Header("ETag").value_or("");
    expectedTotal_ = std::max<std::int64_t>(length_, 0);
    bytesRead_ = 0;
    position_ = 0;
    head.reset();
    if (status == 404) {
        server_.clear();
        port_ = 0;
        head_ok = 0;
        return -1;
    }
    open_ = 1;
    head_ok = 1;
    return 0;
}

// Opens without asking the server: the given entity takes the place of a HEAD reply. The replies
// to later GETs are compared with these values just as they are after open.
int V5R_HttpProtocol_for_Windows::open_known(const char* url, const Entity& entity) {
    auto parts = url ? inet::ParseUrl(url) : std::nullopt;
    if (!parts) return -1;
    EndRangeMode();
    CloseReply(false);
    url_ = url;
    server_ = parts->host;
    port_ = parts->port;
    length_ = entity.length;
    lastModified_ = entity.lastModified;
    etag_ = entity.etag;
    rangesAllowed_ = entity.rangesAllowed;
    expectedTotal_ = std::max<std::int64_t>(length_, 0);
    bytesRead_ = 0;
    position_ = 0;
    open_ = 1;
    head_ok = 1;
    return 0;
}

void V5R_HttpProtocol_for_Windows::close() {
    EndRangeMode();
    CloseReply(true);
    head_ok = 0;
    open_ = 0;
    bytesRead_ = 0;
    expectedTotal_ = 0;
}

// Returns only when credentials were given, and the caller then sends its request again. If they
// are refused with the same status, the user is asked once more.
void V5R_HttpProtocol_for_Windows::Authenticate(const std::string& asking, bool proxy) {
    Progress(0, 0, 0);
    auto credentials = inet::AskCredentials(asking, proxy);
    if (!credentials) {
        CloseReply(false);
        v5r::EndOnNetworkFailure(v5r::NetworkFailureKind::AuthenticationCancelled,
                                 "V5R_HttpProtocol_for_Windows::open(). No credentials for: " +
                                     inet::WithoutCredentials(asking));
    }
    if (proxy) {
        session_->SetProxyCredentials(*credentials);
    } else {
        session_->SetCredentials(asking, *credentials);
    }
}

void V5R_HttpProtocol_for_Windows::EndOnStatus() {
    // The headers are copied before CloseReply destroys the request that holds them.
    std::string headers = request_ ? request_->RawHeaders() : std::string();
    CloseReply(false);
    Progress(0, 0, 0);
    v5r::EndOnNetworkFailure(
        v5r::NetworkFailureKind::ServerError,
        std::string("HTTP error returned from server:\n\n") + kStars + "\n" + headers + kStars);
}

void V5R_HttpProtocol_for_Windows::EndOnTransferError(const inet::Error& error, const char* where) {
    std::string text = std::string(error.what()).substr(0, 255);
    CloseReply(false);
    Progress(0, 0, 0);
    v5r::EndOnNetworkFailure(FailureKindOf(error.kind()),
                             "Error: " + std::to_string(error.code()) + "\n\n" + text +
                                 "\nV5R_HttpProtocol_for_Windows::" + where + "\n");
}

// Returns the first status that is not a demand for credentials. Closing the earlier reply resets
// reply_ to None, so callers set the kind of the new reply after this returns. A reply for another
// entity still returns its status, with broken_ set.
int V5R_HttpProtocol_for_Windows::SendGet(const std::string& range, const char* where) {
    // Draining a short rest of the old reply lets its connection carry the new request.
    CloseReply(true);
    where_ = where;
    std::vector<std::string> headers{"Cache-Control: max-age=0"};
    if (!range.empty()) {
        headers.push_back("Range: bytes=" + range);
        // A changed entity then comes back whole, and is refused, rather than mixed in.
        std::string validator = StrongEtag().empty() ? lastModified_ : StrongEtag();
        if (!validator.empty()) headers.push_back("If-Range: " + validator);
    }
    for (;;) {
        request_ = std::make_unique<inet::Request>(*session_, inet::Method::Get, url_, headers);
        try {
            request_->Send();
        } catch (const inet::Error& error) {
            EndOnTransferError(error, where);
        }
        int status = request_->Status();
        if (status != 401 && status != 407) {
            if (!SameEntity()) broken_ = true;
            return status;
        }
        std::string asking = request_->Url();
        request_.reset();
        Authenticate(asking, status == 407);
    }
}

std::string V5R_HttpProtocol_for_Windows::StrongEtag() const {
    // A weak tag, such as W/"abc", may not be used in If-Range, so it gives an empty text here and
    // SendGet falls back on the last-modified text.
    return etag_.starts_with("\"") ? etag_ : std::string();
}

bool V5R_HttpProtocol_for_Windows::SameEntity() {
    auto same = [](const std::string& head, const std::optional<std::string>& reply) {
        // A validator that either side lacks proves nothing; only two values that differ speak for
        // a changed entity.
        return head.empty() || !reply || *reply == head;
    };
    if (!same(etag_, request_->Header("ETag")) ||
        !same(lastModified_, request_->Header("Last-Modified"))) {
        return false;
    }
    // libcurl takes the leading digits of a malformed length and delivers that many bytes.
    if (DeclaredLength(request_->Header("Content-Length")) == -1) return false;
    // The size of the whole entity, or -1 if the reply does not tell it. For a reply with "bytes
    // 0-99/5000" it is 5000, since that reply's own Content-Length covers just the 100 bytes sent.
    std::int64_t size = -1;
    if (request_->Status() == 200 || request_->Status() == 203) {
        size = request_->ContentLength();
    } else if (auto range = ParseContentRange(request_->Header("Content-Range").value_or(""))) {
        size = range->total;
    }
    if (size < 0) return true;
    if (length_ < 0) {
        // The HEAD did not say; the GET does.
        length_ = size;
        expectedTotal_ = std::max(expectedTotal_, size);
        return true;
    }
    return size == length_;
}

std::int64_t V5R_HttpProtocol_for_Windows::LastByte() const {
    return length_ >= 0 ? length_ - 1 : kNoEnd;
}

std::int64_t V5R_HttpProtocol_for_Windows::Clipped(std::int64_t end) const {
    return std::min(end, LastByte());
}

bool V5R_HttpProtocol_for_Windows::StartSegment(std::int64_t first, std::int64_t last) {
    // With an unknown length LastByte is kNoEnd, so the upper limit then refuses nothing and only
    // the order of first and last counts.
    if (broken_ || first < 0 || first > last || last > LastByte()) {
        broken_ = true;
        return false;
    }
    segFirst_ = first;
    segLast_ = last;
    segPos_ = first;
    segValid_ = true;
    return true;
}

bool V5R_HttpProtocol_for_Windows::StartFrom(std::int64_t from, std::int64_t to,
                                             const char* where) {
    std::string spec = std::to_string(from) + "-" + (to >= 0 ? std::to_string(to) : "");
    int status = SendGet(spec, where);
    reply_ = Reply::Single;
    if (status == 200 || status == 203) {
        // The server sent the whole entity: the wanted bytes lie further in.
        return StartSegment(0, LastByte()) && Skip(from);
    }
    if (status != 206) EndOnStatus();
    auto range = ParseContentRange(request_->Header("Content-Range").value_or(""));
    // The server may send more than was asked for, but the range must hold the wanted byte. If
    // 1000 was asked for and 900-1999 comes, the segment starts at 900 and 100 bytes are skipped.
    if (!range || range->first > from || range->last < from ||
        (range->total >= 0 && length_ >= 0 && range->total != length_) ||
        !StartSegment(range->first, range->last)) {
        broken_ = true;
        return false;
    }
    return Skip(from - range->first);
}

bool V5R_HttpProtocol_for_Windows::SendRanges() {
    std::string spec;
    // seek has already moved index_ past the range being read, so that range is index_ - 1. Ranges
    // before it are done and are not asked for again.
    for (std::size_t i = static_cast<std::size_t>(std::max(index_ - 1, 0)); i < ranges_.size();
         ++i) {
        const Range& range = ranges_[i];
        // An announced range that lay wholly beyond the end of the entity was clipped to nothing
        // and cannot be written as a range.
        if (range.end < range.start) continue;
        std::string piece = std::to_string(range.start) + "-" + std::to_string(range.end);
        // The first piece is added without this test, so a request holds at least one range. Those
        // left out are requested when Locate fails to find them in the reply.
        if (!spec.empty() && spec.size() + piece.size() + 1 > kMaxRangeHeader) break;
        if (!spec.empty()) spec += ",";
        spec += piece;
    }
    if (spec.empty()) return false;
    int status = SendGet(spec, "send_request1");
    reply_ = Reply::Single;
    // The server ignored the ranges and sent the whole entity. It becomes one segment, in which
    // ScanReply skips ahead to each range.
    if (status == 200 || status == 203) return StartSegment(0, LastByte());
    if (status != 206) EndOnStatus();
    std::string type = request_->Header("Content-Type").value_or("");
    if (StartsWithNoCase(type, "multipart/byteranges;") ||
        StartsWithNoCase(type, "multipart/x-byteranges;")) {
        reply_ = Reply::Multipart;
        boundary_ = BoundaryOf(type);
        // Without a boundary the parts cannot be told apart, so the reply is of no use.
        broken_ = boundary_.empty();
        return !broken_;
    }
    // A plain 206 carries one range, whichever the server chose; ScanReply decides whether the
    // wanted bytes are in it.
    auto range = ParseContentRange(request_->Header("Content-Range").value_or(""));
    if (!range || (range->total >= 0 && length_ >= 0 && range->total != length_)) {
        broken_ = true;
        return false;
    }
    return StartSegment(range->first, range->last);
}

bool V5R_HttpProtocol_for_Windows::NextPart() {
    if (partsEnded_ || broken_) return false;
    segValid_ = false;
    const std::string opening = "--" + boundary_;
    for (;;) {
        // Lines that are not the boundary are passed over, among them the line break that ends the
        // body of the part before.
        auto line = ReadLine();
        if (!line) {
            partsEnded_ = true;
            return false;
        }
        std::string_view text = Trim(*line);
        if (text == opening) break;
        if (text == opening + "--") {
            partsEnded_ = true;
            return false;
        }
    }
    std::optional<ContentRange> range;
    for (;;) {
        auto line = ReadLine();
        // A body that ends inside a part's headers was cut short and is broken, whereas one that
        // ends before a new boundary merely has no more parts.
        if (!line) {
            broken_ = true;
            return false;
        }
        if (line->empty()) break;
        if (StartsWithNoCase(*line, "content-range:")) {
            // 14 is the length of "content-range:", so the parser gets the value alone.
            range = ParseContentRange(std::string_view(*line).substr(14));
        }
    }
    if (!range || (range->total >= 0 && length_ >= 0 && range->total != length_)) {
        broken_ = true;
        return false;
    }
    return StartSegment(range->first, range->last);
}

// Forgets the reply together with the verdict on it. The entity's length, its validators and the
// reading position are kept, so that the next request can go on from there.
void V5R_HttpProtocol_for_Windows::ResetReply() {
    request_.reset();
    reply_ = Reply::None;
    broken_ = false;
    partsEnded_ = false;
    segValid_ = false;
    boundary_.clear();
    buffer_.clear();
    bufferPos_ = 0;
}

void V5R_HttpProtocol_for_Windows::CloseReply(bool drain) {
    // Without a request the rest counts as -1, and nothing is drained.
    std::int64_t left = request_ ? request_->Unreceived() : -1;
    if (drain && left >= 0 && left <= kDrainLimit) {
        // A reply read to its end leaves its connection open for the next request. What is
        // read here is the small rest on the wire and what the request holds already.
        std::array<char, 16384> scratch{};
        // Worth a moment, not a wait on a server that has stopped sending.
        session_->SetStallTimeout(std::min(stallTimeout_, kDrainPatience));
        try {
            while (request_->Read(scratch.data(), scratch.size()) > 0) {
            }
        } catch (const inet::Error&) {
            // The connection is dropped with the request.
        }
        session_->SetStallTimeout(stallTimeout_);
    }
    ResetReply();
}

void V5R_HttpProtocol_for_Windows::EndRangeMode() {
    ranges_.clear();
    chunks_.clear();
    // -1 means that no ranges are announced, and reads go to ReadPlain again.
    index_ = -1;
    rangeRemaining_ = 0;
    serving_ = -1;
    located_ = Located::NotYet;
    // What is left of a reply to range requests is not the entity from here on.
    if (reply_ != Reply::None) CloseReply(true);
}

std::size_t V5R_HttpProtocol_for_Windows::Fill() {
    if (bufferPos_ == buffer_.size()) {
        buffer_.clear();
        bufferPos_ = 0;
    }
    std::array<char, 16384> chunk{};
    std::size_t n = 0;
    try {
        n = request_->Read(chunk.data(), chunk.size());
    } catch (const inet::Error& error) {
        EndOnTransferError(error, where_);
    }
    buffer_.append(chunk.data(), n);
    return n;
}

std::optional<std::string> V5R_HttpProtocol_for_Windows::ReadLine() {
    std::string line;
    for (;;) {
        if (bufferPos_ == buffer_.size() && Fill() == 0) return std::nullopt;
        // A line may be spread over several fills: "--ab" followed by "c\r\n" comes back as
        // "--abc". If the body ends before a line break, the unfinished line is dropped and
        // nothing is returned.
        std::size_t newline = buffer_.find('\n', bufferPos_);
        std::size_t end = newline == std::string::npos ? buffer_.size() : newline;
        line.append(buffer_, bufferPos_, end - bufferPos_);
        bufferPos_ = newline == std::string::npos ? end : newline + 1;
        if (line.size() > kMaxLine) {
            broken_ = true;
            return std::nullopt;
        }
        if (newline != std::string::npos) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
    }
}

std::int64_t V5R_HttpProtocol_for_Windows::ReadRaw(char* buffer, std::int64_t count) {
    // Looking for a part's headers usually reads some of its body as well. Those bytes are handed
    // out first, even when they are fewer than count; after that the data goes straight into the
    // caller's buffer.
    if (bufferPos_ < buffer_.size()) {
        auto n =
            std::min<std::size_t>(static_cast<std::size_t>(count), buffer_.size() - bufferPos_);
        std::memcpy(buffer, buffer_.data() + bufferPos_, n);
        bufferPos_ += n;
        return static_cast<std::int64_t>(n);
    }
    try {
        return static_cast<std::int64_t>(request_->Read(buffer, static_cast<std::size_t>(count)));
    } catch (const inet::Error& error) {
        EndOnTransferError(error, where_);
    }
}

std::int64_t V5R_HttpProtocol_for_Windows::ReadSegment(char* buffer, std::int64_t count) {
    if (!segValid_ || broken_ || !request_) return 0;
    // The last byte may be unknown (kNoEnd): left + 1 could overflow.
    std::int64_t left = segLast_ - segPos_;
    // With a segment up to byte 199 and segPos_ at 150, left is 49 and a request for 100 bytes is
    // cut to 50. At the end left is -1 and 0 is returned without marking the reply broken.
    if (left < 0 || count <= 0) return 0;
    if (left < count) count = left + 1;
    std::int64_t n = ReadRaw(buffer, count);
    if (n > 0) {
        segPos_ += n;
        return n;
    }
    if (segLast_ == kNoEnd) {
        // The whole entity of unknown length has been read: now its length is known.
        length_ = segPos_;
        expectedTotal_ = std::max(expectedTotal_, length_);
        segLast_ = segPos_ - 1;
    } else {
        // The body ended before the bytes it announced.
        broken_ = true;
    }
    return 0;
}

bool V5R_HttpProtocol_for_Windows::ReplyRunsOn() {
    // A reply with a Content-Length is bounded by it, so only one without can go on past the
    // expected end.
    if (!request_ || reply_ != Reply::Single || request_->ContentLength() >= 0) return false;
    char byte = 0;
    // The byte is taken out of the reply and lost, so this may only be asked once the segment has
    // been read to its end.
    return ReadRaw(&byte, 1) > 0;
}

bool V5R_HttpProtocol_for_Windows::Skip(std::int64_t count) {
    std::array<char, 16384> scratch{};
    while (count > 0) {
        std::int64_t n = ReadSegment(scratch.data(), std::min<std::int64_t>(count, scratch.size()));
        // The segment ended before the target, so the reply can no longer be placed at the wanted
        // byte.
        if (n <= 0) {
            broken_ = true;
            return false;
        }
        count -= n;
    }
    return true;
}

bool V5R_HttpProtocol_for_Windows::HoldsPendingRange(std::int64_t from, std::int64_t to) const {
    // The range being read is index_ - 1, so the search covers only those still to come.
    for (std::size_t i = static_cast<std::size_t>(index_); i < ranges_.size(); ++i) {
        const Range& range = ranges_[i];
        // A range counts only if it lies wholly inside: bytes 100 to 499 hold the range 200-299
        // but not 450-550, which would have to be pieced together from two sources.
        if (range.end >= range.start && from <= range.start && range.end <= to) return true;
    }
    return false;
}

void V5R_HttpProtocol_for_Windows::DropUsedChunks() {
    // Removal shifts the positions of the remaining chunks, so serving_ must not refer to one at
    // this point; ReadRange sets it to -1 first.
    std::erase_if(chunks_, [this](const Chunk& chunk) {
        return !HoldsPendingRange(chunk.first,
                                  chunk.first + static_cast<std::int64_t>(chunk.bytes.size()) - 1);
    });
}

bool V5R_HttpProtocol_for_Windows::ServeFromChunk() {
    std::int64_t last = position_ + rangeRemaining_ - 1;
    for (std::size_t i = 0; i < chunks_.size(); ++i) {
        const Chunk& chunk = chunks_[i];
        // The chunk must hold the whole of the current range, since ReadRange copies from it
        // without looking for a second source.
        if (chunk.first <= position_ &&
            last < chunk.first + static_cast<std::int64_t>(chunk.bytes.size())) {
            serving_ = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

bool V5R_HttpProtocol_for_Windows::KeepOrSkipRestOfSegment() {
    // Called for a segment that cannot serve the current range, to bring the reply up to its next
    // part. On success segValid_ is false and the following bytes are part headers.
    if (!segValid_) return true;
    std::int64_t first = segPos_;
    std::int64_t size = segLast_ - segPos_ + 1;
    segValid_ = size > 0;
    if (size <= 0) return true;
    // A part with nothing for a later range is read past if it is short. A long one would cost
    // more than a new request, so the reply is given up.
    if (!HoldsPendingRange(first, segLast_)) {
        if (size > kSkipLimit) {
            broken_ = true;
            return false;
        }
        bool skipped = Skip(size);
        segValid_ = false;
        return skipped;
    }
    // The size comes from the server's Content-Range, unchecked when the length is unknown.
    if (size > kMaxKept) {
        broken_ = true;
        return false;
    }
    // The chunk begins at the next unread byte and not at segFirst_, because earlier bytes of the
    // segment are gone.
    Chunk chunk{first, std::string(static_cast<std::size_t>(size), '\0')};
    for (std::int64_t done = 0; done < size;) {
        std::int64_t n = ReadSegment(chunk.bytes.data() + done, size - done);
        if (n <= 0) {
            broken_ = true;
            return false;
        }
        done += n;
    }
    chunks_.push_back(std::move(chunk));
    segValid_ = false;
    return true;
}

bool V5R_HttpProtocol_for_Windows::ScanReply() {
    std::int64_t last = position_ + rangeRemaining_ - 1;
    while (!broken_ && reply_ != Reply::None) {
        // Bytes already passed cannot be read again, hence the test of segPos_. In a segment 0-999
        // with segPos_ at 300, the range 400-499 is reached by skipping 100 bytes, but 200-299 is
        // not found.
        if (segValid_ && segFirst_ <= position_ && last <= segLast_ && segPos_ <= position_) {
            return Skip(position_ - segPos_);
        }
        // Only a multipart reply has further segments. The rest of the present one has to be
        // consumed before NextPart can look for a boundary line.
        if (reply_ != Reply::Multipart || !KeepOrSkipRestOfSegment() || !NextPart()) return false;
    }
    return false;
}

bool V5R_HttpProtocol_for_Windows::Locate() {
    serving_ = -1;
    if (ServeFromChunk()) return true;
    bool fresh = reply_ == Reply::None;
    // The result can be ignored: a failed request leaves broken_ set or no reply at all, and
    // ScanReply returns false for both.
    if (fresh) SendRanges();
    if (ScanReply()) return true;
    // A reply that was requested just now for this very range is not asked for a second time.
    if (fresh) return false;
    // The running reply does not hold this range (a server that merged, dropped or reordered
    // ranges, or ranges announced after the request went out): ask again from here on.
    SendRanges();
    return ScanReply();
}

void V5R_HttpProtocol_for_Windows::Advance(std::int64_t n) {
    position_ += n;
    bytesRead_ += n;
    Progress(14, bytesRead_, expectedTotal_);
}

std::int64_t V5R_HttpProtocol_for_Windows::ReadRange(char* buffer, std::int64_t count) {
    if (rangeRemaining_ == 0) {
        // The last range was empty, so no read completed it and ended range mode; that is done
        // here and reading goes on from the current position.
        if (index_ > 0 && static_cast<std::size_t>(index_) == ranges_.size()) {
            EndRangeMode();
            return ReadPlain(buffer, count);
        }
        // Between two ranges nothing can be read until seek starts the next one.
        return -1;
    }
    // The outcome is kept until the next seek, so reads after a failure do not send the same
    // request again.
    if (located_ == Located::NotYet) located_ = Locate() ? Located::Yes : Located::Failed;
    if (located_ == Located::Failed) return -1;
    std::int64_t n = std::min(count, rangeRemaining_);
    if (serving_ >= 0) {
        const Chunk& chunk = chunks_[static_cast<std::size_t>(serving_)];
        // Locate made sure that the chunk reaches to the end of the range, and n is no larger than
        // what remains of it.
        std::memcpy(buffer, chunk.bytes.data() + (position_ - chunk.first),
                    static_cast<std::size_t>(n));
    } else {
        n = ReadSegment(buffer, n);
        if (n <= 0) {
            located_ = Located::Failed;
            return -1;
        }
    }
    Advance(n);
    rangeRemaining_ -= n;
    if (rangeRemaining_ == 0) {
        serving_ = -1;
        DropUsedChunks();
        // After the last range the batch is over, and the next read continues with a plain request
        // from position_.
        if (static_cast<std::size_t>(index_) == ranges_.size()) EndRangeMode();
    }
    return n;
}

std::int64_t V5R_HttpProtocol_for_Windows::ReadPlain(char* buffer, std::int64_t count) {
    if (length_ >= 0 && position_ >= length_) {
        // A reply without a length that goes on past the entity's end belongs to a larger,
        // changed entity.
        if (!broken_ && segValid_ && segLast_ == length_ - 1 && ReplyRunsOn()) broken_ = true;
        return -1;
    }
    if (reply_ == Reply::None) {
        // A read from the start asks for the entity without a Range header; from any other
        // position the request runs from there to the end.
        if (position_ > 0) {
            if (!StartFrom(position_, -1, "send_request0")) return -1;
        } else {
            int status = SendGet("", "read0");
            reply_ = Reply::Single;
            // A missing object is a failed read, not content: its body is an error page.
            if (status == 404) broken_ = true;
            if (status != 200 && status != 203 && status != 404) EndOnStatus();
            if (status != 404 && !broken_) StartSegment(0, LastByte());
        }
    }
    // A reply refused above has broken_ set, so this returns 0 and the caller gets -1.
    std::int64_t n = ReadSegment(buffer, count);
    if (n <= 0) return -1;
    Advance(n);
    return n;
}

std::int64_t V5R_HttpProtocol_for_Windows::read(char* buffer, std::int64_t count) {
    if (!open_ || !buffer || count < 0) return -1;
    if (count == 0) return 0;
    const RequestInProgress underWay;
    // index_ counts the announced ranges that seek has started: -1 without a batch, 0 before the
    // first range, and above 0 while the batch is being read.
    if (index_ > 0) return ReadRange(buffer, count);
    // Reading before the first announced range is reached gives up on the batch.
    if (index_ == 0) EndRangeMode();
    return ReadPlain(buffer, count);
}

std::int64_t V5R_HttpProtocol_for_Windows::seek(std::int64_t offset, int whence) {
    if (!open_) return -1;
    std::int64_t target = 0;
    switch (whence) {
        case 0:
            target = offset;
            break;
        case 1:
            if (offset == 0) return position_;
            target = position_ + offset;
            break;
        case 2:
            if (length_ < 0) return -1;
            target = length_ + offset;
            break;
        default:
            return -1;
    }
    // While ranges are still to come, they are taken strictly in the order announced: the present
    // one must be read to its end, and the target must be the start of the next. Any other seek
    // fails and leaves the position as it is.
    if (index_ >= 0 && static_cast<std::size_t>(index_) < ranges_.size()) {
        if (rangeRemaining_ > 0 || target < 0 || (length_ >= 0 && target > length_) ||
            target != ranges_[static_cast<std::size_t>(index_)].start) {
            return -1;
        }
        const Range& next = ranges_[static_cast<std::size_t>(index_++)];
        position_ = target;
        // The range 100-199 gives 100 bytes; one clipped to nothing gives 0 and is finished
        // without a request.
        rangeRemaining_ = std::max<std::int64_t>(0, next.end - next.start + 1);
        located_ = Located::NotYet;
        serving_ = -1;
        return target;
    }
    // Every announced range has been started, so a further seek leaves the batch and is treated as
    // a plain one.
    if (index_ >= 0) EndRangeMode();
    if (target < 0 || (length_ >= 0 && target > length_)) return -1;
    // A target a little ahead of the running reply is reached by reading on, not by a new
    // request.
    bool streamingThere = reply_ == Reply::Single && !broken_ && segValid_ && target >= segPos_ &&
                          target - segPos_ <= kReadOnLimit && target <= segLast_ &&
                          Skip(target - segPos_);
    // With the reply gone, the next read sends a request from the new position. No request is sent
    // by the seek itself.
    if (!streamingThere) CloseReply(true);
    position_ = target;
    return target;
}

std::int64_t V5R_HttpProtocol_for_Windows::queue_range(std::int64_t start, std::int64_t length) {
    if (!rangesAllowed_) return 0;
    // An invalid range is ignored and the present total returned. The last test keeps the sum of
    // start and length, formed further down, from overflowing.
    if (start < 0 || length <= 0 || start > kNoEnd - length) return expectedTotal_;
    // The first range starts a batch: the running plain reply is closed and the progress count
    // begins again at zero.
    if (index_ == -1) {
        CloseReply(true);
        index_ = 0;
        bytesRead_ = 0;
        expectedTotal_ = 0;
    }
    // With an entity of 5000 bytes, 200 bytes from 4900 are clipped to 4900-4999. A range from
    // 6000 gets an end before its start; it stays in the list, so that the seeks still match, but
    // is never requested.
    Range range{start, Clipped(start + length - 1)};
    ranges_.push_back(range);
    expectedTotal_ += std::max<std::int64_t>(0, range.end - range.start);
    return expectedTotal_;
}
