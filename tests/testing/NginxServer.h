#pragma once
// A real nginx on 127.0.0.1 for tests and benchmarks, with its own configuration, free port and
// folders, started by the constructor and stopped by the destructor. It serves a folder of
// files with everything a static file server does: HEAD, GET, single, open-ended and multiple
// byte ranges (multipart/byteranges), Last-Modified and 404; over https with a CA and
// certificate made for the occasion.
//
// Every request served is written to an access log that Requests() reads back, so a test can
// assert how many requests were made and how many body bytes went out.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/testing/ScratchDir.h"

namespace varolis::testing {

struct ServedRequest {
    std::string method;
    std::string target;  // path and query as sent
    int status = 0;
    std::string range;  // the Range header, empty when none
    std::int64_t bodyBytes = 0;
    std::int64_t connection = 0;  // nginx's connection serial number
    std::string userAgent;
    std::string cacheControl;
    std::string acceptEncoding;
};

class NginxServer {
public:
    struct Options {
        bool https = false;
        // The name the certificate is made out to (https only); the URLs use "localhost".
        std::string certificateName = "localhost";
        // Bytes per second sent on each connection (nginx limit_rate); 0 sends at full speed.
        std::int64_t limitRate = 0;
    };

    NginxServer();
    explicit NginxServer(Options options);
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    // The folder served at "/".
    const std::filesystem::path& Root() const { return root_; }
    // Writes a file under the served folder and answers its path.
    std::filesystem::path Put(std::string_view name, std::string_view bytes) const;
    int Port() const { return port_; }
    // "http://127.0.0.1:port/name" or "https://localhost:port/name".
    std::string Url(std::string_view name) const;
    // The CA certificate (PEM) that signed the server's certificate; https only.
    const std::filesystem::path& CaFile() const { return caFile_; }

    // The requests served so far, in order.
    std::vector<ServedRequest> Requests() const;
    // Forgets the requests served so far.
    void ClearRequests() const;

private:
    void MakeCertificates(const std::string& name);
    void WriteConfig() const;
    bool Start();
    void Sync() const;

    Options options_;
    ScratchDir dir_;
    std::filesystem::path root_;
    std::filesystem::path caFile_;
    int port_ = 0;
    int syncPort_ = 0;
    pid_t pid_ = 0;
};

}  // namespace varolis::testing
