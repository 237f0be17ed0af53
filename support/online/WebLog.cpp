/*
 * Collected pairs become one percent-encoded GET request, sent from a detached thread. Send
 * empties the pairs through TakeRequest and moves the finished path, host and port into a block
 * the thread owns; the thread then calls SendWebLogRequest, which checks host and port before it
 * builds the URL. The thread never touches the WebLogParams object, which may be reused or
 * destroyed at once.
 */
#include "support/online/WebLog.h"

#include <memory>
#include <thread>

#include "platform/inet/Inet.h"
#include "support/core/Ascii.h"

namespace v5r {

namespace {

std::string PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that c >> 4 stays between 0 and 15 for bytes above 0x7F: 0xE9 becomes %E9.
    for (unsigned char c : text) {
        if (v5r::IsAsciiAlnum(static_cast<char>(c)) || c == '-' || c == '.' || c == '_' ||
            c == '~') {
            out += static_cast<char>(c);
            continue;
        }
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

// A host name or address literal from the catalogue; anything else could rewrite the URL.
bool PlainHost(const std::string& host) {
    if (host.empty()) return false;
    for (unsigned char c : host) {
        if (!v5r::IsAsciiAlnum(static_cast<char>(c)) && c != '.' && c != '-' && c != '_')
            return false;
    }
    return true;
}

}  // namespace

void WebLogParams::Add(const std::string& name, const std::string& value) {
    pairs_.emplace_back(name, value);
}

std::string WebLogParams::TakeRequest() {
    std::string request = "/get_page_info.asp?";
    for (std::size_t i = 0; i < pairs_.size(); ++i) {
        std::string pair = pairs_[i].first + "=" + pairs_[i].second;
        // The search covers name and value together: a with b&c&d becomes a=b@c&d and goes out as
        // a=b%40c%26d.
        if (std::size_t amp = pair.find('&'); amp != std::string::npos) pair[amp] = '@';
        // Splitting at the name's length, not at the first '=', keeps a name that contains '='
        // whole.
        std::size_t equals = pairs_[i].first.size();
        if (i > 0) request += '&';
        request += PercentEncode(std::string_view(pair).substr(0, equals));
        request += '=';
        request += PercentEncode(std::string_view(pair).substr(equals + 1));
    }
    pairs_.clear();
    return request;
}

void WebLogParams::Send(const std::string& host, std::int32_t port) {
    if (pairs_.empty()) return;
    auto args = std::make_unique<web_log_args>(web_log_args{host, port, TakeRequest()});
    std::thread([args = std::move(args)] { SendWebLogRequest(*args); }).detach();
}

bool SendWebLogRequest(const web_log_args& args) {
    if (!PlainHost(args.host) || args.port <= 0 || args.port > 65535) return false;
    // An exception leaving the thread's function would end the whole process, so a failed session
    // or request becomes false here.
    try {
        platform::inet::Session session("Varolis");
        std::string url = "http://" + args.host + ":" + std::to_string(args.port) + args.request;
        platform::inet::Request request(session, platform::inet::Method::Get, url,
                                        {"Cache-Control: max-age=0"});
        request.Send();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace v5r
