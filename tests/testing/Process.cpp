/*
 * Starts child processes with their output sent to a log, waits for them, and finds ports for
 * servers to listen on. RunProgram is StartProgram followed by WaitProgram; whoever calls
 * StartProgram alone holds the pid and has to wait for it, or the ended child stays a zombie.
 */
#include "tests/testing/Process.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

extern char** environ;

namespace varolis::testing {

pid_t StartProgram(const std::vector<std::string>& argv, const std::filesystem::path& log) {
    if (argv.empty()) throw std::invalid_argument("StartProgram: no program");
    std::vector<char*> args;
    // The pointers borrow the caller's strings, which outlive the spawn call; the list must end
    // with a null.
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string logName = log.empty() ? "/dev/null" : log.string();
    posix_spawn_file_actions_addopen(&actions, 1, logName.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    // Actions run in the order added: stdout is opened first, then stderr becomes a copy of it, so
    // both share one log.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself rather than setting errno.
    if (error != 0) throw std::system_error(error, std::generic_category(), "spawn " + argv[0]);
    return pid;
}

int WaitProgram(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        // A signal handled in this process can interrupt the wait, which is then repeated; other
        // errors give -1.
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& log) {
    return WaitProgram(StartProgram(argv, log));
}

int FreePort() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port in the zeroed address is 0, so the system picks a free one and getsockname reads it
    // back. Once the socket is closed nothing reserves that port, so callers should bind it soon.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        close(fd);
        throw std::system_error(errno, std::generic_category(), "bind");
    }
    close(fd);
    return ntohs(address.sin_port);
}

}  // namespace varolis::testing
