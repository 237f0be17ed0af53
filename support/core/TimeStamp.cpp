/*
 * Formats the clock's local time, using localtime_r so that threads do not share a result buffer.
 */
#include "support/core/TimeStamp.h"

#include <cstdio>

namespace v5r {

std::string TimeStamp::ToString() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return Format(local);
}

std::string TimeStamp::Format(const std::tm& local) {
    // Hours 0 and 12 both show as 12, and 15 shows as 3.
    const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    char text[64];
    // Months count from 0 and years from 1900, so year 126 prints as 26.
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %d:%.2d:%.2d %s", local.tm_mon + 1,
                  local.tm_mday, local.tm_year % 100, hour, local.tm_min, local.tm_sec,
                  local.tm_hour < 12 ? "AM" : "PM");
    return text;
}

}  // namespace v5r
