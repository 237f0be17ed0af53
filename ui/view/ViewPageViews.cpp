/*
 * Sends page-view reports through the sender when one is set; both paths look at it at each
 * report, so a sender set later also serves the link log built here.
 */
#include "ui/view/ViewPageViews.h"

ViewPageViews::ViewPageViews()
    : linkLog_(std::make_unique<Kv::PageViewLog>(
          [this](v5r::WebLogParams& pairs, const std::string& host, std::int32_t port) {
              if (sender_) return sender_(pairs, host, port);
              pairs.Send(host, port);
          })) {}

void ViewPageViews::Report(std::int32_t page, std::int32_t type, const std::string& heading,
                           const std::string& business, std::int32_t count) {
    Kv::PageViewLog log = sender_ ? Kv::PageViewLog(sender_) : Kv::PageViewLog();
    log.Send(page, type, heading, business, count);
}
