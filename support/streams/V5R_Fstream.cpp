/*
 * Puts a V5R_Filebuf behind a std::iostream and turns the buffer's null results into stream state
 * bits. Opening and reopening pass through Settle. Because the buffer shows a failed source as
 * plain end of file, readers call check_read afterwards to tell a truncated source from a whole
 * one.
 */
#include "support/streams/V5R_Fstream.h"

#include <atomic>

#include "support/core/FileFault.h"
#include "support/core/V5R_Exception.h"
#include "support/online/NetworkFailure.h"

namespace {

std::atomic<int> httpStartValue{0};

}  // namespace

int V5R_Fstream::startup_http(int value) {
    // libcurl starts itself with the first session; the value is kept for the record.
    httpStartValue = value;
    return 1;
}

// The base is built before buf_ exists, so it starts with a null buffer; init then attaches buf_
// and clears the badbit.
V5R_Fstream::V5R_Fstream() : std::iostream(nullptr) { init(&buf_); }

V5R_Fstream::V5R_Fstream(int useCache) : std::iostream(nullptr), buf_(useCache) { init(&buf_); }

V5R_Fstream::V5R_Fstream(const std::string& path, std::ios_base::openmode mode, int useCache)
    : std::iostream(nullptr), buf_(useCache) {
    init(&buf_);
    open(path, mode);
}

V5R_Fstream::~V5R_Fstream() {
    if (buf_.is_open()) buf_.close();
}

// Success also wipes end-of-file and failure bits left by the previous source.
void V5R_Fstream::Settle(bool ok) {
    if (ok) {
        clear();
    } else {
        setstate(std::ios_base::failbit | std::ios_base::badbit);
    }
}

void V5R_Fstream::open(const std::string& path, std::ios_base::openmode mode) {
    Settle(buf_.open(path, mode) != nullptr);
}

void V5R_Fstream::close() {
    if (!buf_.close()) setstate(std::ios_base::failbit | std::ios_base::badbit);
}

void V5R_Fstream::reopen() { Settle(buf_.reopen() != nullptr); }

void V5R_Fstream::open_like(const V5R_Fstream& other) {
    buf_.open_like(other.buf_);
    // Mirroring a closed stream counts as success.
    Settle(!other.is_open() || buf_.is_open());
}

// A failed open sets badbit too, so bad() counts only while the buffer is open.
bool V5R_Fstream::read_failed() const { return buf_.ReadFailed() || (buf_.is_open() && bad()); }

void V5R_Fstream::check_read(const std::string& message) const {
    if (!read_failed()) return;
    if (buf_.GetSourceKind() == V5R_Filebuf::kUrl) {
        v5r::EndOnNetworkFailure(v5r::NetworkFailureKind::TransferError, message);
    }
    throw V5R_EXCEPTION(message);
}

void V5R_Fstream::check_read(const v5r::FileFault& fault) const {
    if (!read_failed()) return;
    if (buf_.GetSourceKind() == V5R_Filebuf::kUrl) {
        v5r::EndOnNetworkFailure(v5r::NetworkFailureKind::TransferError, fault.what());
    }
    throw fault;
}
