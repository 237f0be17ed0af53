#pragma once
// An online catalogue served from 127.0.0.1 by the tests' HTTP server: the files at their
// paths, some of them sent slowly, the catalogue's text and a book file of one section.

#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/testing/InProcessHttpServer.h"

namespace varolis::testing {

// The book file of one PDF section "Pages", its file pages\book.pdf.
inline std::string BookFile() { return "** Section4.0 **\r\nPages|1|pages\\book.pdf|1\r\n"; }

// A server of the files at their paths; a file given ServeOptions of a trickle comes slowly.
class FileServer {
public:
    void Put(const std::string& path, std::string content, ServeOptions options = {}) {
        files_[path] = ServeContent(std::move(content), std::move(options));
    }
    std::string Url(const std::string& path) const { return server_.Url(path); }

private:
    void Serve(const HttpRequest& request, HttpConnection& connection) {
        const auto found = files_.find(request.target);
        if (found != files_.end()) return found->second(request, connection);
        connection.Send(HttpReply(404, {}, "", request.method == "HEAD"));
    }

    // Filled before the test's first request, then only read by the connection threads.
    std::map<std::string, InProcessHttpServer::Handler> files_;
    InProcessHttpServer server_{[this](const HttpRequest& request, HttpConnection& connection) {
        Serve(request, connection);
    }};
};

// 100 bytes every 100 ms.
inline ServeOptions OneKilobyteASecond() {
    ServeOptions slow;
    slow.trickleBytes = 100;
    slow.tricklePause = std::chrono::milliseconds(100);
    return slow;
}

// The catalogue's text with its books (name, folder), ending in the records given (by default
// those that make the catalogue say it is read over the network).
inline std::string Catalogue(const std::vector<std::pair<std::string, std::string>>& books,
                             const std::string& records = "** Official2 **\r\nTRUE\r\n") {
    std::string text = "4.0.0\r\n\r\n4.0.0\r\n\r\n** Name **\r\nOnline\r\n** Books **\r\n";
    for (const auto& [name, folder] : books) text += name + "\r\n" + folder + "\r\n";
    return text + records;
}

}  // namespace varolis::testing
