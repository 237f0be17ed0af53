#pragma once
// Line and white-space reading shared by the lexer, the cross-reference table and the opener.

#include <cstddef>
#include <istream>
#include <string>

// istream::peek and istream::get without their sentries, which cost more than the byte: the
// same byte and the same state flags, read from the stream's buffer. A stream not good fails;
// the end of the data sets atEnd; a buffer that throws sets badbit, and failbit with it where
// get would.
template <typename Read>
int ReadByte(std::istream& in, Read read, std::ios::iostate atEnd, std::ios::iostate onThrow) {
    constexpr int kEnd = std::char_traits<char>::eof();
    if (!in.good()) {
        in.setstate(std::ios::failbit);
        return kEnd;
    }
    try {
        const int c = read(*in.rdbuf());
        if (c == kEnd) in.setstate(atEnd);
        return c;
    } catch (...) {
        in.setstate(onThrow);
        return kEnd;
    }
}

inline int PeekByte(std::istream& in) {
    return ReadByte(
        in, [](std::streambuf& buffer) { return buffer.sgetc(); }, std::ios::eofbit,
        std::ios::badbit);
}

inline int GetByte(std::istream& in) {
    return ReadByte(
        in, [](std::streambuf& buffer) { return buffer.sbumpc(); },
        std::ios::eofbit | std::ios::failbit, std::ios::badbit | std::ios::failbit);
}

// True for the white-space bytes: NUL, 9 to 13 and 32.
inline bool IsPdfWhiteSpace(int c) { return c == ' ' || c == 0 || (c >= 9 && c <= 13); }

// True for the bytes that end a name or a keyword.
bool IsPdfDelimiter(int c);

// Reads bytes up to CR, LF or CR LF (the line end is consumed, not stored), keeping at most
// maxBytes of them; a longer line stops there, the rest staying in the stream.
std::string ReadLine(std::istream& in, std::size_t maxBytes = 255);

// ReadLine without the white space at the line's end.
std::string ReadTrimmedLine(std::istream& in, std::size_t maxBytes = 255);

// Skips white-space bytes until the next other byte or the end of the stream.
void SkipWhiteSpace(std::istream& in);

// Skips white space and comments (from '%' to the end of the line) alike.
void SkipWhiteSpaceAndComments(std::istream& in);
