// Serves arbitrary bytes as the reply to the HTTP reader's GETs (the HEAD is answered well)
// and reads announced ranges and a plain stretch through it: whatever a server sends, the
// reader serves bytes, fails the read or throws V5R_EXCEPTION, and never reads out of bounds.
#include <cstdint>
#include <mutex>
#include <string>

#include "support/core/V5R_Exception.h"
#include "support/online/V5R_HttpProtocol_for_Windows.h"
#include "tests/testing/InProcessHttpServer.h"

namespace {

constexpr std::int64_t kLength = 100000;

std::mutex replyMutex;
std::string reply;

varolis::testing::InProcessHttpServer& Server() {
    static varolis::testing::InProcessHttpServer server(
        [](const varolis::testing::HttpRequest& request,
           varolis::testing::HttpConnection& connection) {
            if (request.method == "HEAD") {
                connection.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kLength) +
                                "\r\n\r\n");
                return;
            }
            std::lock_guard lock(replyMutex);
            connection.Send(reply);
            connection.Close();
        });
    return server;
}

void ReadSome(V5R_HttpProtocol& reader, std::int64_t count) {
    char buffer[4096];
    while (count > 0) {
        std::int64_t n = reader.read(buffer, std::min<std::int64_t>(count, sizeof buffer));
        if (n <= 0) return;
        count -= n;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1 << 16)) return 0;
    auto& server = Server();
    {
        std::lock_guard lock(replyMutex);
        reply.assign(reinterpret_cast<const char*>(data), size);
    }
    try {
        V5R_HttpProtocol_for_Windows reader;
        reader.SetStallTimeout(std::chrono::milliseconds(500));
        if (reader.open(server.Url("/f").c_str(), 1) != 0) return 0;
        const std::int64_t spans[][2] = {{100, 50}, {5000, 10}, {4000, 2000}, {99990, 10}};
        for (const auto& span : spans) reader.queue_range(span[0], span[1]);
        for (const auto& span : spans) {
            if (reader.seek(span[0], 0) != span[0]) break;
            ReadSome(reader, span[1]);
        }
        if (reader.seek(50000, 0) == 50000) ReadSome(reader, 100);
    } catch (const V5R_EXCEPTION&) {
    }
    return 0;
}
