#pragma once
// The temporary file or folder a writer builds beside what it replaces.
//
// Every such temporary is named ".NAME.XXXXXX.tmp" after the NAME of its target and is locked
// for as long as its writer lives; making one removes the temporaries of the same target that
// earlier writers left when they were killed (unlocked, and older than ten minutes, so a
// writer that has just made its own and not yet locked it keeps it). A removed folder takes
// only what lies on its own file system: a share mounted inside it stays whole.

#include <filesystem>
#include <string>

namespace platform::shell {

class SiblingTemporary {
public:
    enum class Kind { kFile, kFolder };

    // Makes the temporary (a file of mode 0600, or a folder of mode 0700) in the target's
    // folder, which must exist. Throws std::system_error.
    SiblingTemporary(const std::filesystem::path& target, Kind kind);
    // Lets the lock go; the temporary itself stays for the writer to rename or remove.
    ~SiblingTemporary();
    SiblingTemporary(const SiblingTemporary&) = delete;
    SiblingTemporary& operator=(const SiblingTemporary&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // True when the name is one SiblingTemporary gives a temporary of the target's name.
    static bool IsTemporaryOf(const std::string& name, const std::string& targetName);
    // True when the name is one SiblingTemporary gives a temporary of any target.
    static bool IsTemporaryName(const std::string& name);
    // True for a temporary of any target that its writer left when it was killed: named as
    // one, older than ten minutes and not locked.
    static bool IsLeftOver(const std::filesystem::path& path);

private:
    std::filesystem::path path_;
    int lock_ = -1;
};

}  // namespace platform::shell
