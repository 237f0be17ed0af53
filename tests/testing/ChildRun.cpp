#include "tests/testing/ChildRun.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <exception>
#include <system_error>

namespace varolis::testing {

namespace {

// In the child: runs the body and writes its text to the descriptor; never returns.
[[noreturn]] void RunBody(const std::function<std::string()>& body, int out) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = kChildFileBytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::string text;
    try {
        text = body();
    } catch (const std::exception& error) {
        text = std::string("threw: ") + error.what();
    } catch (...) {
        text = "threw";
    }
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t put = ::write(out, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) ::_exit(2);
        done += static_cast<std::size_t>(put);
    }
    // Without the exit handlers: the parent's leak check and test results are not the child's.
    ::_exit(0);
}

// Reads the child's text until it closes its end; false when the deadline passed first (or the
// pipe could not be waited on).
bool ReadUntil(int in, std::chrono::steady_clock::time_point end, std::string& text) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd ready{in, POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) return false;
        char piece[4096];
        const ssize_t got = ::read(in, piece, sizeof piece);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return true;
        text.append(piece, static_cast<std::size_t>(got));
    }
}

}  // namespace

std::string RunInChild(const std::function<std::string()>& body, std::chrono::seconds deadline) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
    const auto end = std::chrono::steady_clock::now() + deadline;
    const pid_t child = ::fork();
    if (child < 0) throw std::system_error(errno, std::generic_category(), "fork");
    if (child == 0) {
        ::close(ends[0]);
        RunBody(body, ends[1]);
    }
    ::close(ends[1]);
    std::string text;
    const bool ended = ReadUntil(ends[0], end, text);
    ::close(ends[0]);
    if (!ended) ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!ended) {
        return "(still running after " + std::to_string(deadline.count()) + " s: killed)";
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "(ended without its answer, status " + std::to_string(status) + ")";
    }
    return text;
}

}  // namespace varolis::testing
