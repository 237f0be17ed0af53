#include "platform/shell/DesktopShortcuts.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "platform/shell/TempFiles.h"

namespace platform::shell {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kExtension = ".desktop";
constexpr std::size_t kMaxComponent = 255;

// The escapes of a desktop entry's string values.
std::string EscapeValue(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == ' ' && i == 0) {
            out += "\\s";
        } else {
            out += c;
        }
    }
    return out;
}

char Unescaped(char c) {
    switch (c) {
        case 's':
            return ' ';
        case 'n':
            return '\n';
        case 't':
            return '\t';
        case 'r':
            return '\r';
        default:
            return c;
    }
}

std::string UnescapeValue(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool escape = text[i] == '\\' && i + 1 < text.size();
        out += escape ? Unescaped(text[++i]) : text[i];
    }
    return out;
}

// One argument of an Exec value: double-quoted, with the characters the Desktop Entry
// Specification reserves inside quotes escaped, and '%' doubled so it is never a field code.
std::string QuoteArgument(const std::string& argument) {
    std::string out = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        out += c;
        if (c == '%') out += '%';
    }
    return out + "\"";
}

// A read-only file (no write permission for its owner) is left alone, also by a user who could
// write it anyway.
bool IsWritableRegularFile(const fs::directory_entry& entry) {
    struct stat status {};
    if (lstat(entry.path().c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    return (status.st_mode & S_IWUSR) != 0;
}

bool EndsWith(const std::string& text, std::string_view tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

DesktopShortcuts::DesktopShortcuts(fs::path folder) : folder_(std::move(folder)) {}

std::string DesktopShortcuts::ExecValue(const std::vector<std::string>& command) {
    std::string value;
    for (const std::string& argument : command) {
        if (!value.empty()) value += ' ';
        value += QuoteArgument(argument);
    }
    return EscapeValue(value);
}

std::optional<std::vector<std::string>> DesktopShortcuts::ParseExec(const std::string& value) {
    const std::string text = UnescapeValue(value);
    std::vector<std::string> command;
    std::string current;
    bool inWord = false;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 1 < text.size() && text[i + 1] == '%') {
            current += '%';
            inWord = true;
            ++i;
        } else if (quoted && c == '\\' && i + 1 < text.size()) {
            current += text[++i];
        } else if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) command.push_back(current);
            current.clear();
            inWord = false;
        } else {
            current += c;
            inWord = true;
        }
    }
    if (quoted) return std::nullopt;
    if (inWord) command.push_back(current);
    if (command.empty()) return std::nullopt;
    return command;
}

std::string DesktopShortcuts::EntryText(const DesktopShortcut& shortcut) {
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    text += "Name=" + EscapeValue(shortcut.name) + "\n";
    if (!shortcut.description.empty())
        text += "Comment=" + EscapeValue(shortcut.description) + "\n";
    text += "Exec=" + ExecValue(shortcut.command) + "\n";
    if (!shortcut.icon.empty()) text += "Icon=" + EscapeValue(shortcut.icon) + "\n";
    text += "Terminal=false\n";
    return text;
}

std::optional<DesktopShortcut> DesktopShortcuts::Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    DesktopShortcut shortcut;
    shortcut.file = file;
    std::string line;
    std::string group;
    std::string type;
    std::optional<std::string> exec;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            group = line;
            continue;
        }
        if (group != "[Desktop Entry]") continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string key = line.substr(0, equals);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        std::size_t start = equals + 1;
        while (start < line.size() && line[start] == ' ') ++start;
        const std::string value = line.substr(start);
        if (key == "Type") type = value;
        if (key == "Name") shortcut.name = UnescapeValue(value);
        if (key == "Comment") shortcut.description = UnescapeValue(value);
        if (key == "Icon") shortcut.icon = UnescapeValue(value);
        if (key == "Exec") exec = value;
    }
    if (type != "Application" || !exec) return std::nullopt;
    std::optional<std::vector<std::string>> command = ParseExec(*exec);
    if (!command) return std::nullopt;
    shortcut.command = std::move(*command);
    return shortcut;
}

std::vector<DesktopShortcut> DesktopShortcuts::Scan() const {
    std::vector<DesktopShortcut> shortcuts;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_, error)) {
        if (!EndsWith(entry.path().filename().string(), kExtension)) continue;
        if (!IsWritableRegularFile(entry)) continue;
        if (std::optional<DesktopShortcut> shortcut = Read(entry.path())) {
            shortcuts.push_back(std::move(*shortcut));
        }
    }
    return shortcuts;
}

fs::path DesktopShortcuts::FileFor(const std::string& name) const {
    std::string component;
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        component += (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f) ? '_' : c;
    }
    if (component.empty() || component == "." || component == "..") component = "_";
    if (!EndsWith(component, kExtension)) {
        if (component.size() > kMaxComponent - kExtension.size()) {
            component.resize(kMaxComponent - kExtension.size());
        }
        component += kExtension;
    }
    return folder_ / component.substr(0, kMaxComponent);
}

void DesktopShortcuts::Write(const DesktopShortcut& shortcut, const fs::path& target) const {
    const fs::path temporary = CreateUniqueFile(folder_, ".shortcut-", ".tmp");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << EntryText(shortcut);
        out.close();
        if (!out) {
            fs::remove(temporary);
            throw std::system_error(EIO, std::generic_category(), "writing " + temporary.string());
        }
    }
    // Desktops start only launchers their user may execute.
    if (chmod(temporary.c_str(), 0755) != 0 ||
        std::rename(temporary.c_str(), target.c_str()) != 0) {
        const int failure = errno;
        fs::remove(temporary);
        throw std::system_error(failure, std::generic_category(), "writing " + target.string());
    }
}

fs::path DesktopShortcuts::Update(const std::string& name, const std::vector<std::string>& command,
                                  const std::string& description, const std::string& icon) {
    const fs::path wanted = FileFor(name);
    std::optional<fs::path> kept;
    for (DesktopShortcut& shortcut : Scan()) {
        if (shortcut.command != command) continue;
        if (kept) {
            std::error_code ignored;
            fs::remove(shortcut.file, ignored);
            continue;
        }
        shortcut.name = name;
        shortcut.description = description;
        if (!icon.empty()) shortcut.icon = icon;
        Write(shortcut, shortcut.file);
        kept = shortcut.file;
    }
    if (!kept) {
        Write({wanted, name, description, icon, command}, wanted);
        return wanted;
    }
    std::error_code error;
    if (*kept == wanted || fs::exists(wanted, error)) return *kept;
    fs::rename(*kept, wanted, error);
    return error ? *kept : wanted;
}

int DesktopShortcuts::RemoveFor(const std::string& program) {
    int removed = 0;
    for (const DesktopShortcut& shortcut : Scan()) {
        if (shortcut.command.front() != program) continue;
        std::error_code error;
        if (fs::remove(shortcut.file, error)) ++removed;
    }
    return removed;
}

}  // namespace platform::shell
