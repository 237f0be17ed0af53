#pragma once
// A text file of the book model written whole or not at all: the lines go through a
// V5R_Fstream into a new file beside the target, which is flushed to the disk and renamed over
// the target only when every write succeeded. A file that is dropped without Commit leaves the
// target as it was and removes its temporary file.

#include <string>

#include "support/streams/V5R_Fstream.h"

namespace Kv {

class AtomicTextFile {
public:
    // How the target is named: a file of the book's own data, which was written on a
    // case-insensitive file system, or a file a user named, which is taken as named.
    enum class Naming { kAnyCase, kExact };

    // The target is local. Named in any case, when a file of the same name in another letter
    // case exists in the folder (data written on Windows), that file is the one replaced; when
    // the target is a symbolic link, the file it leads to is replaced and the link kept.
    // Binary: the bytes are written as given (line ends are not turned into CR LF).
    explicit AtomicTextFile(const std::string& target, bool binary = false,
                            Naming naming = Naming::kAnyCase);
    ~AtomicTextFile();
    AtomicTextFile(const AtomicTextFile&) = delete;
    AtomicTextFile& operator=(const AtomicTextFile&) = delete;

    // False when the temporary file could not be made.
    bool IsOpen() const { return open_; }
    // Writes the text and a line end.
    void WriteLine(const std::string& text);
    // Closes, flushes and renames; false (target untouched) when anything failed.
    bool Commit();
    // The file that Commit replaces.
    const std::string& Target() const { return target_; }

private:
    std::string target_;
    std::string temp_;
    V5R_Fstream stream_;
    bool open_ = false;
};

}  // namespace Kv
