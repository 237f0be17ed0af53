#pragma once
// Temporary and private folders of the program.
//
// Every temporary file is created exclusively, so no other process can slip a file or link in
// under a name we have only tested; folders that hold our files are private to the user.

#include <filesystem>
#include <string_view>

namespace platform::shell {

// The folder of this process's temporary files (mode 0700), made on first use under the
// system temporary folder. Throws std::system_error when it cannot be made.
std::filesystem::path ProcessTempFolder();

// Removes the process's temporary folder when it was made and is empty; a folder that still
// holds files stays.
void RemoveProcessTempFolder();

// Creates a new empty file (mode 0600) in the folder, named by the prefix, six random
// characters and the extension, and answers its path. Throws std::system_error.
std::filesystem::path CreateUniqueFile(const std::filesystem::path& folder, std::string_view prefix,
                                       std::string_view extension);

// Makes the folder and its missing parents with mode 0700 and checks that the folder is a
// real folder owned by this user, tightening its mode to 0700. Throws std::runtime_error
// when the folder belongs to someone else or is not a folder.
void MakePrivateFolder(const std::filesystem::path& folder);

// The user's private cache folder for the program: $XDG_CACHE_HOME/<name>, or
// ~/.cache/<name> when the variable is unset or not absolute. Made private on return.
std::filesystem::path UserCacheFolder(std::string_view name);

}  // namespace platform::shell
