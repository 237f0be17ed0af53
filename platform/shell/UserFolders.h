#pragma once
// The user's folders by the XDG base and user directory rules.

#include <filesystem>
#include <string_view>

namespace platform::shell {

// The user's documents folder: $XDG_DOCUMENTS_DIR when absolute, else ~/Documents.
std::filesystem::path DocumentsFolder();

// The user's desktop folder: $XDG_DESKTOP_DIR when absolute, else ~/Desktop.
std::filesystem::path DesktopFolder();

// The user's private data folder for the program: $XDG_DATA_HOME/<name>, or
// ~/.local/share/<name> when the variable is unset or not absolute. Made private on return.
std::filesystem::path UserDataFolder(std::string_view name);

}  // namespace platform::shell
