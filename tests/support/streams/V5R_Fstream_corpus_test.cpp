// Reads the real-world PDFs of the shared corpus through the streams, in place.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/streams/V5R_Fstream.h"
#include "tests/testing/ScratchDir.h"
#include "tests/testing/StreamFiles.h"

namespace {

namespace fs = std::filesystem;
using std::ios_base;
using varolis::testing::CorpusDir;
using varolis::testing::ReadAll;
using varolis::testing::ScratchDir;

// What text mode must deliver: CR LF and lone CR become LF.
std::string AsText(const std::string& bytes) {
    // One CR at a time is judged: CR LF between two letters gives one LF, while CR CR LF gives
    // two, since the first CR has no LF behind it.
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r') {
            text += bytes[i];
            continue;
        }
        text += '\n';
        // The LF of a pair is stepped over here, or CR LF would come out as two line ends. The
        // size check stops a CR in the last byte from looking past the string.
        if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    }
    return text;
}

TEST(V5R_FstreamCorpus, EveryPdfReadsWholeInBothModesAndSeeksToItsTrailer) {
    const fs::path folder = CorpusDir() / "pdf";
    if (!fs::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const std::string path = entry.path().string();
        // Skipped before files is raised, so a folder holding only such paths fails the count at
        // the end.
        if (path.size() >= 260) continue;
        SCOPED_TRACE(path);
        ++files;
        const std::string bytes = ScratchDir::Read(entry.path());

        V5R_Fstream binary(path, ios_base::in | ios_base::binary);
        ASSERT_TRUE(binary.is_open());
        EXPECT_EQ(binary.rdbuf()->IsPdf(), bytes.starts_with("%PDF"));
        EXPECT_EQ(binary.rdbuf()->GetFileSize(), static_cast<std::int64_t>(bytes.size()));
        EXPECT_EQ(ReadAll(binary), bytes);

        // The trailer is where a PDF reader starts: seek there from the end and from the start.
        binary.clear();
        // A file shorter than 1024 bytes gives its whole size, so the seek from the end lands on
        // byte 0 and not before it.
        const std::size_t tail = std::min<std::size_t>(bytes.size(), 1024);
        binary.seekg(-static_cast<std::streamoff>(tail), ios_base::end);
        std::string end(tail, '\0');
        binary.read(end.data(), static_cast<std::streamsize>(tail));
        EXPECT_EQ(end, bytes.substr(bytes.size() - tail));
        binary.seekg(static_cast<std::streamoff>(bytes.size() / 2));
        EXPECT_EQ(binary.get(),
                  bytes.empty() ? EOF : static_cast<unsigned char>(bytes[bytes.size() / 2]));

        V5R_Fstream text(path, ios_base::in);
        ASSERT_TRUE(text.is_open());
        EXPECT_EQ(ReadAll(text), AsText(bytes));
    }
    // A corpus folder that exists but yields no file is a failure, whereas an absent folder only
    // skips the test.
    EXPECT_GT(files, 0);
}

}  // namespace
