/*
 * Exercises V5R_Fstream on files whose bytes the tests know: round trips, seeks, open modes, path
 * lookup, closing, reopening and announced ranges. Files are made in a ScratchDir local to the
 * test, so the tests share no state. Pattern supplies data in which a wrong offset shows. The
 * range tests first announce with RequestRange, then seek in the same order; those for exact
 * ranges also use in_avail to see how much one fill brought.
 */
#include "support/streams/V5R_Fstream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>

#include "support/core/V5R_Exception.h"
#include "tests/testing/ScratchDir.h"
#include "tests/testing/StreamFiles.h"

namespace {

using std::ios_base;
using varolis::testing::ReadAll;
using varolis::testing::ReadStreamFile;
using varolis::testing::ScratchDir;
using varolis::testing::WriteStreamFile;

constexpr ios_base::openmode kReadBinary = ios_base::in | ios_base::binary;
constexpr ios_base::openmode kWriteBinary = ios_base::out | ios_base::binary;

// The fixed seed gives the same bytes on each run, so a failure can be repeated. Any byte value
// can occur, which is why the tests cast to unsigned char before comparing with get(): a signed
// char 0xFF would equal EOF.
std::string Pattern(std::size_t length, unsigned seed = 1) {
    std::mt19937 random(seed);
    std::string bytes(length, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

TEST(V5R_Fstream, BinaryRoundTripAcrossManyBuffers) {
    ScratchDir dir;
    const std::string path = (dir / "data.bin").string();
    const std::string bytes = Pattern(100000);
    WriteStreamFile(path, bytes, kWriteBinary);
    EXPECT_EQ(ScratchDir::Read(path), bytes);
    EXPECT_EQ(ReadStreamFile(path, kReadBinary), bytes);

    V5R_Fstream in(path, kReadBinary);
    EXPECT_EQ(in.rdbuf()->GetFileSize(), 100000);
    EXPECT_EQ(in.rdbuf()->GetCurrentKind(), V5R_Filebuf::kPlain);
}

TEST(V5R_Fstream, SeeksFromEveryDirectionInsideAndOutsideTheBuffer) {
    ScratchDir dir;
    const std::string bytes = Pattern(50000, 7);
    const std::string path = dir.Write("data.bin", bytes).string();
    V5R_Fstream in(path, kReadBinary);
    const std::streamoff targets[] = {0, 5, 16380, 16384, 49999, 3, 33000, 32999};
    for (std::streamoff target : targets) {
        in.seekg(target);
        ASSERT_EQ(static_cast<std::streamoff>(in.tellg()), target);
        EXPECT_EQ(in.get(), static_cast<unsigned char>(bytes[static_cast<std::size_t>(target)]))
            << target;
        EXPECT_EQ(static_cast<std::streamoff>(in.tellg()), target + 1);
    }
    in.seekg(-10, ios_base::end);
    EXPECT_EQ(static_cast<std::streamoff>(in.tellg()), 49990);
    EXPECT_EQ(in.get(), static_cast<unsigned char>(bytes[49990]));
    // get() moved the position to 49991, so 100 further is 50091, past the 50000 bytes. The seek
    // itself succeeds and only the read after it meets the end.
    in.seekg(100, ios_base::cur);
    EXPECT_EQ(static_cast<std::streamoff>(in.tellg()), 50091);
    EXPECT_EQ(in.get(), EOF);
    in.clear();
    // clear() took away the end-of-file state, so the failure seen below comes from this seek to
    // before the start.
    in.seekg(-1, ios_base::beg);
    EXPECT_TRUE(in.fail());
}

TEST(V5R_Fstream, MissingFileFailsWithFailAndBad) {
    ScratchDir dir;
    V5R_Fstream in((dir / "absent").string(), kReadBinary);
    EXPECT_FALSE(in.is_open());
    EXPECT_TRUE(in.fail());
    EXPECT_TRUE(in.bad());
    V5R_Fstream folder(dir.path().string(), kReadBinary);
    EXPECT_FALSE(folder.is_open());
}

TEST(V5R_Fstream, NamesFromBookDataFindFilesWhoseCaseDiffers) {
    ScratchDir dir;
    dir.Write("Books/S01/WP0001.KVF", "page");
    // Both the separators and the case differ from the name on disk. GetPath below must give the
    // name that was found, not the one asked for.
    const std::string windowsName = dir.path().string() + "\\books\\s01\\wp0001.kvf";
    V5R_Fstream in(windowsName, kReadBinary);
    ASSERT_TRUE(in.is_open());
    EXPECT_EQ(ReadAll(in), "page");
    EXPECT_EQ(in.rdbuf()->GetPath(), (dir / "Books/S01/WP0001.KVF").string());

    // notes.kvq does not exist yet: the folders take their spelling from disk, while the new file
    // keeps its name as given.
    V5R_Fstream out(dir.path().string() + "\\BOOKS\\s01\\notes.kvq", ios_base::out);
    ASSERT_TRUE(out.is_open());
    EXPECT_EQ(out.rdbuf()->GetPath(), (dir / "Books/S01/notes.kvq").string());
}

TEST(V5R_Fstream, OpenModesTruncateAppendAndReadWrite) {
    ScratchDir dir;
    const std::string path = dir.Write("f.txt", "0123456789").string();
    WriteStreamFile(path, "ab", kWriteBinary);
    EXPECT_EQ(ScratchDir::Read(path), "ab");
    // The plain out above cut the ten digits away and left "ab"; app keeps that and adds behind
    // it.
    WriteStreamFile(path, "cd", ios_base::out | ios_base::app | ios_base::binary);
    EXPECT_EQ(ScratchDir::Read(path), "abcd");

    // in|out needs an existing file and writes where the reader stands.
    V5R_Fstream missing((dir / "none").string(), ios_base::in | ios_base::out);
    EXPECT_FALSE(missing.is_open());
    V5R_Fstream both(path, ios_base::in | ios_base::out | ios_base::binary);
    ASSERT_TRUE(both.is_open());
    // Reading one byte puts the shared position at 1, so put replaces the b and "abcd" becomes
    // "aXcd".
    EXPECT_EQ(both.get(), 'a');
    both.put('X');
    both.seekg(0);
    EXPECT_EQ(ReadAll(both), "aXcd");
    both.clear();
    both.close();
    EXPECT_TRUE(both.good());
    EXPECT_EQ(ScratchDir::Read(path), "aXcd");
}

TEST(V5R_Fstream, WritesAfterASeekLandAtTheTarget) {
    ScratchDir dir;
    const std::string path = (dir / "f.bin").string();
    V5R_Fstream out(path, kWriteBinary);
    out << "hello world";
    out.seekp(6);
    EXPECT_EQ(static_cast<std::streamoff>(out.tellp()), 6);
    out << "W";
    // The W replaced the byte at 6 and left the length at 11, so the end is still 11 and the next
    // byte extends the file.
    out.seekp(0, ios_base::end);
    out << "!";
    out.close();
    ASSERT_TRUE(out.good());
    EXPECT_EQ(ScratchDir::Read(path), "hello World!");
}

TEST(V5R_Fstream, ShortFileIsPlainWithItsBytes) {
    ScratchDir dir;
    const std::string path = dir.Write("short", "_KV_").string();
    V5R_Fstream in(path, kReadBinary);
    EXPECT_EQ(in.rdbuf()->GetCurrentKind(), V5R_Filebuf::kPlain);
    EXPECT_EQ(ReadAll(in), "_KV_");
    const std::string empty = dir.Write("empty", "").string();
    EXPECT_EQ(ReadStreamFile(empty, kReadBinary), "");
}

TEST(V5R_Fstream, CloseReportsAFailedWrite) {
    // /dev/full opens like a file but refuses written bytes as a full disk does. Text this short
    // can wait in a buffer, so the loss may first show when close() flushes it.
    V5R_Fstream out("/dev/full", kWriteBinary);
    ASSERT_TRUE(out.is_open());
    out << "bytes that the device refuses";
    out.close();
    EXPECT_TRUE(out.fail());
    EXPECT_TRUE(out.bad());
}

TEST(V5R_Fstream, ClosingAStreamThatIsNotOpenSucceeds) {
    ScratchDir dir;
    V5R_Fstream never;
    never.close();
    EXPECT_TRUE(never.good());
    V5R_Fstream twice((dir / "file").string(), kWriteBinary);
    twice << "bytes";
    twice.close();
    twice.close();
    EXPECT_TRUE(twice.good());
    EXPECT_EQ(ScratchDir::Read(dir / "file"), "bytes");
    V5R_Filebuf buf;
    EXPECT_EQ(buf.close(), &buf);
}

TEST(V5R_Fstream, ReopenAndOpenLikeReadIndependently) {
    ScratchDir dir;
    const std::string bytes = Pattern(40000, 3);
    const std::string path = dir.Write("data.bin", bytes).string();
    V5R_Fstream first(path, kReadBinary);
    first.seekg(30000);
    V5R_Fstream second;
    second.open_like(first);
    ASSERT_TRUE(second.is_open());
    // open_like takes the file from first but not its position of 30000: second starts at 0.
    EXPECT_EQ(static_cast<std::streamoff>(second.tellg()), 0);
    EXPECT_EQ(ReadAll(second), bytes);
    EXPECT_EQ(first.get(), static_cast<unsigned char>(bytes[30000]));

    first.close();
    first.reopen();
    ASSERT_TRUE(first.good());
    EXPECT_EQ(ReadAll(first), bytes);

    V5R_Fstream writer((dir / "w").string(), kWriteBinary);
    writer.reopen();
    EXPECT_TRUE(writer.fail());
}

TEST(V5R_Fstream, AnnouncedRangesAreReadInOrderFromALocalFile) {
    ScratchDir dir;
    const std::string bytes = Pattern(60000, 5);
    const std::string path = dir.Write("data.bin", bytes).string();
    V5R_Fstream in(path, kReadBinary);
    const std::pair<std::streamoff, std::size_t> ranges[] = {{100, 50}, {40000, 20000}, {7, 3}};
    for (auto [offset, length] : ranges) EXPECT_EQ(in.rdbuf()->RequestRange(offset, length), 0);
    for (auto [offset, length] : ranges) {
        in.seekg(offset);
        std::string got(length, '\0');
        in.read(got.data(), static_cast<std::streamsize>(length));
        EXPECT_EQ(got, bytes.substr(static_cast<std::size_t>(offset), length));
    }
}

// Scattered records: a fill after reaching an announced range holds that range and no more
// (a whole buffer for a longer one), reading on past it gives the next bytes, and a seek to no
// announced range fills a whole buffer again.
TEST(V5R_Fstream, ExactRangesFillOnlyTheAnnouncedBytes) {
    ScratchDir dir;
    const std::string bytes = Pattern(60000, 6);
    const std::string path = dir.Write("data.bin", bytes).string();
    V5R_Fstream in(path, kReadBinary);
    in.rdbuf()->SetExactRanges(true);
    const std::pair<std::streamoff, std::streamsize> ranges[] = {
        {100, 50}, {30000, 1}, {20000, 20000}, {7, 3}};
    for (auto [offset, length] : ranges) EXPECT_EQ(in.rdbuf()->RequestRange(offset, length), 0);
    constexpr std::streamsize kFill = V5R_Filebuf::kBufferSize - 1;
    for (auto [offset, length] : ranges) {
        SCOPED_TRACE(offset);
        in.seekg(offset);
        EXPECT_EQ(in.get(), static_cast<unsigned char>(bytes[static_cast<std::size_t>(offset)]));
        // get() has taken one of the filled bytes: the range of 50 leaves 49 and the range of 1
        // leaves none. A range longer than kFill counts as kFill.
        EXPECT_EQ(in.rdbuf()->in_avail(), std::min(length, kFill) - 1);
        // Reading length + 99 bytes from offset + 1 ends 100 bytes past the range: for {100, 50}
        // that is bytes 101 to 249, so the fill after the range has to carry on without a gap.
        std::string got(static_cast<std::size_t>(length) + 99, '\0');
        in.read(got.data(), static_cast<std::streamsize>(got.size()));
        EXPECT_EQ(got, bytes.substr(static_cast<std::size_t>(offset) + 1, got.size()));
    }
    // 30000 was announced too, but the earlier seek used that range up, so coming back fills a
    // whole buffer.
    in.seekg(30000);
    EXPECT_EQ(in.get(), static_cast<unsigned char>(bytes[30000]));
    EXPECT_EQ(in.rdbuf()->in_avail(), kFill - 1);
}

// Ranges announced close behind one another come in one read: the seeks to the later ones land
// in what the first read brought. A wider gap, a range that the buffer cannot take whole, or
// one further back each start a read of their own.
TEST(V5R_Fstream, ExactRangesCloseTogetherComeInOneRead) {
    ScratchDir dir;
    const std::string bytes = Pattern(60000, 6);
    const std::string path = dir.Write("data.bin", bytes).string();
    V5R_Fstream in(path, kReadBinary);
    in.rdbuf()->SetExactRanges(true);
    constexpr std::streamoff kGap = V5R_Filebuf::kExactGap;
    // The first range ends at 1040 and the second begins 60 on; that one ends at 1140 and the
    // third begins kGap behind it, so one read runs to 1170 + kGap. The fourth begins kGap + 1
    // behind that end. The fifth begins only 19 bytes behind the fourth, but joined they would
    // take 10 + 19 + 16380 = 16409 bytes.
    const struct {
        std::streamoff offset;
        std::streamsize length;
        std::streamoff readEnd;  // where the bytes buffered after its seek end
    } ranges[] = {
        {1000, 40, 1170 + kGap},                     // joined by the next two
        {1100, 40, 1170 + kGap},                     // 60 bytes behind
        {1140 + kGap, 30, 1170 + kGap},              // exactly kGap behind
        {1171 + 2 * kGap, 10, 1181 + 2 * kGap},      // one byte too far: a read of its own
        {1200 + 2 * kGap, 16380, 17580 + 2 * kGap},  // together past the buffer's size
        {500, 10, 510},                              // further back
    };
    for (const auto& r : ranges) EXPECT_EQ(in.rdbuf()->RequestRange(r.offset, r.length), 0);
    for (const auto& r : ranges) {
        SCOPED_TRACE(r.offset);
        in.seekg(r.offset);
        EXPECT_EQ(in.get(), static_cast<unsigned char>(bytes[static_cast<std::size_t>(r.offset)]));
        // What is buffered runs from this seek's target to the end of the read that covers it: for
        // the second range 1170 + kGap - 1100 = 70 + kGap bytes, unless a full buffer is less.
        const std::streamsize buffered =
            std::min<std::streamsize>(r.readEnd - r.offset, V5R_Filebuf::kBufferSize - 1);
        EXPECT_EQ(in.rdbuf()->in_avail(), buffered - 1);
        std::string got(static_cast<std::size_t>(r.length) - 1, '\0');
        in.read(got.data(), static_cast<std::streamsize>(got.size()));
        EXPECT_EQ(got, bytes.substr(static_cast<std::size_t>(r.offset) + 1, got.size()));
    }
}

TEST(V5R_Fstream, UrlsAreNeverOpenedForWriting) {
    V5R_Fstream out("http://127.0.0.1:1/x.pdf", kWriteBinary);
    EXPECT_FALSE(out.is_open());
    EXPECT_TRUE(out.bad());
}

}  // namespace
