/*
 * Starts a program with its output and error joined in one pipe and gathers what it writes into
 * one growing string. WaitForLine and Finish both pull text through ReadSome, so the pipe is
 * emptied only while one of them runs. An out_ of -1 marks the end of the output and a pid_ of -1
 * a process already reaped.
 */
#include "tests/export/PublishProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace varolis::testing::web {

PublishProcess::PublishProcess(const std::vector<std::string>& argv) {
    int ends[2];
    // Close-on-exec keeps both ends from the child, except the copies made as descriptors 1 and 2.
    // The parent closes its write end after the spawn, or reading would never reach the end of the
    // output.
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    ::posix_spawn_file_actions_adddup2(&actions, ends[1], 2);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const int started = ::posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    out_ = ends[0];
    if (started != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + argv.front());
    }
}

PublishProcess::~PublishProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        Reap(0);
    }
    if (out_ >= 0) ::close(out_);
}

bool PublishProcess::ReadSome(std::chrono::steady_clock::time_point deadline) {
    if (out_ < 0) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd wanted{out_, POLLIN, 0};
    const int ready = ::poll(&wanted, 1, static_cast<int>(left.count()));
    // An interrupted poll returns true so that the caller tries again with the time left worked
    // out anew.
    if (ready < 0) return errno == EINTR;
    if (ready == 0) return false;
    char chunk[4096];
    const ssize_t got = ::read(out_, chunk, sizeof chunk);
    if (got <= 0) {
        ::close(out_);
        out_ = -1;
        return false;
    }
    output_.append(chunk, static_cast<std::size_t>(got));
    return true;
}

bool PublishProcess::WaitForLine(const std::regex& line, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // checked_ is the start of the first line not yet tried: after "0 of 3 Pages", a line end
        // and "1 of", it is 13, and "1 of" waits for its own line end.
        for (std::size_t end; (end = output_.find('\n', checked_)) != std::string::npos;
             checked_ = end + 1) {
            if (std::regex_match(output_.substr(checked_, end - checked_), line)) {
                checked_ = end + 1;
                return true;
            }
        }
        if (!ReadSome(deadline)) return false;
    }
}

void PublishProcess::Reap(int options) {
    int status = 0;
    // With WNOHANG a process still running gives 0, so pid_ and status_ stay as they are.
    if (::waitpid(pid_, &status, options) != pid_) return;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    pid_ = -1;
}

bool PublishProcess::Running() {
    if (pid_ > 0) Reap(WNOHANG);
    return pid_ > 0;
}

int PublishProcess::Finish(std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The output ends only when every process holding the pipe has closed it, the program's own
    // children included.
    while (ReadSome(deadline)) {
    }
    if (out_ >= 0) {
        // The limit passed with the output still open.
        ::kill(pid_, SIGKILL);
        Reap(0);
        return -1;
    }
    if (pid_ > 0) Reap(0);
    return status_;
}

}  // namespace varolis::testing::web
