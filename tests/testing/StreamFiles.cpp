/*
 * Reads and writes whole files through V5R_Fstream, with failed opens and writes reported as test
 * failures.
 */
#include "tests/testing/StreamFiles.h"

#include <gtest/gtest.h>

namespace varolis::testing {

std::string ReadAll(V5R_Fstream& in) {
    std::string bytes;
    char chunk[4096];
    // The last chunk may fail the read and still hold bytes: 5000 bytes come as 4096, then 904.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    return bytes;
}

std::string ReadStreamFile(const std::string& path, std::ios_base::openmode mode) {
    V5R_Fstream in(path, mode);
    EXPECT_TRUE(in.is_open()) << path;
    return ReadAll(in);
}

void WriteStreamFile(const std::string& path, const std::string& bytes,
                     std::ios_base::openmode mode, V5R_Filebuf::FileKind kind) {
    V5R_Fstream out;
    out.rdbuf()->SetOutputKind(kind);
    out.open(path, mode);
    ASSERT_TRUE(out.good()) << path;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Checked after close, which may be what writes the buffered bytes.
    ASSERT_TRUE(out.good()) << path;
}

}  // namespace varolis::testing
