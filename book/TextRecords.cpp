/*
 * Reads and checks the text files' lines one at a time. A section reader asks NextIsRecord, which
 * only peeks, and then takes the line with ReadRecordLine, whose bounded loop keeps one endless
 * line from filling the memory. CheckRecordText is the writing side: it refuses a text that those
 * two would read back differently.
 */
#include "book/TextRecords.h"

#include <algorithm>

#include "support/core/V5R_Exception.h"

namespace Kv {

namespace {

// As std::getline, but a line longer than kMaxRecordLine throws instead of growing on.
bool GetBoundedLine(std::istream& in, std::string& line) {
    // The true keeps leading blanks, which belong to the line.
    const std::istream::sentry sentry(in, true);
    if (!sentry) return false;
    std::ios_base::iostate state = std::ios_base::goodbit;
    bool tooLong = false;
    try {
        std::streambuf& buffer = *in.rdbuf();
        for (;;) {
            const int c = buffer.sbumpc();
            if (c == std::char_traits<char>::eof()) {
                state |= std::ios_base::eofbit;
                break;
            }
            if (c == '\n') break;
            // Tested after the line break, so a line of exactly kMaxRecordLine bytes still passes.
            if (line.size() == kMaxRecordLine) {
                tooLong = true;
                break;
            }
            line.push_back(static_cast<char>(c));
        }
    } catch (...) {
        // As the stream's own extractors do: a failure of the source marks the stream bad.
        in.setstate(std::ios_base::badbit);
        return false;
    }
    // Thrown outside the try block, whose catch-all would swallow it.
    if (tooLong) {
        in.setstate(std::ios_base::failbit);
        throw V5R_EXCEPTION("ReadRecordLine(). A line longer than " +
                            std::to_string(kMaxRecordLine) + " bytes");
    }
    in.setstate(state);
    // A last line without a line break counts as read; an empty line counts only when its break
    // was there.
    return !line.empty() || !(state & std::ios_base::eofbit);
}

}  // namespace

bool ReadRecordLine(std::istream& in, std::string& line) {
    line.clear();
    if (!GetBoundedLine(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool NextIsRecord(std::istream& in) {
    const int next = in.peek();
    return next != std::char_traits<char>::eof() && next != '*';
}

bool IsGarbled(const std::string& line) {
    return std::any_of(line.begin(), line.end(), [](char c) {
        // Unsigned, so that bytes from 0x80 up do not compare as negative and count as control
        // codes.
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t') || byte == 0x7F;
    });
}

void CheckRecordText(const std::string& text, const char* context, bool fieldOfRecord,
                     bool mayBeEmpty) {
    const char* fault = nullptr;
    if (text.find_first_of("\r\n") != std::string::npos) {
        fault = "a line break";
    } else if (!text.empty() && text.front() == '*') {
        fault = "a leading '*'";
    } else if (!mayBeEmpty && text.empty()) {
        fault = "an empty text";
    } else if (fieldOfRecord && text.find('|') != std::string::npos) {
        fault = "a '|'";
    }
    if (!fault) return;
    throw V5R_EXCEPTION(std::string(context) + ". Cannot be written with " + fault + ": \"" + text +
                        "\"");
}

}  // namespace Kv
