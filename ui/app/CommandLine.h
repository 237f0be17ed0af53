#pragma once
// The program's command line: the switches -d (catalogue), -b (book), -s (section) and -h
// (heading), each taking the next argument; every other argument goes to the framework's
// parser (a leading '-' marks a flag, else a file name). Arguments beginning "--" are
// the program's own run options, which no switch of the catalogue request uses.

#include <optional>
#include <string>
#include <vector>

struct KvCommandLine {
    struct FrameworkArgument {
        std::string text;  // without the leading '-' of a flag
        bool isFlag = false;
        bool isLast = false;
    };

    std::optional<std::string> path;
    std::optional<std::string> book;
    std::optional<std::string> section;
    std::optional<std::string> heading;
    std::vector<FrameworkArgument> framework;
    // The file the framework's parser names (its last non-flag argument); empty when none.
    std::string fileName;
    // The framework's flag "-unregister" or "-unregserver" (any letter case): remove the
    // program's desktop shortcuts and settings, and end.
    bool unregister = false;

    // "--first-paint-quit": quit once the main window has painted.
    bool quitAfterFirstPaint = false;
    // "--settled-quit": quit once the main window has settled (SettledWindow); the screenshot
    // is then taken at that moment.
    bool quitWhenSettled = false;
    // "--screenshot=FILE": write the main window's picture there after the first paint.
    std::string screenshotPath;
    // "--timings=FILE": write the start-up milestones there.
    std::string timingsPath;

    // The arguments after the program name.
    static KvCommandLine Parse(const std::vector<std::string>& arguments);
    // The catalogue file of a -d value: the value when it ends in ".kva" (any case), else the
    // folder's "books/_bksinst.kva" (or "_bksinst.kva" when it ends in "books").
    static std::string CataloguePathOf(const std::string& value);
};
