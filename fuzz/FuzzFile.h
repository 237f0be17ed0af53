#pragma once
// The fuzz input as a file: the readers under test open paths, not memory.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace varolis::fuzz {

// Writes the bytes, after an optional prefix, to one scratch file of this process and
// answers its path.
inline const std::string& WriteInput(const std::uint8_t* data, std::size_t size,
                                     const std::string& prefix = "") {
    static const std::string path = [] {
        char name[] = "/tmp/varolis-fuzz-XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0) std::abort();
        close(fd);
        return std::string(name);
    }();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(prefix.data(), 1, prefix.size(), f);
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    return path;
}

}  // namespace varolis::fuzz
