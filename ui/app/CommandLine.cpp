/*
 * Turns the program's arguments into a KvCommandLine in one left-to-right pass. Parse offers each
 * argument first to TakeRunOption, then to SwitchTarget, and puts what neither takes into the
 * framework list as a flag or a file name. A switch consumes the argument after it, and when a
 * value is given twice the later one wins. The value of -d also passes through CataloguePathOf,
 * which turns a folder into a file path.
 */
#include "ui/app/CommandLine.h"

#include <strings.h>

namespace {

bool EndsWithNoCase(const std::string& text, const char* suffix, std::size_t length) {
    return text.size() >= length &&
           strncasecmp(text.c_str() + text.size() - length, suffix, length) == 0;
}

// The last six characters begin with "books": the folder is named "books" with at most one
// separator after it.
bool EndsInBooksFolder(const std::string& text) {
    return text.size() >= 6 && strncasecmp(text.c_str() + text.size() - 6, "books", 5) == 0;
}

// "--timings=a.txt" gives "a.txt"; without the equals sign the value stays as it was.
bool TakeOption(const std::string& argument, const char* name, std::string& value) {
    const std::string prefix = std::string(name) + "=";
    if (argument.rfind(prefix, 0) != 0) return false;
    value = argument.substr(prefix.size());
    return true;
}

// Returns true for an unknown option too, so a mistyped "--" argument is dropped here instead of
// reaching the framework as a flag.
bool TakeRunOption(const std::string& argument, KvCommandLine& line) {
    if (argument.rfind("--", 0) != 0) return false;
    if (argument == "--first-paint-quit") line.quitAfterFirstPaint = true;
    if (argument == "--settled-quit") line.quitWhenSettled = true;
    TakeOption(argument, "--screenshot", line.screenshotPath);
    TakeOption(argument, "--timings", line.timingsPath);
    return true;
}

// The address serves both to store the value and to let Parse tell -d from the others.
std::optional<std::string>* SwitchTarget(const std::string& argument, KvCommandLine& line) {
    if (argument == "-d") return &line.path;
    if (argument == "-b") return &line.book;
    if (argument == "-s") return &line.section;
    if (argument == "-h") return &line.heading;
    return nullptr;
}

}  // namespace

// "/srv/cat" gives "/srv/cat/books/_bksinst.kva", and "/srv/books/" gives
// "/srv/books/_bksinst.kva".
std::string KvCommandLine::CataloguePathOf(const std::string& value) {
    if (EndsWithNoCase(value, ".kva", 4)) return value;
    std::string path = value;
    if (!path.ends_with('\\') && !path.ends_with('/')) path += '/';
    return path + (EndsInBooksFolder(value) ? "_bksinst.kva" : "books/_bksinst.kva");
}

KvCommandLine KvCommandLine::Parse(const std::vector<std::string>& arguments) {
    KvCommandLine line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (TakeRunOption(argument, line)) continue;
        if (std::optional<std::string>* target = SwitchTarget(argument, line)) {
            // A switch without a value is ignored.
            if (i + 1 == arguments.size()) break;
            // Stepping i keeps the value from being parsed again. It may itself begin with '-':
            // "-b -s" sets the book to "-s".
            const std::string& value = arguments[++i];
            *target = target == &line.path ? CataloguePathOf(value) : value;
            continue;
        }
        FrameworkArgument framework;
        // Only '-' marks a flag: a leading '/' begins an absolute path, as the desktop entry
        // passes a catalogue file.
        framework.isFlag = argument.starts_with('-');
        framework.text = framework.isFlag ? argument.substr(1) : argument;
        framework.isLast = i + 1 == arguments.size();
        if (!framework.isFlag) line.fileName = framework.text;
        if (framework.isFlag && (strcasecmp(framework.text.c_str(), "unregister") == 0 ||
                                 strcasecmp(framework.text.c_str(), "unregserver") == 0)) {
            line.unregister = true;
        }
        line.framework.push_back(framework);
    }
    return line;
}
