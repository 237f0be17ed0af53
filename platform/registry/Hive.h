#pragma once
// One registry hive kept as an INI file under $XDG_CONFIG_HOME/Morvant Software/ (or
// ~/.config/Morvant Software/): key paths are section names, values are texts.
//
// Every write is one read-modify-write of the whole file under an exclusive lock (a mutex for
// the threads of this process, flock on a lock file beside it for other processes) and
// replaces the file atomically: temporary file, fsync, rename, fsync of the folder. A reader
// therefore always sees a whole file, written before or after a change, never a torn one;
// and two writers never lose each other's keys.

#include <atomic>
#include <boost/property_tree/ptree_fwd.hpp>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform/shell/RegularFile.h"

namespace platform::registry {

class Hive {
public:
    // The hive in the file (see FileOf); its folder is made (mode 0700) on the first write.
    explicit Hive(std::filesystem::path file);

    const std::filesystem::path& File() const { return file_; }

    // The value as written; nothing when the file, the section or the key is absent.
    std::optional<std::string> Get(const std::string& section, const std::string& key) const;
    // Writes one value. Throws std::invalid_argument for a section, key or value that one INI
    // line cannot hold (line breaks; '=' or brackets in a key), std::system_error when the file
    // cannot be written; the old file then stays whole.
    void Set(const std::string& section, const std::string& key, const std::string& value);
    // Removes the key (a section) and every key under it ("key\\..."), the names compared
    // without regard to letter case as the registry compares them. A hive that holds none of
    // them is left alone: no folder, lock file or file is made. Throws std::system_error when
    // the file cannot be written, std::runtime_error when its folder is a link or another
    // user's (MakePrivateFolder); the old file then stays whole.
    void RemoveKey(const std::string& key);

    // kRead while every read found a settings file or none; else how the first file that was
    // none was found: kUnreadable for a pipe, a device or a file that could not be read,
    // kTooLarge for one larger than any settings file (IniFile::kMaxFileBytes). Such a file
    // reads as an empty hive, and the next write replaces it.
    shell::FileRead Refused() const { return refused_; }

    // The folder of the hive files for the current environment.
    static std::filesystem::path Folder();
    // The file of a named hive: <Folder()>/<name>.ini.
    static std::filesystem::path FileOf(const std::string& name);

private:
    // The file's tree; empty when there is none or it is no settings file (see Refused).
    boost::property_tree::ptree ReadTree() const;
    // Runs the change on the file's content under the locks and writes the result.
    void Change(const std::function<void(boost::property_tree::ptree&)>& change);

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    mutable std::atomic<shell::FileRead> refused_{shell::FileRead::kRead};
};

}  // namespace platform::registry
