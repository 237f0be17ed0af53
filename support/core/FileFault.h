#pragma once
// A file the program needs that could not be used: which file, and what is wrong with it.
//
// Its text is the one a user is told: "Unable to access data at:", the whole path or address
// of the file, and on a line of its own what is wrong with it, for example
//
//     Unable to access data at:
//
//     /books/yel26/yellow/yellow.pdf
//
//     The file is damaged.
//
// Everything that reads a book's files throws one of these for a file it cannot use, so every
// message box that tells such a failure names the file and the fault the same way.

#include <string>

#include "support/core/V5R_Exception.h"

namespace v5r {

class FileFault : public V5R_EXCEPTION {
public:
    enum class Kind {
        kMissing,     // there is no such file
        kUnreadable,  // it is there but cannot be opened or read
        kDamaged,     // its size or contents cannot be what it should hold
        kChanged,     // it was changed, cut or replaced while the program had it open
    };

    FileFault(std::string path, Kind kind);

    // A file that could not be opened: missing when nothing is there, else unreadable. An
    // address on a server is unreadable, as the server's answer is all that is known of it.
    static FileFault NotOpened(const std::string& path);
    // A file that did not read as what it should hold: missing when nothing is there, cannot
    // be read when what is there is no regular file or does not open for reading, else
    // damaged. An address whose answer did not read is damaged.
    static FileFault NotRead(const std::string& path);

    const std::string& GetPath() const { return path_; }
    Kind GetKind() const { return kind_; }

    // The text a user is told of such a file.
    static std::string Text(const std::string& path, Kind kind);
    // What is wrong with the file, as its own line of that text.
    static const char* Reason(Kind kind);

private:
    std::string path_;
    Kind kind_;
};

}  // namespace v5r
