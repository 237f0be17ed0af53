#pragma once
// Desktop shortcuts as freedesktop desktop entries (".desktop" files of type Application) in one
// folder, the user's desktop. A shortcut is known by its command: the program's path and its
// arguments, each a quoted argument of the entry's Exec key, so no path or name is ever read
// as a shell word or a field code.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::shell {

struct DesktopShortcut {
    std::filesystem::path file;
    std::string name;
    std::string description;
    std::string icon;
    // The program's path, then its arguments.
    std::vector<std::string> command;
};

class DesktopShortcuts {
public:
    explicit DesktopShortcuts(std::filesystem::path folder);

    const std::filesystem::path& Folder() const { return folder_; }

    // The shortcuts the program may touch: regular files ending in ".desktop" that the user
    // may write (read-only files, links and folders are skipped) and that read as entries of
    // type Application with a command.
    std::vector<DesktopShortcut> Scan() const;

    // Gives the first shortcut running the command the description and icon (and the name)
    // and moves it to the file of the name when that name is free, deletes every further one,
    // or, when there is none, writes a new one under the first free name of "<name>.desktop",
    // "<name> (2).desktop" and so on: a file this program did not make is never replaced.
    // Answers the shortcut's file. Throws std::system_error when a file cannot be written.
    std::filesystem::path Update(const std::string& name, const std::vector<std::string>& command,
                                 const std::string& description, const std::string& icon);

    // Deletes every shortcut that starts the program, whatever its arguments; answers how many.
    int RemoveFor(const std::string& program);

    // The file for a shortcut name from outside data: one path component of the folder
    // (separators and control characters become '_'; "", "." and ".." become "_"), with
    // ".desktop" appended unless it ends so already.
    std::filesystem::path FileFor(const std::string& name) const;

    // The entry's text, and the entry read back from a file (nothing when it is no shortcut).
    static std::string EntryText(const DesktopShortcut& shortcut);
    static std::optional<DesktopShortcut> Read(const std::filesystem::path& file);

    // The Exec value of a command, and a command read back from an Exec value (nothing when
    // its quoting is broken).
    static std::string ExecValue(const std::vector<std::string>& command);
    static std::optional<std::vector<std::string>> ParseExec(const std::string& value);

private:
    // A synced, executable temporary file in the folder holding the entry.
    std::filesystem::path WriteTemporary(const DesktopShortcut& shortcut) const;
    // Replaces the target, a shortcut of this program, with the entry.
    void Write(const DesktopShortcut& shortcut, const std::filesystem::path& target) const;
    // Writes the entry under a free name and answers it.
    std::filesystem::path Create(const DesktopShortcut& shortcut) const;

    std::filesystem::path folder_;
};

}  // namespace platform::shell
