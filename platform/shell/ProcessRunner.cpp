#include "platform/shell/ProcessRunner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace platform::shell {
namespace {

constexpr std::chrono::milliseconds kPollInterval{10};

class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

int ExitStatusOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// Waits for the child without a limit; answers its exit status.
int WaitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return ExitStatusOf(status);
}

// Waits for the child at most timeout; kills it after that.
void WaitWithin(pid_t pid, std::chrono::milliseconds timeout, ProcessOutcome& outcome) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            outcome.exitStatus = ExitStatusOf(status);
            return;
        }
        if (done < 0 && errno != EINTR) return;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(kPollInterval);
    }
    kill(pid, SIGKILL);
    WaitFor(pid);
    outcome.timedOut = true;
    outcome.exitStatus = -1;
}

}  // namespace

std::string StartFailureText(const std::vector<std::string>& argv,
                             const std::filesystem::path& folder, int error) {
    std::string parameters;
    for (std::size_t i = 1; i < argv.size(); ++i) {
        if (i > 1) parameters += ' ';
        parameters += argv[i];
    }
    return "CreateProcess failed: process=" + (argv.empty() ? std::string() : argv[0]) +
           " dir=" + folder.string() + " parameters=" + parameters +
           " error_code=" + std::to_string(static_cast<unsigned>(error));
}

ProcessOutcome RunProcess(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                          std::optional<std::chrono::milliseconds> timeout) {
    ProcessOutcome outcome;
    if (argv.empty() || argv[0].empty()) {
        outcome.error = StartFailureText(argv, folder, ENOENT);
        return outcome;
    }
    SpawnActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The program inherits standard output and error only, never our files or sockets.
    posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(actions.get(), folder.c_str());
    std::vector<char*> arguments;
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);

    pid_t pid = 0;
    const bool onPath = argv[0].find('/') == std::string::npos;
    const int error =
        onPath
            ? posix_spawnp(&pid, argv[0].c_str(), actions.get(), nullptr, arguments.data(), environ)
            : posix_spawn(&pid, argv[0].c_str(), actions.get(), nullptr, arguments.data(), environ);
    if (error != 0) {
        outcome.error = StartFailureText(argv, folder, error);
        return outcome;
    }
    outcome.started = true;
    if (timeout) {
        WaitWithin(pid, *timeout, outcome);
    } else {
        outcome.exitStatus = WaitFor(pid);
    }
    return outcome;
}

}  // namespace platform::shell
