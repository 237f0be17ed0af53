#include "support/streams/BlockCompressed.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/streams/V5R_Fstream.h"
#include "tests/testing/ScratchDir.h"
#include "tests/testing/StreamFiles.h"

namespace {

using std::ios_base;
using varolis::testing::ReadStreamFile;
using varolis::testing::ScratchDir;

std::string Payload(std::size_t length, bool random) {
    std::string bytes(length, '\0');
    std::mt19937 gen(7);
    for (std::size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<char>(random ? gen() : 'a' + i % 26);
    }
    return bytes;
}

void WriteBlocks(const std::string& path, const std::string& content,
                 ios_base::openmode mode = ios_base::out | ios_base::binary) {
    V5R_Fstream out;
    out.rdbuf()->SetOutputKind(V5R_Filebuf::kBlockCompressed);
    out.open(path, mode);
    ASSERT_TRUE(out.good());
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    ASSERT_TRUE(out.good());
}

// Content lengths of the blocks as stored, walked from the raw bytes.
std::vector<int> ContentLengths(const std::string& stored) {
    std::vector<int> lengths;
    for (std::size_t at = 8; at + 4 <= stored.size();) {
        auto header = v5r::blockfile::ReadHeader(stored.data() + at);
        lengths.push_back(header.content);
        at += 4 + header.stored;
    }
    return lengths;
}

TEST(BlockCompressed, TenThousandBytesMakeThreeBlocksAndReadBack) {
    ScratchDir dir;
    const std::string path = (dir / "data.kvc").string();
    const std::string content = Payload(10000, false);
    WriteBlocks(path, content);
    const std::string stored = ScratchDir::Read(path);
    EXPECT_EQ(stored.substr(0, 8),
              std::string(reinterpret_cast<const char*>(v5r::blockfile::kSignature), 8));
    EXPECT_EQ(ContentLengths(stored), (std::vector<int>{4096, 4096, 1808}));
    EXPECT_EQ(ReadStreamFile(path), content);

    V5R_Fstream in(path, ios_base::in | ios_base::binary);
    EXPECT_EQ(in.rdbuf()->GetCurrentKind(), V5R_Filebuf::kBlockCompressed);
    EXPECT_EQ(in.rdbuf()->GetFileSize(), static_cast<std::int64_t>(stored.size()) - 8);
}

TEST(BlockCompressed, SignatureAloneReadsEmpty) {
    ScratchDir dir;
    const std::string path = (dir / "empty.kvc").string();
    WriteBlocks(path, "");
    EXPECT_EQ(ScratchDir::Read(path).size(), 8u);
    EXPECT_EQ(ReadStreamFile(path), "");
    V5R_Fstream in(path, ios_base::in | ios_base::binary);
    EXPECT_EQ(in.rdbuf()->GetFileSize(), 0);
}

TEST(BlockCompressed, SeeksWalkBlocksWithLargeStoredLengths) {
    ScratchDir dir;
    const std::string path = (dir / "random.kvc").string();
    // Incompressible bytes: every stored length is above 4096, its high byte set.
    const std::string content = Payload(10000, true);
    WriteBlocks(path, content);
    EXPECT_GT(v5r::blockfile::ReadHeader(ScratchDir::Read(path).data() + 8).stored, 4096);
    EXPECT_EQ(ReadStreamFile(path), content);

    V5R_Fstream in(path, ios_base::in | ios_base::binary);
    for (std::streamoff target : {5000, 0, 9999, 4096, 4095, 8192}) {
        in.clear();
        ASSERT_EQ(static_cast<std::streamoff>(in.seekg(target).tellg()), target);
        EXPECT_EQ(in.get(), static_cast<unsigned char>(content[target])) << target;
    }
    in.seekg(10000);
    EXPECT_TRUE(in.fail());
    in.clear();
    in.seekg(-1, ios_base::end);
    EXPECT_TRUE(in.fail());
    in.clear();
    in.seekg(100);
    in.seekg(50, ios_base::cur);
    EXPECT_EQ(in.get(), static_cast<unsigned char>(content[150]));
}

// Bytes still waiting in the put area become a block of their own before the seek walks the
// blocks; a file opened only for writing cannot be walked, but keeps every byte written.
TEST(BlockCompressed, SeekingWithWrittenBytesPendingWritesThemAndWalks) {
    ScratchDir dir;
    const std::string content = Payload(10000, true);
    const std::string both = (dir / "both.kvc").string();
    {
        V5R_Fstream file;
        file.rdbuf()->SetOutputKind(V5R_Filebuf::kBlockCompressed);
        file.open(both, ios_base::in | ios_base::out | ios_base::trunc | ios_base::binary);
        ASSERT_TRUE(file.good());
        file.write(content.data(), static_cast<std::streamsize>(content.size()));
        for (std::streamoff target : {5000, 9999, 0}) {
            ASSERT_EQ(static_cast<std::streamoff>(file.seekg(target).tellg()), target);
            EXPECT_EQ(file.get(), static_cast<unsigned char>(content[target])) << target;
        }
    }
    EXPECT_EQ(ReadStreamFile(both), content);

    const std::string out = (dir / "out.kvc").string();
    {
        V5R_Fstream file;
        file.rdbuf()->SetOutputKind(V5R_Filebuf::kBlockCompressed);
        file.open(out, ios_base::out | ios_base::binary);
        file.write(content.data(), 6000);
        file.seekp(100);
        EXPECT_TRUE(file.fail());
        file.clear();
        file.write(content.data() + 6000, 4000);
    }
    EXPECT_EQ(ReadStreamFile(out), content);
}

TEST(BlockCompressed, TextModeExpandsLineEndsInsideBlocks) {
    ScratchDir dir;
    const std::string path = (dir / "text.kvc").string();
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "line " + std::to_string(i) + "\n";
    WriteBlocks(path, text, ios_base::out);
    EXPECT_EQ(ReadStreamFile(path, ios_base::in), text);
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(ReadStreamFile(path), crlf);
    int total = 0;
    for (int length : ContentLengths(ScratchDir::Read(path))) total += length;
    EXPECT_EQ(total, static_cast<int>(text.size()));
}

TEST(BlockCompressed, ReopenAndRawOpenSeeTheSameFile) {
    ScratchDir dir;
    const std::string path = (dir / "data.kvc").string();
    const std::string content = Payload(6000, false);
    WriteBlocks(path, content);
    V5R_Fstream in(path, ios_base::in | ios_base::binary);
    in.seekg(5000);
    in.close();
    in.reopen();
    ASSERT_TRUE(in.good());
    EXPECT_EQ(in.get(), static_cast<unsigned char>(content[0]));

    V5R_Filebuf raw;
    ASSERT_NE(raw.OpenRaw(path), nullptr);
    std::string stored{std::istreambuf_iterator<char>(&raw), std::istreambuf_iterator<char>()};
    EXPECT_EQ(stored, ScratchDir::Read(path));
}

TEST(BlockCompressed, DamagedBlocksEndTheContent) {
    ScratchDir dir;
    const std::string path = (dir / "data.kvc").string();
    const std::string content = Payload(10000, false);
    WriteBlocks(path, content);
    const std::string good = ScratchDir::Read(path);
    const std::size_t second = 8 + 4 + v5r::blockfile::ReadHeader(good.data() + 8).stored;
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t readable;
        std::streamoff insideDamage;
    };
    std::string truncated = good.substr(0, good.size() - 5);
    std::string huge = good;
    huge[second] = '\xFF';
    huge[second + 1] = '\xFF';
    std::string garbled = good;
    garbled[second + 6] = static_cast<char>(garbled[second + 6] ^ 0x3C);
    std::string headerCut = good.substr(0, second + 2);
    const Case cases[] = {
        {"last block truncated", truncated, 8192, 9000},
        {"stored length beyond a block", huge, 4096, 5000},
        {"zlib stream damaged", garbled, 4096, 5000},
        {"header cut short", headerCut, 4096, 5000},
    };
    for (const Case& c : cases) {
        const std::string file = dir.Write("damaged.kvc", c.bytes).string();
        EXPECT_EQ(ReadStreamFile(file), content.substr(0, c.readable)) << c.what;
        V5R_Fstream in(file, ios_base::in | ios_base::binary);
        in.seekg(c.insideDamage);
        EXPECT_TRUE(in.fail()) << c.what;
    }
}

}  // namespace
