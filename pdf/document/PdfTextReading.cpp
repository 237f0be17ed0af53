/*
 * Reads lines and skips filler straight from the stream's buffer, one byte at a time. The skipping
 * functions peek before they take a byte, so the first byte of the next token stays in the stream
 * for the caller.
 */
#include "pdf/document/PdfTextReading.h"

bool IsPdfDelimiter(int c) {
    // The end-of-file value is negative and so counts as a delimiter too.
    if (c <= 32 || c >= 127) return true;
    switch (c) {
        case '%':
        case '(':
        case ')':
        case '/':
        case '<':
        case '>':
        case '[':
        case ']':
        case '{':
        case '}':
            return true;
        default:
            return false;
    }
}

std::string ReadLine(std::istream& in, std::size_t maxBytes) {
    std::string line;
    std::streambuf* buffer = in.rdbuf();
    if (!buffer || !in.good()) return line;
    while (line.size() < maxBytes) {
        int c = buffer->sgetc();
        if (c == std::char_traits<char>::eof()) {
            // Reading the buffer directly sets no flags, so the end is noted here; the bytes read
            // so far are still returned.
            in.setstate(std::ios::eofbit);
            return line;
        }
        buffer->sbumpc();
        if (c == '\n') return line;
        if (c == '\r') {
            if (buffer->sgetc() == '\n') buffer->sbumpc();
            return line;
        }
        line.push_back(static_cast<char>(c));
    }
    // The limit was reached before a line end was seen, so nothing beyond maxBytes is consumed.
    return line;
}

std::string ReadTrimmedLine(std::istream& in, std::size_t maxBytes) {
    std::string line = ReadLine(in, maxBytes);
    while (!line.empty() && IsPdfWhiteSpace(static_cast<unsigned char>(line.back()))) {
        line.pop_back();
    }
    return line;
}

void SkipWhiteSpace(std::istream& in) {
    while (in.good()) {
        int c = PeekByte(in);
        if (c == std::char_traits<char>::eof() || !IsPdfWhiteSpace(c)) return;
        GetByte(in);
    }
}

void SkipWhiteSpaceAndComments(std::istream& in) {
    while (in.good()) {
        int c = PeekByte(in);
        if (c == std::char_traits<char>::eof()) return;
        if (c == '%') {
            // A whole comment goes, however long: a cut-off tail would be read as tokens.
            while (in.good()) {
                int d = GetByte(in);
                // The LF of a CR LF is left for the next round, which skips it as white space.
                if (d == '\n' || d == '\r' || d == std::char_traits<char>::eof()) break;
            }
            continue;
        }
        if (!IsPdfWhiteSpace(c)) return;
        GetByte(in);
    }
}
