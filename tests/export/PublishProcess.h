#pragma once
// varolis-publish (or any program) run as a process whose standard output and error the test
// reads through a pipe while it runs. A process still running when the object goes is killed.

#include <sys/types.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

namespace varolis::testing::web {

class PublishProcess {
public:
    // Starts the program (no shell); throws std::runtime_error when it cannot.
    explicit PublishProcess(const std::vector<std::string>& argv);
    ~PublishProcess();
    PublishProcess(const PublishProcess&) = delete;
    PublishProcess& operator=(const PublishProcess&) = delete;

    // Reads the output until a whole line matches, the output ends or the limit passes; true
    // when a line matched.
    bool WaitForLine(const std::regex& line, std::chrono::seconds limit);
    // True while the process has not ended.
    bool Running();
    // Reads the rest of the output and waits for the end: the exit status, or -1 when the
    // limit passed (the process is then killed).
    int Finish(std::chrono::seconds limit);
    // What the process wrote so far.
    const std::string& Output() const { return output_; }
    // The process's id, -1 once it was reaped.
    pid_t Pid() const { return pid_; }

private:
    // Reads what the pipe holds, waiting until the deadline for something; false at the end of
    // the output or the deadline.
    bool ReadSome(std::chrono::steady_clock::time_point deadline);
    void Reap(int options);

    pid_t pid_ = -1;
    int out_ = -1;
    int status_ = -1;
    std::string output_;
    std::size_t checked_ = 0;
};

}  // namespace varolis::testing::web
