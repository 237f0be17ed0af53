#pragma once
// The fuzz input as a file: the readers under test open paths, not memory.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace varolis::fuzz {

// One scratch file of this process, removed when the process ends.
class ScratchInput {
public:
    ScratchInput() {
        char name[] = "/tmp/varolis-fuzz-XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0) std::abort();
        close(fd);
        path_ = name;
    }
    ~ScratchInput() { std::remove(path_.c_str()); }
    ScratchInput(const ScratchInput&) = delete;
    ScratchInput& operator=(const ScratchInput&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Writes the bytes, after an optional prefix, to the scratch file and answers its path.
inline const std::string& WriteInput(const std::uint8_t* data, std::size_t size,
                                     const std::string& prefix = "") {
    static const ScratchInput scratch;
    std::FILE* f = std::fopen(scratch.Path().c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(prefix.data(), 1, prefix.size(), f);
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    return scratch.Path();
}

}  // namespace varolis::fuzz
