#pragma once
// Reader of one http or https URL, by position.
//
// A reader opens its URL with a HEAD request, then serves the entity's bytes either from one
// running GET (the whole entity, or from an offset to its end) or, once the stream has announced
// the byte ranges it will read, from one GET that asks for all of them at once.

#include <atomic>
#include <cstdint>
#include <string>

#include "support/core/ProcessSetting.h"

class V5R_HttpProtocol {
public:
    // Download progress: code 0 before a message to the user, 1 to 10 and 13 connection
    // states, 14 bytes read so far (value) of the expected total.
    using ProgressCallback = void (*)(std::int32_t code, std::int32_t value, std::int32_t total);

    V5R_HttpProtocol() = default;
    virtual ~V5R_HttpProtocol() = default;
    V5R_HttpProtocol(const V5R_HttpProtocol&) = delete;
    V5R_HttpProtocol& operator=(const V5R_HttpProtocol&) = delete;

    virtual int is_open() const = 0;
    // Content-Length of the last HEAD reply: 0 before any, -1 when the reply had none.
    virtual std::int64_t length() const = 0;
    virtual std::string last_modified() const = 0;
    // ETag of the last HEAD reply; empty when it had none.
    virtual std::string entity_tag() const { return {}; }
    // HEAD request; 0 on success, -1 when the URL cannot be opened. Mode 1 is the only one.
    virtual int open(const char* url, int mode) = 0;
    virtual void close() = 0;
    // Bytes read, or -1 when nothing more can be read.
    virtual std::int64_t read(char* buffer, std::int64_t count) = 0;
    virtual std::int64_t write(const char* buffer, std::int64_t count) { return -1; }
    // True when the -1 of the last read was a failure rather than the end of the entity.
    virtual bool read_failed() const { return false; }
    // whence 0 from the start, 1 from the current position, 2 from the end; the new
    // position or -1.
    virtual std::int64_t seek(std::int64_t offset, int whence) = 0;
    // Announces a range the caller will read; the new expected total, 0 when the reader
    // does not fetch ranges.
    virtual std::int64_t queue_range(std::int64_t start, std::int64_t length) = 0;

    void SetReportProgress(int flag) { reportProgress_ = flag; }
    void SetProgressCallback(ProgressCallback callback) { callback_ = callback; }

    // Streams hand announced ranges to their readers only while this is 1.
    static v5r::ProcessSetting<int> batch_ranges;
    // 1 after a HEAD answered 200 or 203; 0 after a 404, a close, or a new reader.
    static std::atomic<int> head_ok;
    static void SetDefaultProgressCallback(ProgressCallback callback);
    // Fails every read under way: each request sent before the call ends with a network
    // failure of kind Cancelled when it next waits for its server. Any thread may call it,
    // the progress callback too.
    static void CancelReads();
    // Whether a reader of the process is opening its URL or reading from its server now; any
    // thread may ask.
    static bool IsRequestInProgress() { return requestsInProgress_.load() > 0; }

protected:
    // Counts a request of a reader as under way for as long as it lives.
    class RequestInProgress {
    public:
        RequestInProgress() { ++requestsInProgress_; }
        ~RequestInProgress() { --requestsInProgress_; }
        RequestInProgress(const RequestInProgress&) = delete;
        RequestInProgress& operator=(const RequestInProgress&) = delete;
    };

    void Progress(std::int64_t code, std::int64_t value, std::int64_t total) const;

private:
    static std::atomic<int> requestsInProgress_;
    int reportProgress_ = 1;
    ProgressCallback callback_ = nullptr;
};

namespace v5r {

// Sets the process-wide progress callback of the HTTP layer (null for none).
void SetProgressCallback(V5R_HttpProtocol::ProgressCallback callback);

}  // namespace v5r
