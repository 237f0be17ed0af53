#include "support/streams/Log.h"

#include <charconv>
#include <ctime>
#include <string>

#include "support/streams/V5R_Fstream.h"

namespace v5r {

void Log(std::string_view message) {
    std::string line(24, '\0');
    auto [end, ec] = std::to_chars(line.data(), line.data() + line.size(),
                                   static_cast<long long>(std::time(nullptr)));
    line.resize(static_cast<std::size_t>(end - line.data()));
    line += ' ';
    line += message;
    line += '\n';
    // Text mode on a descriptor opened for appending: a line of up to 4 KB goes out in one
    // write, so the lines of several threads do not interleave.
    V5R_Fstream log("v5rlog.txt", std::ios_base::out | std::ios_base::app);
    log.write(line.data(), static_cast<std::streamsize>(line.size()));
    log.close();
}

}  // namespace v5r
