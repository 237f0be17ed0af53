#pragma once
// One open PDF file or URL.

#include <cstdint>
#include <fstream>
#include <functional>
#include <istream>
#include <memory>
#include <string>

#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfXrefTable.h"

class PdfDocument {
public:
    using ProgressCallback =
        std::function<void(const char* message, std::int32_t position, std::int32_t range)>;

    // Opens the document's stream for one access when it is closed and closes it again
    // afterwards; a stream that was already open stays open.
    class StreamUse {
    public:
        explicit StreamUse(PdfDocument& document);
        ~StreamUse();
        StreamUse(const StreamUse&) = delete;
        StreamUse& operator=(const StreamUse&) = delete;
        // The open stream, or null when it cannot be opened.
        std::istream* Stream() const { return stream_; }

    private:
        PdfDocument& document_;
        std::istream* stream_ = nullptr;
        bool openedHere_ = false;
    };

    PdfDocument();
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    const std::string& GetPath() const { return path_; }
    PdfXrefTable& GetXrefTable() { return xref_; }
    bool IsLinearRoad() const { return linearRoad_; }
    std::int32_t GetReaderCount() const { return readerCount_; }
    // Announces a byte range about to be read, so a URL fetches it in one request.
    void RequestRange(std::int64_t offset, std::int64_t length);
    void SetProgressCallback(ProgressCallback callback) { progress_ = std::move(callback); }
    void ReportProgress(const char* message, std::int32_t position, std::int32_t range);

private:
    std::string path_;
    PdfXrefTable xref_;
    bool linearRoad_ = false;
    std::int32_t readerCount_ = 0;
    ProgressCallback progress_;
    std::ifstream stream_;
};
