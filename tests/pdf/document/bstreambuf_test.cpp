/*
 * Checks a stream buffer that either grows its own memory or works over a caller's fixed array,
 * driven directly and through standard streams. Reading and writing share the bytes but keep
 * separate positions, so the tests move one position and then look at the other. Failures arrive
 * as exceptions, which ErrorOf turns into text to compare.
 */
#include "pdf/document/bstreambuf.h"

#include <gtest/gtest.h>

#include <istream>
#include <ostream>
#include <string>

#include "support/core/V5R_Exception.h"

namespace {

std::string ErrorOf(auto&& action) {
    try {
        action();
    } catch (const V5R_EXCEPTION& e) {
        return e.what();
    }
    return "";
}

TEST(bstreambuf, GrowsOnceAndKeepsEveryByte) {
    bstreambuf buffer;
    std::ostream out(&buffer);
    // One byte more than 262144, which is half of the capacity expected below.
    std::string bytes(262145, '\0');
    // Because 7 is odd, the low byte takes all 256 values before it repeats, so a byte shifted by
    // a few places shows.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good());
    EXPECT_EQ(buffer.capacity(), 524288);
    EXPECT_EQ(static_cast<std::size_t>(out.tellp()), bytes.size());
    EXPECT_EQ(std::string(buffer.data(), bytes.size()), bytes);
}

TEST(bstreambuf, FixedBufferNeverGrows) {
    char memory[4] = {};
    bstreambuf buffer(memory, sizeof memory);
    EXPECT_EQ(buffer.sputn("abcd", 4), 4);
    EXPECT_EQ(ErrorOf([&] { buffer.sputc('e'); }), "bstreambuf::overflow()");
    EXPECT_EQ(ErrorOf([&] { buffer.Grow(8); }), "bstreambuf::overflow()");
    EXPECT_EQ(std::string(memory, 4), "abcd");
}

TEST(bstreambuf, ReadingPastTheEndThrowsButPeekingGivesEndOfFile) {
    char memory[] = {'x', 'y'};
    bstreambuf buffer(memory, sizeof memory);
    EXPECT_EQ(buffer.sbumpc(), 'x');
    EXPECT_EQ(buffer.sbumpc(), 'y');
    // sgetc only looks and reports the end; sbumpc has to consume a byte and throws.
    EXPECT_EQ(buffer.sgetc(), std::char_traits<char>::eof());
    EXPECT_EQ(ErrorOf([&] { buffer.sbumpc(); }), "bstreambuf::uflow()");
    std::istream in(&buffer);
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
}

TEST(bstreambuf, SeeksToAnyPositionUpToTheEndInTheNamedArea) {
    char memory[] = "0123456789";
    // The length 10 leaves out the literal's terminating zero.
    bstreambuf buffer(memory, 10);
    std::istream in(&buffer);
    in.seekg(7);
    EXPECT_EQ(in.get(), '7');
    EXPECT_EQ(in.tellg(), 8);
    in.seekg(-3, std::ios::cur);
    EXPECT_EQ(in.get(), '5');
    // The end itself is a position: reading there finds the end of the data.
    in.seekg(0, std::ios::end);
    EXPECT_EQ(in.tellg(), 10);
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
    in.clear();

    // The write position moves on its own.
    EXPECT_EQ(buffer.pubseekoff(2, std::ios::beg, std::ios::out), 2);
    // Replaces the '2' at index 2, which the read position, set to 10 - 9 = 1, reaches second.
    buffer.sputc('X');
    EXPECT_EQ(buffer.pubseekoff(0, std::ios::cur, std::ios::in), 10);
    EXPECT_EQ(buffer.pubseekoff(-9, std::ios::end, std::ios::in), 1);
    EXPECT_EQ(buffer.sbumpc(), '1');
    EXPECT_EQ(buffer.sbumpc(), 'X');

    EXPECT_EQ(ErrorOf([&] { buffer.pubseekoff(11, std::ios::beg, std::ios::in); }),
              "bstreambuf::seekoff()");
    EXPECT_EQ(ErrorOf([&] { buffer.pubseekoff(-1, std::ios::beg, std::ios::out); }),
              "bstreambuf::seekoff()");
    EXPECT_EQ(ErrorOf([&] { buffer.pubseekoff(1, std::ios::end, std::ios::in | std::ios::out); }),
              "bstreambuf::seekoff()");
}

TEST(bstreambuf, BothAreasMoveTogetherWhenTheModeNamesBoth) {
    bstreambuf buffer;
    // Without a mode, pubseekpos names both areas.
    EXPECT_EQ(buffer.pubseekpos(100), 100);
    buffer.sputc('Z');
    EXPECT_EQ(buffer.pubseekoff(0, std::ios::cur, std::ios::in), 100);
    EXPECT_EQ(buffer.sbumpc(), 'Z');
    EXPECT_EQ(buffer.pubseekoff(0, std::ios::end), bstreambuf::kInitialCapacity);
}

}  // namespace
