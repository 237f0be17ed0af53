#pragma once
// Things put where the program expects a file, as an outsider plants them: a named pipe that
// a writer holds open (so that opening it never waits, and a reader that goes on would wait
// for more), a link to /dev/zero, and a sparse file of any size.

#include <cstdint>
#include <filesystem>
#include <string>

namespace varolis::testing {

class HeldPipe {
public:
    // Makes the named pipe and holds it open for reading and writing, with the bytes in it.
    HeldPipe(const std::filesystem::path& path, const std::string& bytes);
    ~HeldPipe();
    HeldPipe(const HeldPipe&) = delete;
    HeldPipe& operator=(const HeldPipe&) = delete;

    // What the pipe holds now, read without waiting (its own bytes, unless a reader took them,
    // and whatever a writer put in).
    std::string Drain();

private:
    int fd_ = -1;
};

// A symbolic link at path to /dev/zero.
void LinkToZeroDevice(const std::filesystem::path& path);
// A file of `size` bytes that takes no room on the disk (its bytes are zero).
void MakeSparseFile(const std::filesystem::path& path, std::uintmax_t size);

}  // namespace varolis::testing
