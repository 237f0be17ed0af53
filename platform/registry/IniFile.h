#pragma once
// A read-only INI file (sections of key = value lines), such as the settings file that lies
// beside the program. A missing or unreadable file answers every question with nothing.

#include <boost/property_tree/ptree_fwd.hpp>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/shell/RegularFile.h"

namespace platform::registry {

class IniFile {
public:
    // A settings file holds a few kilobytes; a larger one is damaged.
    static constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{1} << 20;

    IniFile() = default;
    // Reads the file once; a missing or malformed file, and one that is no settings file (a
    // pipe, a device, a file larger than kMaxFileBytes), leave the object empty.
    explicit IniFile(const std::filesystem::path& path);

    bool IsLoaded() const { return loaded_; }
    // How the file was found: kRead also for a malformed one (see IsLoaded).
    shell::FileRead Found() const { return found_; }
    // The value of key in section, exactly as written (blanks around it trimmed).
    std::optional<std::string> Get(const std::string& section, const std::string& key) const;

    // Parses INI text; false (and an empty tree) when it is malformed.
    static bool Parse(const std::string& text, boost::property_tree::ptree& tree);
    // The child of the tree named exactly by name (section and key names may hold '.').
    static const boost::property_tree::ptree* Child(const boost::property_tree::ptree& tree,
                                                    const std::string& name);

private:
    // Shared by copies, never changed after the read; held by pointer so that users of this
    // header do not compile the property tree.
    std::shared_ptr<const boost::property_tree::ptree> tree_;
    bool loaded_ = false;
    shell::FileRead found_ = shell::FileRead::kMissing;
};

// The path of the running program (/proc/self/exe); empty when it cannot be read.
std::filesystem::path ModulePath();

// The settings file of a program: the program path up to and including the last '.' of its
// file name, followed by "ctl"; a file name without '.' gets ".ctl" appended.
std::filesystem::path ModuleIniPath(const std::filesystem::path& modulePath);

}  // namespace platform::registry
