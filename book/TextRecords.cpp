#include "book/TextRecords.h"

#include "support/core/V5R_Exception.h"

namespace Kv {

bool ReadRecordLine(std::istream& in, std::string& line) {
    line.clear();
    if (!std::getline(in, line) && line.empty()) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool NextIsRecord(std::istream& in) {
    const int next = in.peek();
    return next != std::char_traits<char>::eof() && next != '*';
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
