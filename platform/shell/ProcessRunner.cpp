#include "platform/shell/ProcessRunner.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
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

// One start of the program, made ready before it is started: standard input from /dev/null,
// no inherited descriptor but standard output and error, the working folder.
class Spawn {
public:
    Spawn(const std::vector<std::string>& argv, const std::filesystem::path& folder)
        : onPath_(argv[0].find('/') == std::string::npos) {
        posix_spawn_file_actions_addopen(actions_.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        // The program inherits standard output and error only, never our files or sockets.
        posix_spawn_file_actions_addclosefrom_np(actions_.get(), STDERR_FILENO + 1);
        if (!folder.empty()) posix_spawn_file_actions_addchdir_np(actions_.get(), folder.c_str());
        for (const std::string& argument : argv)
            arguments_.push_back(const_cast<char*>(argument.c_str()));
        arguments_.push_back(nullptr);
    }

    void OwnGroup() { attributes_.OwnGroup(); }

    // Starts the program; 0, or the error number of a start that failed. Takes nothing from
    // the heap, so a child forked from a process with threads may call it.
    int Start(pid_t& pid) {
        return onPath_ ? posix_spawnp(&pid, arguments_[0], actions_.get(), attributes_.get(),
                                      arguments_.data(), environ)
                       : posix_spawn(&pid, arguments_[0], actions_.get(), attributes_.get(),
                                     arguments_.data(), environ);
    }

private:
    bool onPath_;
    SpawnActions actions_;
    SpawnAttributes attributes_;
    std::vector<char*> arguments_;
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
// reaping it: until it is reaped its process id stays taken, and it can be signalled without
// reaching a stranger. True when the child ended.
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

// The supervisor of RunProcessTree. It is forked from a process that may have other threads, so
// it calls only what such a child may: system calls, posix_spawn over arguments made ready
// before the fork, no allocation and no lock.
namespace tree {

// What the supervisor tells its caller through a pipe once the program and everything it
// started have ended.
struct Report {
    int startError = 0;
    int timedOut = 0;
    int status = -1;
};

constexpr long kWaitPauseMs = 10;
constexpr long kEndPauseMs = 5;

std::int64_t NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void Pause(long ms) {
    timespec pause{0, ms * 1000000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

// The process id a /proc entry names; 0 for any other entry.
pid_t PidOf(const char* name) {
    pid_t pid = 0;
    for (const char* c = name; *c; ++c) {
        if (*c < '0' || *c > '9' || pid > 100000000) return 0;
        pid = pid * 10 + (*c - '0');
    }
    return pid;
}

// The parent of the process, from the fourth field of /proc/PID/stat (after the command's name
// in parentheses, which may hold any character); 0 when it cannot be read.
pid_t ParentOf(pid_t pid) {
    char path[32] = "/proc/";
    char digits[16];
    int count = 0;
    for (pid_t rest = pid; rest > 0 && count < 15; rest /= 10)
        digits[count++] = char('0' + rest % 10);
    std::size_t at = 6;
    while (count > 0) path[at++] = digits[--count];
    for (const char* tail = "/stat"; *tail;) path[at++] = *tail++;
    path[at] = '\0';
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0) return 0;
    char text[512];
    const ssize_t got = read(file, text, sizeof text - 1);
    close(file);
    if (got <= 0) return 0;
    text[got] = '\0';
    const char* name = std::strrchr(text, ')');
    if (!name || name[1] != ' ' || name[2] == '\0' || name[3] != ' ') return 0;
    pid_t parent = 0;
    for (const char* c = name + 4; *c >= '0' && *c <= '9'; ++c) parent = parent * 10 + (*c - '0');
    return parent;
}

// Sends SIGKILL to every child of the process. A listed child is one not reaped yet, so its
// process id cannot have passed to a stranger. False when /proc cannot be read.
bool KillChildren(pid_t self) {
    const int proc = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (proc < 0) return false;
    alignas(dirent64) char buffer[8192];
    for (;;) {
        const ssize_t got = getdents64(proc, buffer, sizeof buffer);
        if (got <= 0) break;
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            const pid_t pid = PidOf(entry->d_name);
            if (pid > 0 && ParentOf(pid) == self) kill(pid, SIGKILL);
        }
    }
    close(proc);
    return true;
}

// Waits for the program until it ends (true, its wait status in status), the deadline passes
// (-1: none) or the caller is gone.
bool WaitForProgram(pid_t program, std::int64_t deadline, pid_t caller, int& status) {
    for (;;) {
        const pid_t ended = waitpid(program, &status, WNOHANG);
        if (ended == program) return true;
        if (ended < 0 && errno != EINTR) {
            status = -1;
            return true;
        }
        if (deadline >= 0 && NowMs() >= deadline) return false;
        if (getppid() != caller) return false;
        Pause(kWaitPauseMs);
    }
}

// Kills and reaps every process the supervisor has adopted, the program first among them while
// it runs; a child killed hands its own children to the supervisor, which kills them in turn,
// until none is left. The program's wait status goes to status when it is reaped here.
void EndEverything(pid_t program, bool programReaped, int& status) {
    // The program's group, while the program is not reaped and the group's id is its own.
    if (!programReaped) kill(-program, SIGKILL);
    for (;;) {
        const bool listed = KillChildren(getpid());
        pid_t ended = 0;
        int endedStatus = 0;
        while ((ended = waitpid(-1, &endedStatus, WNOHANG)) > 0) {
            if (ended != program) continue;
            status = endedStatus;
            programReaped = true;
        }
        if (ended < 0 && errno == ECHILD) return;
        // Without /proc only the program's group could be reached.
        if (!listed && programReaped) return;
        Pause(kEndPauseMs);
    }
}

[[noreturn]] void Supervise(Spawn& spawn, std::int64_t deadline, pid_t caller, int reportFd) {
    // Orphans of the program's tree become the supervisor's children, not init's.
    prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigaction(SIGCHLD, &standard, nullptr);
    Report report;
    pid_t program = 0;
    report.startError = spawn.Start(program);
    if (report.startError == 0) {
        int status = 0;
        const bool ended = WaitForProgram(program, deadline, caller, status);
        EndEverything(program, ended, status);
        report.timedOut = ended ? 0 : 1;
        report.status = ended ? ExitStatusOf(status) : -1;
    }
    const char* bytes = reinterpret_cast<const char*>(&report);
    for (std::size_t sent = 0; sent < sizeof report;) {
        const ssize_t written = write(reportFd, bytes + sent, sizeof report - sent);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        sent += static_cast<std::size_t>(written);
    }
    _exit(0);
}

// Reads the report whole; false when the supervisor ended without one.
bool ReadReport(int fd, Report& report) {
    char* bytes = reinterpret_cast<char*>(&report);
    std::size_t got = 0;
    while (got < sizeof report) {
        const ssize_t count = read(fd, bytes + got, sizeof report - got);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        got += static_cast<std::size_t>(count);
    }
    return true;
}

}  // namespace tree

ProcessOutcome RunTree(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                       std::optional<std::chrono::milliseconds> timeout) {
    ProcessOutcome outcome;
    if (argv.empty() || argv[0].empty()) {
        outcome.error = StartFailureText(argv, folder, ENOENT);
        return outcome;
    }
    Spawn spawn(argv, folder);
    spawn.OwnGroup();
    int pipe[2] = {-1, -1};
    if (pipe2(pipe, O_CLOEXEC) != 0) {
        outcome.error = StartFailureText(argv, folder, errno);
        return outcome;
    }
    const std::int64_t deadline = timeout ? tree::NowMs() + timeout->count() : -1;
    const pid_t caller = getpid();
    const pid_t supervisor = fork();
    if (supervisor == 0) {
        close(pipe[0]);
        tree::Supervise(spawn, deadline, caller, pipe[1]);
    }
    const int forkError = errno;
    close(pipe[1]);
    tree::Report report;
    const bool reported = supervisor > 0 && tree::ReadReport(pipe[0], report);
    close(pipe[0]);
    if (supervisor < 0) {
        outcome.error = StartFailureText(argv, folder, forkError);
        return outcome;
    }
    Reap(supervisor);
    if (!reported) {
        outcome.error = StartFailureText(argv, folder, ECHILD);
        return outcome;
    }
    if (report.startError != 0) {
        outcome.error = StartFailureText(argv, folder, report.startError);
        return outcome;
    }
    outcome.started = true;
    outcome.timedOut = report.timedOut != 0;
    outcome.exitStatus = report.status;
    return outcome;
}

ProcessOutcome Run(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                   std::optional<std::chrono::milliseconds> timeout) {
    ProcessOutcome outcome;
    if (argv.empty() || argv[0].empty()) {
        outcome.error = StartFailureText(argv, folder, ENOENT);
        return outcome;
    }
    Spawn spawn(argv, folder);
    pid_t pid = 0;
    const int error = spawn.Start(pid);
    if (error != 0) {
        outcome.error = StartFailureText(argv, folder, error);
        return outcome;
    }
    outcome.started = true;
    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (timeout) deadline = std::chrono::steady_clock::now() + *timeout;
    outcome.timedOut = !WaitForEnd(pid, deadline);
    if (outcome.timedOut) kill(pid, SIGKILL);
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
    return Run(argv, folder, timeout);
}

ProcessOutcome RunProcessTree(const std::vector<std::string>& argv,
                              const std::filesystem::path& folder,
                              std::optional<std::chrono::milliseconds> timeout) {
    return RunTree(argv, folder, timeout);
}

}  // namespace platform::shell
