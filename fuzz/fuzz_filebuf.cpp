// Reads arbitrary bytes through V5R_Filebuf in text or binary mode, with or without a font
// encoding, and checks that a position told while reading leads back to the same byte.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/core/FontEncoding.h"
#include "support/streams/V5R_Fstream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > (1 << 20)) return 0;
    const std::uint8_t options = data[0];
    const int fd = memfd_create("fuzz_filebuf", 0);
    if (fd < 0) return 0;
    if (write(fd, data + 1, size - 1) != static_cast<ssize_t>(size - 1)) {
        close(fd);
        return 0;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    std::ios_base::openmode mode = std::ios_base::in;
    if (options & 1) mode |= std::ios_base::binary;
    V5R_Fstream in(path, mode);
    const int encoding = (options >> 1) & 3;
    if (encoding != 0) in.rdbuf()->AttachEncoding(v5r::FontEncoding::kMacRoman, encoding);

    std::vector<std::pair<std::streamoff, int>> seen;
    for (int c;;) {
        const std::streamoff at = in.tellg();
        if ((c = in.get()) == EOF) break;
        if (seen.size() < 4096) seen.emplace_back(at, c);
    }
    // Ligatures give two bytes at one position, so the check holds without an encoding.
    if (encoding == 0) {
        for (std::size_t i = 0; i < seen.size(); i += 1 + seen.size() / 16) {
            in.clear();
            in.seekg(seen[i].first);
            if (in.get() != seen[i].second) std::abort();
        }
    }
    in.close();
    close(fd);
    return 0;
}
