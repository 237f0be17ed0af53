#pragma once
// Files that must be what they claim to be: a regular file, opened without waiting.
//
// open(2) of a named pipe waits until someone writes to it, and a device (a link to /dev/zero)
// reads without end: a file the program reads for a book, a catalogue or the settings, or
// appends to as its log, is opened without blocking and used only when the opened descriptor
// is a regular file, read no further than the size the file system gives for it.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace platform::shell {

// Opens the path with the open(2) flags (close-on-exec added) without waiting on a named pipe;
// the descriptor then blocks as any other. -1 when the open failed.
int OpenWithoutWaiting(const std::string& path, int flags, mode_t mode = 0666);

// True when the open descriptor is a regular file.
bool IsRegularFile(int fd);
// True when the path names a regular file that opens for reading, opened without waiting.
bool OpensAsRegularFile(const std::string& path);

// How a whole file was read by ReadRegularFile.
enum class FileRead {
    kRead,
    kMissing,     // nothing under the name
    kUnreadable,  // no regular file (a pipe, a device, a folder), or the read failed
    kTooLarge,    // a regular file larger than the ceiling
};

// Reads the whole of a regular file of at most `ceiling` bytes into text, no further than the
// size it had when it was opened.
FileRead ReadRegularFile(const std::filesystem::path& path, std::uintmax_t ceiling,
                         std::string& text);

}  // namespace platform::shell
