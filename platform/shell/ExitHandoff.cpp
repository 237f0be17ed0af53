/*
 * Keeps one pending command line behind a mutex and lets an exit handler turn the ending process
 * into it; emptying the vector cancels the handoff while the handler stays registered.
 */
#include "platform/shell/ExitHandoff.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace platform::shell {

namespace {

std::mutex handoffMutex;
std::vector<std::string> handoffArgv;
bool handlerRegistered = false;

void ReplaceProcess() {
    std::vector<std::string> argv;
    {
        std::lock_guard<std::mutex> lock(handoffMutex);
        argv = handoffArgv;
    }
    if (argv.empty()) return;
    std::vector<char*> pointers;
    for (std::string& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    // execv discards this process's memory, so stdio output still buffered would be lost without
    // this flush.
    std::fflush(nullptr);
    execv(pointers[0], pointers.data());
}

}  // namespace

void ReplaceProcessAtExit(const std::filesystem::path& program,
                          const std::vector<std::string>& arguments) {
    std::lock_guard<std::mutex> lock(handoffMutex);
    handoffArgv = {program.string()};
    handoffArgv.insert(handoffArgv.end(), arguments.begin(), arguments.end());
    // One registration serves later calls too, since the handler reads the vector only when it
    // runs.
    if (handlerRegistered) return;
    handlerRegistered = true;
    std::atexit(ReplaceProcess);
}

void KeepProcessAtExit() {
    std::lock_guard<std::mutex> lock(handoffMutex);
    handoffArgv.clear();
}

}  // namespace platform::shell
