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

class SpawnAttributes {
public:
    SpawnAttributes() { posix_spawnattr_init(&attributes_); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    posix_spawnattr_t* get() { return &attributes_; }

    // The child becomes the leader of a new process group whose id is its own process id.
    void OwnGroup() {
        posix_spawnattr_setpgroup(&attributes_, 0);
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETPGROUP);
    }

private:
    posix_spawnattr_t attributes_;
};

int ExitStatusOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// Reaps the child and answers its exit status.
int Reap(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return ExitStatusOf(status);
}

// Waits until the child has ended, or the deadline (when one is given) has passed, without
// reaping it: until it is reaped its process id, and so its group's id, stay taken, and the
// group can be signalled without reaching a stranger. True when the child ended.
bool WaitForEnd(pid_t pid, std::optional<std::chrono::steady_clock::time_point> deadline) {
    for (;;) {
        siginfo_t info{};
        const int options = WEXITED | WNOWAIT | (deadline ? WNOHANG : 0);
        if (waitid(P_PID, static_cast<id_t>(pid), &info, options) == 0) {
            if (info.si_pid == pid) return true;
        } else if (errno != EINTR) {
            return true;
        }
        if (deadline && std::chrono::steady_clock::now() >= *deadline) return false;
        if (deadline) std::this_thread::sleep_for(kPollInterval);
    }
}

ProcessOutcome Run(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                   std::optional<std::chrono::milliseconds> timeout, bool ownGroup) {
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
    SpawnAttributes attributes;
    if (ownGroup) attributes.OwnGroup();
    std::vector<char*> arguments;
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);

    pid_t pid = 0;
    const bool onPath = argv[0].find('/') == std::string::npos;
    const int error = onPath ? posix_spawnp(&pid, argv[0].c_str(), actions.get(),
                                            attributes.get(), arguments.data(), environ)
                             : posix_spawn(&pid, argv[0].c_str(), actions.get(),
                                           attributes.get(), arguments.data(), environ);
    if (error != 0) {
        outcome.error = StartFailureText(argv, folder, error);
        return outcome;
    }
    outcome.started = true;
    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (timeout) deadline = std::chrono::steady_clock::now() + *timeout;
    outcome.timedOut = !WaitForEnd(pid, deadline);
    // The group's id is the unreaped leader's: signalling it reaches the program's own
    // children and no other process.
    if (ownGroup) {
        kill(-pid, SIGKILL);
    } else if (outcome.timedOut) {
        kill(pid, SIGKILL);
    }
    const int status = Reap(pid);
    outcome.exitStatus = outcome.timedOut ? -1 : status;
    return outcome;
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
    return Run(argv, folder, timeout, false);
}

ProcessOutcome RunProcessGroup(const std::vector<std::string>& argv,
                               const std::filesystem::path& folder,
                               std::optional<std::chrono::milliseconds> timeout) {
    return Run(argv, folder, timeout, true);
}

}  // namespace platform::shell
