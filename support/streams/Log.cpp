#include "support/streams/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <ctime>
#include <string>

#include "platform/inet/Inet.h"
#include "platform/shell/RegularFile.h"

namespace v5r {

namespace {

// The log is appended to only when it is the program's own: a regular file of the user with no
// other name. A named pipe in its place would hold the program in write() once its reader stops
// reading (it is opened without waiting for one), a hard link (which O_NOFOLLOW does not stop)
// would put the lines into the file it names, and another user's file (in a folder of theirs
// the program runs from) would take lines naming the user's files.
bool IsOwnLog(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
           st.st_uid == ::geteuid();
}

}  // namespace

void Log(std::string_view message) {
    std::string line(24, '\0');
    auto [end, ec] = std::to_chars(line.data(), line.data() + line.size(),
                                   static_cast<long long>(std::time(nullptr)));
    line.resize(static_cast<std::size_t>(end - line.data()));
    line += ' ';
    // The user name and password of an address never reach the log.
    line += platform::inet::AddressesWithoutCredentials(message);
    // Written as text: a carriage return before the line feed.
    line += "\r\n";
    // A link planted under the log's name is refused, so a line never lands in the file it
    // names. Opened for appending, a line of up to 4 KB goes out in one write, so the lines of
    // several threads do not interleave. Created readable by its owner only: lines may name the
    // user's files.
    const int log = platform::shell::OpenWithoutWaiting(
        "v5rlog.txt", O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW, 0600);
    if (log < 0) return;
    if (!IsOwnLog(log)) {
        ::close(log);
        return;
    }
    for (std::size_t done = 0; done < line.size();) {
        const ssize_t wrote = ::write(log, line.data() + done, line.size() - done);
        if (wrote <= 0) break;
        done += static_cast<std::size_t>(wrote);
    }
    ::close(log);
}

}  // namespace v5r
