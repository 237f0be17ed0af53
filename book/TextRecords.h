#pragma once
// The line scheme of the book model's text files (catalogue, book file): a header line
// "** Name **" opens a section; a list section reads lines while the next character is neither
// '*' nor the end of the file; fields are separated by '|'.

#include <charconv>
#include <cstddef>
#include <istream>
#include <string>
#include <system_error>

namespace Kv {

// No line of a real book, catalogue, notes or index text file comes near this length.
constexpr std::size_t kMaxRecordLine = 1024 * 1024;

// Reads one line; a trailing CR (files written on Windows) is dropped. False at the end of
// the stream with nothing read. Throws V5R_EXCEPTION for a line longer than kMaxRecordLine.
bool ReadRecordLine(std::istream& in, std::string& line);
// True when a further record line of the current list section follows.
bool NextIsRecord(std::istream& in);
// True when the line holds bytes no text line has (control codes other than the tab): what
// garbage written over a file leaves.
bool IsGarbled(const std::string& line);
// Throws V5R_EXCEPTION (the context and the offending text) for a text that would not read
// back as one record line: a line break, a leading '*' (it would end the section), an empty
// text where emptiness ends the section, or a '|' where the line is split into fields.
void CheckRecordText(const std::string& text, const char* context, bool fieldOfRecord,
                     bool mayBeEmpty = true);

// Reads the number at the start of a record line, after blanks, as a stream extraction does;
// whatever follows it on the line is skipped. False when the line does not start with a
// number of the type.
template <typename Number>
bool ParseLeadingNumber(const std::string& line, Number& out) {
    const char* first = line.data();
    const char* const last = first + line.size();
    while (first != last && (*first == ' ' || *first == '\t')) ++first;
    return std::from_chars(first, last, out).ec == std::errc();
}

}  // namespace Kv
