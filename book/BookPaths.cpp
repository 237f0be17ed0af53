#include "book/BookPaths.h"

#include <vector>

namespace Kv {

bool ResolveInside(const std::string& base, const std::string& relative, std::string& out) {
    std::string path = relative;
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    if (path.empty() || path.front() == '/' || path.find(':') != std::string::npos) return false;
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (parts.empty()) return false;
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    if (parts.empty()) return false;
    out = base;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += '/';
        out += parts[i];
    }
    return true;
}

std::size_t LastSeparatorOf(const std::string& path) {
    std::size_t position = path.rfind('\\');
    if (position == std::string::npos) position = path.rfind('/');
    if (position == std::string::npos) position = path.rfind(':');
    return position;
}

}  // namespace Kv
