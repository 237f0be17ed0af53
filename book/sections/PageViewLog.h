#pragma once
// Page-view records: one request to the catalogue's log host for each page, heading or listing
// the reader looks at, when the catalogue turns logging on. The support library builds the
// request, percent-encoding every name and value, and sends it on a detached thread.

#include <cstdint>
#include <functional>
#include <string>

#include "support/online/WebLog.h"

namespace Kv {

class Section;

class PageViewLog {
public:
    // Type codes with a meaning of their own here.
    static constexpr std::int32_t kPageIndexType = 9;
    static constexpr std::int32_t kWithoutPlaceType = 10;

    // Hands the collected pairs to the log host (host, port); the default sends them on a
    // detached thread.
    using Sender = std::function<void(v5r::WebLogParams&, const std::string&, std::int32_t)>;

    PageViewLog();
    explicit PageViewLog(Sender sender);

    // Sends the record; never throws for a section file that cannot be read.
    void Send(std::int32_t pageIndex, std::int32_t typeCode, const std::string& heading,
              const std::string& bns, std::int32_t count);
    void AddNumber(const std::string& name, std::int32_t number);

    // The host and port of a log host line: a host name, optionally with ":port", or an http
    // or https URL of one. False for anything else (another scheme, a path, a bad port).
    static bool ParseLogHost(const std::string& text, std::string& host, std::int32_t& port);

private:
    // Book, section and page; the page as its index or as the label the section gives it.
    void AddPlace(std::int32_t pageIndex, bool pageAsIndex);
    static std::string PageLabel(Section& section, std::int32_t pageIndex);

    Sender sender_;
    v5r::WebLogParams pairs_;
};

}  // namespace Kv
