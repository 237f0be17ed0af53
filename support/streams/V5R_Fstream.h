#pragma once
// The iostream through which every subsystem opens books, PDF files, indexes and settings.

#include <iostream>
#include <string>

#include "support/streams/V5R_Filebuf.h"

namespace v5r {
class FileFault;
}

class V5R_Fstream : public std::iostream {
public:
    V5R_Fstream();
    explicit V5R_Fstream(int useCache);
    V5R_Fstream(const std::string& path, std::ios_base::openmode mode, int useCache = 0);
    ~V5R_Fstream() override;

    // On failure the state becomes failbit|badbit; on success it is cleared to good.
    void open(const std::string& path, std::ios_base::openmode mode);
    // Writes what is buffered and closes; failbit|badbit when a write or the close failed.
    void close();
    // Opens the last path again for reading (see V5R_Filebuf::reopen).
    void reopen();
    // Becomes a second, independent reader of what other reads.
    void open_like(const V5R_Fstream& other);

    bool is_open() const { return buf_.is_open(); }
    // True when reading failed (a transfer cut short or changed on the server, an I/O error)
    // as opposed to reaching the end; also after an open that failed on such a read.
    bool read_failed() const;
    // Throws V5R_EXCEPTION(message) when read_failed(); the failed read of a URL first goes to
    // the network-failure handler.
    void check_read(const std::string& message) const;
    // The same, throwing the fault itself when a local file's read failed.
    void check_read(const v5r::FileFault& fault) const;

    // Starts the HTTP layer for the whole process; 1 when it is ready (0 would be a failed
    // start, which the application reports).
    static int startup_http(int value);
    V5R_Filebuf* rdbuf() const { return const_cast<V5R_Filebuf*>(&buf_); }

private:
    void Settle(bool ok);

    V5R_Filebuf buf_;
};
