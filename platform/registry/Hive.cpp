/*
 * Keeps registry-like settings in an INI file that is read afresh for every question and rewritten
 * whole for every change. Set and RemoveKey hand an edit to Change, which takes the locks, reads
 * the current tree, applies the edit and swaps the new file in by a rename. Get takes no lock,
 * because the rename means it opens either the old file or the new one. The only state kept
 * between calls is the path, the mutex and the first refusal met while reading.
 */
#include "platform/registry/Hive.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "platform/registry/IniFile.h"
#include "platform/shell/RegularFile.h"
#include "platform/shell/SiblingTemporary.h"
#include "platform/shell/TempFiles.h"

namespace platform::registry {

namespace fs = std::filesystem;
namespace pt = boost::property_tree;

namespace {

[[noreturn]] void ThrowErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// A descriptor closed when the holder goes.
class Descriptor {
public:
    // Accepts the negative result of a failed open: callers test get(), and the destructor then
    // has nothing to close.
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

void WriteAll(int fd, const std::string& bytes, const fs::path& file) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A signal can interrupt the write before any byte is taken; done has not moved, so the
        // same range is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ThrowErrno("write " + file.string());
        done += static_cast<std::size_t>(n);
    }
}

// Writes the bytes to a new file beside the target, flushes it to the disk and renames it
// over the target; the temporary file is removed when any step fails.
void ReplaceFile(const fs::path& file, const std::string& bytes) {
    const shell::SiblingTemporary temporary(file, shell::SiblingTemporary::Kind::kFile);
    const fs::path& temp = temporary.path();
    try {
        Descriptor fd(::open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
        if (fd.get() < 0) ThrowErrno("open " + temp.string());
        WriteAll(fd.get(), bytes, temp);
        // The content must be on the disk before the rename, or a crash could leave the final name
        // on an incomplete file.
        if (::fsync(fd.get()) != 0) ThrowErrno("fsync " + temp.string());
        if (::rename(temp.c_str(), file.c_str()) != 0) ThrowErrno("rename " + file.string());
    } catch (...) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        throw;
    }
    // The rename is a change to the folder, so the folder is flushed too. The new file is already
    // in place by now, so a failure here is not reported.
    Descriptor folder(::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) ::fsync(folder.get());
}

// Folds ASCII letters only, whatever the locale; the bytes of other UTF-8 letters pass through
// unchanged.
std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

void CheckName(const std::string& name, const char* what) {
    // In INI text '=' ends a key, brackets mark a section and a leading ';' or '#' starts a
    // comment, so such a name would not read back as itself.
    if (name.empty() || name.find_first_of("\r\n=[]") != std::string::npos || name.front() == ';' ||
        name.front() == '#') {
        throw std::invalid_argument(std::string("Registry: invalid ") + what + ": " + name);
    }
}

}  // namespace

fs::path Hive::FileOf(const std::string& name) { return Folder() / (name + ".ini"); }

Hive::Hive(fs::path file) : file_(std::move(file)) {}

fs::path Hive::Folder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    fs::path base;
    // A relative XDG_CONFIG_HOME counts as unset, so the hive never depends on the working
    // directory.
    if (config && fs::path(config).is_absolute()) {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        base = fs::path(home ? home : "/") / ".config";
    }
    return base / "Morvant Software";
}

pt::ptree Hive::ReadTree() const {
    pt::ptree tree;
    std::string text;
    const shell::FileRead read = shell::ReadRegularFile(file_, IniFile::kMaxFileBytes, text);
    if (read == shell::FileRead::kRead) {
        IniFile::Parse(text, tree);
    } else if (read != shell::FileRead::kMissing) {
        shell::FileRead none = shell::FileRead::kRead;
        // The exchange succeeds only while refused_ is still kRead, so the first refusal is kept
        // and later ones are dropped. A missing file is no refusal.
        refused_.compare_exchange_strong(none, read);
    }
    return tree;
}

std::optional<std::string> Hive::Get(const std::string& section, const std::string& key) const {
    const pt::ptree tree = ReadTree();
    const pt::ptree* group = IniFile::Child(tree, section);
    if (!group) return std::nullopt;
    const pt::ptree* value = IniFile::Child(*group, key);
    if (!value) return std::nullopt;
    return value->data();
}

void Hive::Set(const std::string& section, const std::string& key, const std::string& value) {
    CheckName(section, "section");
    CheckName(key, "key");
    if (value.find_first_of("\r\n") != std::string::npos) {
        throw std::invalid_argument("Registry: a value cannot hold a line break: " + key);
    }
    Change([&](pt::ptree& tree) {
        // find and push_back take the name whole; the path functions of ptree would split "a.b" at
        // the dot into two levels.
        auto found = tree.find(section);
        pt::ptree& group = found == tree.not_found()
                               ? tree.push_back({section, pt::ptree()})->second
                               : found->second;
        auto entry = group.find(key);
        if (entry == group.not_found()) {
            group.push_back({key, pt::ptree(value)});
        } else {
            entry->second.data() = value;
        }
    });
}

// Matches the section itself and those that continue it after a backslash: "Soft\App" takes
// "soft\app" and "Soft\App\Recent" but not "Soft\AppTwo".
void Hive::RemoveKey(const std::string& key) {
    const std::string lower = Lower(key);
    const auto under = [&lower](const std::string& section) {
        const std::string name = Lower(section);
        return name == lower || name.rfind(lower + "\\", 0) == 0;
    };
    // An uninstaller removes what is there: a hive without the key is not even locked.
    const pt::ptree stored = ReadTree();
    if (std::none_of(stored.begin(), stored.end(),
                     [&under](const auto& section) { return under(section.first); })) {
        return;
    }
    // The test runs again on the tree read under the lock, since another writer may have changed
    // the file after the first look.
    Change([&under](pt::ptree& tree) {
        for (auto it = tree.begin(); it != tree.end();) {
            it = under(it->first) ? tree.erase(it) : std::next(it);
        }
    });
}

void Hive::Change(const std::function<void(pt::ptree&)>& change) {
    std::lock_guard lock(mutex_);
    shell::MakePrivateFolder(file_.parent_path());
    // The lock sits on a file of its own because each write replaces the hive file: a lock on the
    // replaced file would not hold off a writer that opens the new one.
    const fs::path lockFile = file_.string() + ".lock";
    Descriptor lockFd(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (lockFd.get() < 0) ThrowErrno("open " + lockFile.string());
    while (::flock(lockFd.get(), LOCK_EX) != 0) {
        if (errno != EINTR) ThrowErrno("flock " + lockFile.string());
    }
    // A file that is no settings file is replaced by one that holds the change.
    pt::ptree tree = ReadTree();
    change(tree);
    std::ostringstream text;
    pt::ini_parser::write_ini(text, tree);
    ReplaceFile(file_, text.str());
    // The lock is released when lockFd closes.
}

}  // namespace platform::registry
