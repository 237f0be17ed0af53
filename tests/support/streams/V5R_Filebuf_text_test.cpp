// Text mode and the enciphered kind of V5R_Filebuf.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/core/FontEncoding.h"
#include "support/streams/StreamSettings.h"
#include "support/streams/V5R_Fstream.h"
#include "tests/testing/ScratchDir.h"
#include "tests/testing/StreamFiles.h"

namespace {

using std::ios_base;
using varolis::testing::ReadAll;
using varolis::testing::ReadStreamFile;
using varolis::testing::ScratchDir;
using varolis::testing::WriteStreamFile;

constexpr ios_base::openmode kReadText = ios_base::in;
constexpr ios_base::openmode kReadBinary = ios_base::in | ios_base::binary;

TEST(V5R_FilebufText, LineEndsBecomeLineFeeds) {
    struct Case {
        std::string stored;
        std::string read;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", "a\nb\n"}, {"a\rb\r", "a\nb\n"}, {"a\nb", "a\nb"},
        {"\r\r\n\n", "\n\n\n"},   {"x\r", "x\n"},       {"\r", "\n"},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.Write("t.txt", c.stored).string();
        EXPECT_EQ(ReadStreamFile(path, kReadText), c.read);
        EXPECT_EQ(ReadStreamFile(path, kReadBinary), c.stored);
    }
}

TEST(V5R_FilebufText, CrLfStraddlingTwoFillsIsOneLineFeed) {
    ScratchDir dir;
    // The first fill takes 8 header bytes, the next ones 16383: put the CR last in a fill.
    for (std::size_t crAt : {std::size_t{7}, std::size_t{8 + 16382}, std::size_t{8 + 16383}}) {
        std::string stored(crAt, 'x');
        stored += "\r\nend";
        const std::string path = dir.Write("t.txt", stored).string();
        EXPECT_EQ(ReadStreamFile(path, kReadText), std::string(crAt, 'x') + "\nend") << crAt;
    }
}

TEST(V5R_FilebufText, WritingExpandsLineFeeds) {
    ScratchDir dir;
    const std::string path = (dir / "w.txt").string();
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "line " + std::to_string(i) + "\n";
    WriteStreamFile(path, text, ios_base::out);
    std::string expected;
    for (int i = 0; i < 5000; ++i) expected += "line " + std::to_string(i) + "\r\n";
    EXPECT_EQ(ScratchDir::Read(path), expected);
    EXPECT_EQ(ReadStreamFile(path, kReadText), text);
}

TEST(V5R_FilebufText, PositionsCountSourceBytesAndSeekBack) {
    ScratchDir dir;
    const std::string stored = "ab\r\ncd\nef\rgh";
    const std::string path = dir.Write("t.txt", stored).string();
    V5R_Fstream in(path, kReadText);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "ab");
    EXPECT_EQ(static_cast<std::streamoff>(in.tellg()), 4);
    std::getline(in, line);
    EXPECT_EQ(line, "cd");
    const std::streampos afterCd = in.tellg();
    EXPECT_EQ(static_cast<std::streamoff>(afterCd), 7);
    std::getline(in, line);
    EXPECT_EQ(static_cast<std::streamoff>(in.tellg()), 10);
    in.seekg(afterCd);
    std::getline(in, line);
    EXPECT_EQ(line, "ef");
    in.seekg(3);  // between CR and LF: the LF alone ends an empty line
    std::getline(in, line);
    EXPECT_EQ(line, "");
    EXPECT_EQ(static_cast<std::streamoff>(in.tellg()), 4);
}

TEST(V5R_FilebufText, TellpCountsTheExpandedBytes) {
    ScratchDir dir;
    V5R_Fstream out((dir / "w.txt").string(), ios_base::out);
    out << "ab\ncd\n";
    EXPECT_EQ(static_cast<std::streamoff>(out.tellp()), 8);
}

TEST(V5R_FilebufText, AppendingTextAddsToTheEnd) {
    ScratchDir dir;
    const std::string path = dir.Write("log.txt", "1 first\r\n").string();
    WriteStreamFile(path, "2 second\n", ios_base::out | ios_base::app);
    EXPECT_EQ(ScratchDir::Read(path), "1 first\r\n2 second\r\n");
}

class V5R_FilebufEnciphered : public ::testing::Test {
protected:
    void TearDown() override { v5r::SetCipherKey(savedKey_); }

    ScratchDir dir_;
    std::string savedKey_ = v5r::GetCipherKey();
};

