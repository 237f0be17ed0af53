#pragma once
// The HTTP reader over the platform's HTTP layer (libcurl on Linux).
//
// Range mode: the ranges a stream announces are fetched together in one multi-range GET and
// served in the order announced. Servers are free to merge, clip and reorder the ranges of such
// a request, or to ignore the Range header altogether, so each reply part is matched to the
// announced ranges it contains, parts that arrive before their turn are kept in memory, and a
// range the reply cannot serve is asked for again in a request of its own.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/online/V5R_HttpProtocol.h"

namespace platform::inet {
class Session;
class Request;
class Error;
}  // namespace platform::inet

class V5R_HttpProtocol_for_Windows : public V5R_HttpProtocol {
public:
    // What the HEAD of an open reader told of its entity, so that another reader of the same
    // URL can start without asking again.
    struct Entity {
        std::int64_t length = -1;
        std::string lastModified;
        std::string etag;
        int rangesAllowed = 1;
    };

    V5R_HttpProtocol_for_Windows();
    ~V5R_HttpProtocol_for_Windows() override;

    int is_open() const override { return open_; }
    std::int64_t length() const override { return length_; }
    std::string last_modified() const override { return lastModified_; }
    std::string entity_tag() const override { return etag_; }
    int open(const char* url, int mode) override;
    // Opens the URL as the entity an earlier HEAD described, without a request of its own: the
    // GETs check their replies against it as they would against a HEAD of this reader. 0, or
    // -1 for a URL it cannot read.
    int open_known(const char* url, const Entity& entity);
    Entity entity() const { return {length_, lastModified_, etag_, rangesAllowed_}; }
    void close() override;
    std::int64_t read(char* buffer, std::int64_t count) override;
    std::int64_t seek(std::int64_t offset, int whence) override;
    std::int64_t queue_range(std::int64_t start, std::int64_t length) override;

    // True when the bytes handed out are not the whole, unchanged entity the HEAD described:
    // a GET answered 404, a body cut short, a reply of another size or version of the entity,
    // a broken multi-range reply.
    bool read_failed() const override { return broken_; }
    // 0 once a HEAD reply showed a server that mishandles multi-range requests.
    int ranges_allowed() const { return rangesAllowed_; }
    // How long a request may wait for the server without receiving anything.
    void SetStallTimeout(std::chrono::milliseconds timeout);
    // A request fails when fewer than bytes arrive while the reader waits a whole window.
    void SetLowSpeedLimit(std::int64_t bytes, std::chrono::milliseconds window);
    // A request fails once waiting for it took longer than base plus one second for every
    // bytesPerSecond bytes of its reply.
    void SetDeadline(std::chrono::milliseconds base, std::int64_t bytesPerSecond);

private:
    struct Range {
        std::int64_t start;
        std::int64_t end;  // inclusive, clipped to the entity
    };
    struct Chunk {  // a reply part that arrived before its turn
        std::int64_t first;
        std::string bytes;
    };
    enum class Reply { None, Single, Multipart };

    int SendGet(const std::string& range, const char* where);
    void Authenticate(const std::string& asking, bool proxy);
    std::string StrongEtag() const;
    bool SameEntity();
    bool ReplyRunsOn();
    [[noreturn]] void EndOnStatus();
    [[noreturn]] void EndOnTransferError(const platform::inet::Error& error, const char* where);

    bool StartFrom(std::int64_t from, std::int64_t to, const char* where);
    bool SendRanges();
    bool NextPart();
    bool StartSegment(std::int64_t first, std::int64_t last);
    void CloseReply(bool drain);
    void ResetReply();
    void EndRangeMode();

    bool Locate();
    bool ScanReply();
    bool ServeFromChunk();
    bool KeepOrSkipRestOfSegment();
    bool HoldsPendingRange(std::int64_t from, std::int64_t to) const;
    void DropUsedChunks();

    std::size_t Fill();
    std::optional<std::string> ReadLine();
    std::int64_t ReadRaw(char* buffer, std::int64_t count);
    std::int64_t ReadSegment(char* buffer, std::int64_t count);
    bool Skip(std::int64_t count);

    std::int64_t ReadPlain(char* buffer, std::int64_t count);
    std::int64_t ReadRange(char* buffer, std::int64_t count);
    void Advance(std::int64_t n);
    std::int64_t Clipped(std::int64_t end) const;
    std::int64_t LastByte() const;

    std::unique_ptr<platform::inet::Session> session_;
    std::unique_ptr<platform::inet::Request> request_;
    std::string url_;
    std::string server_;
    int port_ = 0;

    int open_ = 0;
    std::int64_t length_ = 0;
    std::string lastModified_;
    std::string etag_;
    std::int64_t position_ = 0;
    int rangesAllowed_ = 1;

    // The reply being read and the entity segment it is delivering.
    Reply reply_ = Reply::None;
    const char* where_ = "";
    bool broken_ = false;
    bool partsEnded_ = false;
    std::string boundary_;
    std::int64_t segFirst_ = 0;
    std::int64_t segLast_ = -1;
    std::int64_t segPos_ = 0;
    bool segValid_ = false;
    std::string buffer_;
    std::size_t bufferPos_ = 0;

    // Range mode: index is -1 outside it, else the number of announced ranges reached.
    std::vector<Range> ranges_;
    int index_ = -1;
    std::vector<Chunk> chunks_;
    std::int64_t rangeRemaining_ = 0;
    int serving_ = -1;  // the chunk serving the current range, -1 for the reply
    enum class Located { NotYet, Yes, Failed } located_ = Located::NotYet;

    std::chrono::milliseconds stallTimeout_{30000};
    std::int64_t bytesRead_ = 0;
    std::int64_t expectedTotal_ = 0;
};
