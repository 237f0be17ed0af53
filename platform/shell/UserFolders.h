#pragma once
// The user's folders by the XDG base and user directory rules.

#include <filesystem>
#include <string_view>

namespace platform::shell {

// The user's home folder: $HOME, or the temporary folder when it is unset.
std::filesystem::path UserHomeFolder();

// The user's documents folder: $XDG_DOCUMENTS_DIR when absolute, else the XDG_DOCUMENTS_DIR
// line of $XDG_CONFIG_HOME/user-dirs.dirs (~/.config when unset), else ~/Documents.
std::filesystem::path DocumentsFolder();

// The user's desktop folder, found as the documents folder is with XDG_DESKTOP_DIR, else
// ~/Desktop.
std::filesystem::path DesktopFolder();

// The folder a file export offers first: the desktop folder when it exists, else home.
std::filesystem::path ExportFolder();

// The user's private data folder for the program: $XDG_DATA_HOME/<name>, or
// ~/.local/share/<name> when the variable is unset or not absolute. Made private on return.
std::filesystem::path UserDataFolder(std::string_view name);

}  // namespace platform::shell
