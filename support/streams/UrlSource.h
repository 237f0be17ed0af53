#pragma once
// An http or https URL as the source of a V5R_Filebuf, read through the HTTP reader by
// position. With a download cache of mode 3 the bytes of each announced range are read from
// its cached piece when there is one, and recorded into a new piece when there is not.

#include <cstdint>
#include <memory>
#include <string>

#include "support/online/V5R_HttpProtocol_for_Windows.h"
#include "support/streams/StreamSource.h"

class V5R_CacheMgr;

namespace v5r {

class UrlSource : public StreamSource {
public:
    UrlSource();
    ~UrlSource() override;

    // Opens the URL on the HTTP reader (its HEAD request); false when it cannot be opened.
    bool Open(const std::string& url, int reportProgress);
    // Opens the URL as the entity an earlier open described, without a request.
    bool OpenKnown(const std::string& url, int reportProgress,
                   const V5R_HttpProtocol_for_Windows::Entity& entity);
    // What the open told of the entity.
    V5R_HttpProtocol_for_Windows::Entity OpenedEntity() const;
    // The entity's length as the reader knows it (-1 unknown) and its Last-Modified text.
    std::int64_t Length() const;
    std::string LastModified() const;
    // What tells one version of the entity from another (ETag, Last-Modified and length), for
    // the names of cached copies; empty when the server gave neither ETag nor Last-Modified.
    std::string Validator() const;
    void SetReportProgress(int flag);

    bool IsOpen() const override { return open_; }
    std::int64_t Read(char* to, std::size_t length) override;
    bool Write(const char*, std::size_t) override { return false; }
    bool Position(std::int64_t offset) override;
    // The entity's length as the reader knows it now.
    std::int64_t End() override { return Length(); }
    bool Close() override;

    // Hands an announced range to the reader's batch; false when the reader does not take it.
    bool QueueRange(std::int64_t start, std::int64_t length);
    // Reads stop at this inclusive end of the announced range being read; -1 for none.
    void SetRangeEnd(std::int64_t end) { rangeEnd_ = end; }

    // Opens the cached piece (offset, length) of the URL (path and last-modified text) as
    // the reader of the next bytes, or starts recording it. With mayRead false a cached piece
    // is left alone and the bytes come from the reader, which expects that range in turn.
    void RequestPiece(V5R_CacheMgr& cache, const std::string& path, const std::string& lastModified,
                      std::int64_t offset, std::int64_t length, bool mayRead);
    // True while the bytes come from a cached piece.
    bool ReadsPiece() const { return pieceReader_ >= 0; }
    void ClosePieceReader();
    // A recorded piece enters the cache only when every byte of it was recorded and no read
    // of the source failed.
    void FinishPieceWriter();

private:
    // Starts reading from the beginning of the entity the reader opened.
    void Start();
    std::int64_t ReadPiece(char* to, std::size_t length);
    void RecordPiece(std::int64_t at, const char* data, std::size_t length);

    std::unique_ptr<V5R_HttpProtocol_for_Windows> http_;
    bool open_ = false;
    std::int64_t headLength_ = -1;
    std::int64_t rangeEnd_ = -1;
    int pieceReader_ = -1;
    std::int64_t pieceStart_ = 0;
    std::int64_t pieceLength_ = 0;
    struct PieceWriter {
        int fd = -1;
        V5R_CacheMgr* cache = nullptr;
        std::string temp;
        std::string name;
        std::int64_t start = 0;
        std::int64_t length = 0;
        std::int64_t recorded = 0;
        bool failed = false;
    } writer_;
};

}  // namespace v5r
