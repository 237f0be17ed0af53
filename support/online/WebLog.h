#pragma once
// Page-view reports to the publisher's log host.
//
// A report is one GET of "/get_page_info.asp?" with the collected name=value pairs, sent on a
// thread of its own so the user never waits for the log host and never hears of its failures.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace v5r {

// What the request thread owns: its own copies of host and request path.
struct web_log_args {
    std::string host;
    std::int32_t port;
    std::string request;
};

class WebLogParams {
public:
    void Add(const std::string& name, const std::string& value);
    bool Empty() const { return pairs_.empty(); }
    // The request path of the collected pairs, which are then forgotten. The first '&' of each
    // pair becomes '@' (the log host's convention); names and values are then percent-encoded,
    // so no pair can add parameters or break the request line.
    std::string TakeRequest();
    // Sends the pairs to the log host on a detached thread; nothing when there are none.
    void Send(const std::string& host, std::int32_t port);

private:
    std::vector<std::pair<std::string, std::string>> pairs_;
};

// Sends one report and waits for the answer; failures are swallowed. True when the host
// answered at all.
bool SendWebLogRequest(const web_log_args& args);

}  // namespace v5r
