// Desktop entries on arbitrary bytes: the entry reader on the bytes as a file, the Exec
// parser on them as a value, and every command written as an Exec value and parsed back
// unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/FuzzFile.h"
#include "platform/shell/DesktopShortcuts.h"

namespace {

using platform::shell::DesktopShortcut;
using platform::shell::DesktopShortcuts;

void Require(bool condition) {
    if (!condition) std::abort();
}

// The bytes split at NUL into the program and its arguments.
std::vector<std::string> CommandOf(const std::string& text) {
    std::vector<std::string> command;
    std::size_t start = 0;
    for (std::size_t end = text.find('\0'); end != std::string::npos;
         end = text.find('\0', start)) {
        command.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    command.push_back(text.substr(start));
    return command;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string& path = varolis::fuzz::WriteInput(data, size);
    if (std::optional<DesktopShortcut> shortcut = DesktopShortcuts::Read(path)) {
        Require(!shortcut->command.empty());
    }
    if (std::optional<std::vector<std::string>> command = DesktopShortcuts::ParseExec(text)) {
        Require(!command->empty());
    }
    const std::vector<std::string> command = CommandOf(text);
    const std::string value = DesktopShortcuts::ExecValue(command);
    Require(value.find('\n') == std::string::npos && value.find('\r') == std::string::npos);
    Require(DesktopShortcuts::ParseExec(value) == command);
    return 0;
}
