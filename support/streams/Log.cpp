#include "support/streams/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <ctime>
#include <string>

namespace v5r {

void Log(std::string_view message) {
    std::string line(24, '\0');
    auto [end, ec] = std::to_chars(line.data(), line.data() + line.size(),
                                   static_cast<long long>(std::time(nullptr)));
    line.resize(static_cast<std::size_t>(end - line.data()));
    line += ' ';
    line += message;
    // Written as text: a carriage return before the line feed.
    line += "\r\n";
    // A link planted under the log's name is refused, so a line never lands in the file it
    // names. Opened for appending, a line of up to 4 KB goes out in one write, so the lines of
    // several threads do not interleave.
    const int log = ::open("v5rlog.txt", O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (log < 0) return;
    for (std::size_t done = 0; done < line.size();) {
        const ssize_t wrote = ::write(log, line.data() + done, line.size() - done);
        if (wrote <= 0) break;
        done += static_cast<std::size_t>(wrote);
    }
    ::close(log);
}

}  // namespace v5r