TEST_F(V5R_FilebufEnciphered, WritesHeaderAndReadsBackThePayload) {
    const std::string path = (dir_ / "e.kv").string();
    std::string payload;
    for (int i = 0; i < 3000; ++i) payload += "record " + std::to_string(i) + "|";
    WriteStreamFile(path, payload, ios_base::out | ios_base::binary, V5R_Filebuf::kEnciphered);

    const std::string stored = ScratchDir::Read(path);
    ASSERT_EQ(stored.size(), payload.size() + 8);
    EXPECT_EQ(stored.substr(0, 8), std::string("_KV_\0\0\2\0", 8));
    EXPECT_EQ(stored.find("record"), std::string::npos);

    V5R_Fstream in(path, kReadBinary);
    EXPECT_EQ(in.rdbuf()->GetCurrentKind(), V5R_Filebuf::kEnciphered);
    EXPECT_EQ(in.rdbuf()->GetFileSize(), static_cast<std::int64_t>(payload.size()));
    EXPECT_EQ(ReadAll(in), payload);

    V5R_Filebuf raw;
    ASSERT_TRUE(raw.OpenRaw(path));
    std::string rawBytes(stored.size(), '\0');
    EXPECT_EQ(raw.sgetn(rawBytes.data(), static_cast<std::streamsize>(rawBytes.size())),
              static_cast<std::streamsize>(stored.size()));
    EXPECT_EQ(rawBytes, stored);
}

TEST_F(V5R_FilebufEnciphered, SeeksCountPayloadBytes) {
    const std::string path = (dir_ / "e.kv").string();
    std::string payload(40000, '\0');
    std::mt19937 random(9);
    for (char& c : payload) c = static_cast<char>(random());
    WriteStreamFile(path, payload, ios_base::out | ios_base::binary, V5R_Filebuf::kEnciphered);

    V5R_Fstream in(path, kReadBinary);
    in.seekg(0, ios_base::end);
    EXPECT_EQ(static_cast<std::streamoff>(in.tellg()), 40000);
    for (std::streamoff target :
         {std::streamoff{39999}, std::streamoff{17}, std::streamoff{20000}}) {
        in.seekg(target);
        EXPECT_EQ(in.get(), static_cast<unsigned char>(payload[static_cast<std::size_t>(target)]));
    }
}

TEST_F(V5R_FilebufEnciphered, TextModeAndAnEmptyPayload) {
    const std::string path = (dir_ / "e.txt").string();
    WriteStreamFile(path, "one\ntwo\n", ios_base::out, V5R_Filebuf::kEnciphered);
    EXPECT_EQ(ScratchDir::Read(path).size(), 8u + 10u);
    EXPECT_EQ(ReadStreamFile(path, kReadText), "one\ntwo\n");
    EXPECT_EQ(ReadStreamFile(path, kReadBinary), "one\r\ntwo\r\n");

    const std::string empty = (dir_ / "empty.kv").string();
    WriteStreamFile(empty, "", ios_base::out | ios_base::binary, V5R_Filebuf::kEnciphered);
    V5R_Fstream in(empty, kReadBinary);
    EXPECT_EQ(in.rdbuf()->GetFileSize(), 0);
    in.seekg(0, ios_base::end);
    EXPECT_EQ(static_cast<std::streamoff>(in.tellg()), 0);
}

TEST_F(V5R_FilebufEnciphered, TheKeySettingAndTheVersionWordSelectTheTransform) {
    const std::string payload = "the same payload under two keys";
    const std::string first = (dir_ / "a.kv").string();
    const std::string second = (dir_ / "b.kv").string();
    WriteStreamFile(first, payload, ios_base::out | ios_base::binary, V5R_Filebuf::kEnciphered);
    v5r::SetCipherKey("another installation");
    WriteStreamFile(second, payload, ios_base::out | ios_base::binary, V5R_Filebuf::kEnciphered);
    EXPECT_NE(ScratchDir::Read(first), ScratchDir::Read(second));
    EXPECT_EQ(ReadStreamFile(second, kReadBinary), payload);
    EXPECT_NE(ReadStreamFile(first, kReadBinary), payload);

    std::string version1 = ScratchDir::Read(second);
    version1[6] = 1;
    const std::string other = dir_.Write("v1.kv", version1).string();
    EXPECT_NE(ReadStreamFile(other, kReadBinary), payload);
}

TEST_F(V5R_FilebufEnciphered, PdfFilesAreMarkedAndStayPlain) {
    const std::string path = dir_.Write("a.pdf", "%PDF-1.4\n%%EOF\n").string();
    V5R_Fstream in(path, kReadBinary);
    EXPECT_TRUE(in.rdbuf()->IsPdf());
    EXPECT_EQ(in.rdbuf()->GetCurrentKind(), V5R_Filebuf::kPlain);
    EXPECT_EQ(ReadAll(in), "%PDF-1.4\n%%EOF\n");
}

