#pragma once
// The local date and time as display text: "12/14/26 3:05:09 PM".

#include <ctime>
#include <string>

namespace v5r {

class TimeStamp {
public:
    virtual ~TimeStamp() = default;

    // The current local date and time.
    std::string ToString() const;
    // A broken-down local time as month/day/two-digit year, a blank and the time on a 12-hour
    // clock with AM or PM.
    static std::string Format(const std::tm& local);
};

}  // namespace v5r
