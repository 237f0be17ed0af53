#pragma once
// The main view's page-view reports: each page shown, each hit chosen in a pane and each page a
// link inside the document reaches is reported to the log host, through the sender when one is
// set.

#include <cstdint>
#include <memory>
#include <string>

#include "book/sections/PageViewLog.h"

class ViewPageViews {
public:
    ViewPageViews();
    ViewPageViews(const ViewPageViews&) = delete;
    ViewPageViews& operator=(const ViewPageViews&) = delete;

    // Where the reports go (host, port and the pairs); the log host by default.
    void SetSender(Kv::PageViewLog::Sender sender) { sender_ = std::move(sender); }
    // The page control's log of pages reached by links inside the document.
    Kv::PageViewLog& GetLinkLog() { return *linkLog_; }
    // A report of the log type with the heading and business name (a page shown: type 0).
    void Report(std::int32_t page, std::int32_t type, const std::string& heading,
                const std::string& business, std::int32_t count);

private:
    Kv::PageViewLog::Sender sender_;
    std::unique_ptr<Kv::PageViewLog> linkLog_;
};