TEST_F(V5R_FilebufEnciphered, AppendingToAnExistingFileIsRefused) {
    const std::string path = dir_.Write("plain.txt", "existing").string();
    V5R_Fstream out;
    out.rdbuf()->SetOutputKind(V5R_Filebuf::kEnciphered);
    out.open(path, ios_base::out | ios_base::app);
    EXPECT_FALSE(out.is_open());
    EXPECT_EQ(ScratchDir::Read(path), "existing");
}

}  // namespace

namespace {

TEST(V5R_FilebufText, AttachedEncodingRecodesTextBytes) {
    ScratchDir dir;
    // MacRoman: 0x8E eacute, 0xDE the fi ligature; CR LF still ends the line.
    const std::string path = dir.Write("mac.txt", "caf\x8E\r\n\xDEne").string();
    V5R_Fstream in(path, ios_base::in);
    in.rdbuf()->AttachEncoding(v5r::FontEncoding::kMacRoman, 1);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "caf\xE9");
    EXPECT_EQ(static_cast<std::streamoff>(in.tellg()), 6);
    std::getline(in, line);
    EXPECT_EQ(line, "fine");

    // The other way: WinAnsi text into MacRoman codes.
    const std::string win = dir.Write("win.txt", std::string(20000, 'x') + "caf\xE9").string();
    V5R_Fstream back(win, ios_base::in);
    back.rdbuf()->AttachEncoding(v5r::FontEncoding::kMacRoman, 2);
    std::string all;
    std::getline(back, all);
    EXPECT_EQ(all, std::string(20000, 'x') + "caf\x8E");
}

}  // namespace

namespace {

TEST(V5R_FilebufText, LinePositionsHoldAcrossFillsWithMixedLineEnds) {
    ScratchDir dir;
    std::mt19937 random(21);
    const char* ends[] = {"\r\n", "\n", "\r"};
    std::string stored;
    std::vector<std::string> lines;
    while (stored.size() < 120000) {
        // Not empty: a lone CR and an empty LF line would read as one CR LF.
        std::string line(1 + random() % 90, 'a');
        for (char& c : line) c = static_cast<char>('a' + random() % 26);
        lines.push_back(line);
        stored += line;
        stored += ends[random() % 3];
    }
    const std::string path = dir.Write("mixed.txt", stored).string();

    V5R_Fstream in(path, ios_base::in);
    std::vector<std::streamoff> starts;
    std::string line;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        starts.push_back(in.tellg());
        ASSERT_TRUE(std::getline(in, line));
        ASSERT_EQ(line, lines[i]) << i;
    }
    EXPECT_FALSE(std::getline(in, line));
    in.clear();
    for (int n = 0; n < 300; ++n) {
        const std::size_t i = random() % lines.size();
        in.seekg(starts[i]);
        ASSERT_TRUE(std::getline(in, line));
        EXPECT_EQ(line, lines[i]) << i;
    }
}

TEST(V5R_FilebufText, ReadingThenWritingInTextMode) {
    ScratchDir dir;
    const std::string path = dir.Write("rw.txt", "first\r\nsecond\r\n").string();
    V5R_Fstream both(path, ios_base::in | ios_base::out);
    std::string line;
    std::getline(both, line);
    EXPECT_EQ(line, "first");
    both << "SECOND\n";
    both.close();
    EXPECT_TRUE(both.good());
    EXPECT_EQ(ScratchDir::Read(path), "first\r\nSECOND\r\n");
}

TEST(V5R_FilebufText, AnEmptyFileOpenedForReadAndWriteGetsTheHeaderOfItsKind) {
    ScratchDir dir;
    const std::string path = (dir / "new.kv").string();
    V5R_Fstream both;
    both.rdbuf()->SetOutputKind(V5R_Filebuf::kEnciphered);
    both.open(path, ios_base::in | ios_base::out | ios_base::trunc | ios_base::binary);
    ASSERT_TRUE(both.is_open());
    both << "payload";
    both.seekg(0);
    std::string back;
    std::getline(both, back);
    EXPECT_EQ(back, "payload");
    both.clear();
    both.close();
    EXPECT_TRUE(both.good());
    EXPECT_EQ(ScratchDir::Read(path).substr(0, 4), "_KV_");
    EXPECT_EQ(ReadStreamFile(path, kReadBinary), "payload");
}

}  // namespace
