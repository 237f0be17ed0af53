/*
 * Writes, reads and maintains application launchers (.desktop files) in one folder. A launcher is
 * recognised by its command, not its file name: Scan parses the candidate files, Update compares
 * whole commands and RemoveFor compares the program alone. Writing goes through a finished
 * temporary file in the same folder, which Create moves to a free name and Write renames over an
 * existing one. ExecValue and ParseExec must stay inverse to each other, or Update would no longer
 * find the launchers it wrote.
 */
#include "platform/shell/DesktopShortcuts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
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
// How many numbered names a new shortcut tries after its own before it gives up.
constexpr int kMaxNumberedNames = 100;

// The escapes of a desktop entry's string values.
std::string EscapeValue(const std::string& text) {
    // A line break must not reach the file raw, as it would end the value and start a new line of
    // the entry. A blank needs its escape only in first place, where Read would skip it as padding
    // after the '='.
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
            // A doubled backslash ends up here and gives one backslash; an unknown escape gives
            // its letter without the backslash.
            return c;
    }
}

std::string UnescapeValue(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A lone backslash at the very end has nothing to escape and is kept as it is.
        const bool escape = text[i] == '\\' && i + 1 < text.size();
        out += escape ? Unescaped(text[++i]) : text[i];
    }
    return out;
}

// The characters Windows-1252 puts at 0x80 to 0x9F; 0 where it has none.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Three bytes are the longest form needed, since the callers pass nothing above U+FFFD. For
// example 0xE9 takes the middle branch and gives C3 A9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Length of the well-formed UTF-8 sequence at the start of the text; 0 when there is none.
std::size_t Utf8SequenceAt(std::string_view text) {
    // The text must not be empty; IsUtf8 calls this only while bytes remain.
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t c = 0;
    if (lead < 0x80) return 1;
    // C0, C1 and F5 to FF are left out: they could only begin overlong forms or values above
    // U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, c = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, c = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, c = lead & 0x07;
    if (length == 0 || text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) return 0;
        c = (c << 6) | (next & 0x3F);
    }
    // The smallest value that needs each length, indexed by that length. The bytes E0 80 80 decode
    // to 0, below the 0x800 that three bytes require, and are refused as overlong; surrogates are
    // refused as well.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return length;
}

bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceAt(text.substr(i));
        if (length == 0) return false;
        i += length;
    }
    return true;
}

// A text for an entry's string values, which are UTF-8: names from catalogues written on
// Windows come in Windows-1252 and are converted; bytes it leaves undefined become U+FFFD.
// Control characters other than those the escapes carry become blanks.
std::string EntryString(const std::string& text) {
    std::string out;
    // The encoding is decided once for the whole text: a single byte sequence that is not UTF-8
    // makes every high byte count as Windows-1252.
    const bool utf8 = IsUtf8(text);
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && c != '\n' && c != '\t' && c != '\r') {
            out += ' ';
        } else if (utf8 || byte < 0x80) {
            out += c;
        } else if (byte < 0xA0) {
            const char16_t mapped = kWindows1252High[byte - 0x80];
            AppendUtf8(out, mapped ? mapped : 0xFFFD);
        } else {
            // From 0xA0 upwards Windows-1252 has the same numbers as Unicode, so the byte is the
            // code point.
            AppendUtf8(out, byte);
        }
    }
    return out;
}

// Moves the file to a name that is still free; false with errno EEXIST when the name is taken.
bool MoveToFreeName(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Any other error, EEXIST above all, goes back to the caller in errno; only a missing feature
    // leads on to the link.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the exclusive rename: a new link fails on a taken name just so.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

// One argument of an Exec value: double-quoted, with the characters the Desktop Entry
// Specification reserves inside quotes escaped, and '%' doubled so it is never a field code.
std::string QuoteArgument(const std::string& argument) {
    std::string out = "\"";
    for (char c : argument) {
        // An argument a$b becomes "a\$b" here, and ExecValue then doubles the backslash for the
        // file, giving "a\\$b".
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
    // lstat looks at the entry itself, so a symbolic link is passed over even when it leads to a
    // regular file.
    if (lstat(entry.path().c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    return (status.st_mode & S_IWUSR) != 0;
}

bool EndsWith(const std::string& text, std::string_view tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

DesktopShortcuts::DesktopShortcuts(fs::path folder) : folder_(std::move(folder)) {}

// Applies two layers in order, the quoting of each argument and then the string escapes over the
// whole value. ParseExec takes them off in the reverse order.
std::string DesktopShortcuts::ExecValue(const std::vector<std::string>& command) {
    std::string value;
    for (const std::string& argument : command) {
        // Even an empty argument adds a pair of quotes, so value is empty only before the first
        // one.
        if (!value.empty()) value += ' ';
        value += QuoteArgument(argument);
    }
    return EscapeValue(value);
}

// Splits the value with a small state machine. Words end at blanks outside quotes, and inWord
// tells an empty quoted argument from no argument at all: "a" "" gives two words, the second
// empty. An open quote at the end or a value without words gives nothing, so a returned command
// has at least one element.
std::optional<std::vector<std::string>> DesktopShortcuts::ParseExec(const std::string& value) {
    const std::string text = UnescapeValue(value);
    std::vector<std::string> command;
    std::string current;
    bool inWord = false;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Tested before the quotes, so a doubled percent sign becomes one inside and outside them.
        // A single one stays as it stands, field codes included.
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
    text += "Name=" + EscapeValue(EntryString(shortcut.name)) + "\n";
    if (!shortcut.description.empty())
        text += "Comment=" + EscapeValue(EntryString(shortcut.description)) + "\n";
    // The command and the icon skip EntryString and keep their own bytes: a converted path could
    // name another file, and the command read back would no longer equal the one Update compares.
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
    // Kept raw because ParseExec removes the string escapes itself; doing it twice would eat
    // backslashes that belong to the quoting.
    std::optional<std::string> exec;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            group = line;
            continue;
        }
        // Keys of other groups, such as desktop actions, can bear the same names and must not
        // overwrite these.
        if (group != "[Desktop Entry]") continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string key = line.substr(0, equals);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        std::size_t start = equals + 1;
        while (start < line.size() && line[start] == ' ') ++start;
        const std::string value = line.substr(start);
        // Keys must match exactly, so a translated "Name[de]" is ignored; of repeated keys the
        // last one wins.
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
    // With the error code a folder that is missing or cannot be opened gives an empty loop instead
    // of an exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_, error)) {
        if (!EndsWith(entry.path().filename().string(), kExtension)) continue;
        // This test keeps Update and RemoveFor, which work on the result of Scan, away from links
        // and from launchers their owner made read-only.
        if (!IsWritableRegularFile(entry)) continue;
        if (std::optional<DesktopShortcut> shortcut = Read(entry.path())) {
            shortcuts.push_back(std::move(*shortcut));
        }
    }
    return shortcuts;
}

// Turns a display name into one file name inside the folder. Separators and control characters
// become '_', so "A/B" gives "A_B.desktop" and cannot lead into another folder.
fs::path DesktopShortcuts::FileFor(const std::string& name) const {
    std::string component;
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        component += (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f) ? '_' : c;
    }
    if (component.empty() || component == "." || component == "..") component = "_";
    if (!EndsWith(component, kExtension)) {
        // Cuts the name to 255 - 8 = 247 bytes so that the extension still fits; Scan would not
        // find a file without it.
        if (component.size() > kMaxComponent - kExtension.size()) {
            component.resize(kMaxComponent - kExtension.size());
        }
        component += kExtension;
    }
    return folder_ / component.substr(0, kMaxComponent);
}

fs::path DesktopShortcuts::WriteTemporary(const DesktopShortcut& shortcut) const {
    // Made in the target folder so that the later move stays within one file system. The ".tmp"
    // ending keeps a leftover from being taken for a launcher by Scan.
    const fs::path temporary = CreateUniqueFile(folder_, ".shortcut-", ".tmp");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << EntryText(shortcut);
        // Closed before the test because the last buffered bytes are written only now, and a full
        // disk may show only here.
        out.close();
        if (!out) {
            fs::remove(temporary);
            throw std::system_error(EIO, std::generic_category(), "writing " + temporary.string());
        }
    }
    // An ofstream gives no access to its descriptor, so the file is opened again; fsync flushes
    // the file's data whichever descriptor wrote it.
    const int descriptor = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = descriptor >= 0 && ::fsync(descriptor) == 0;
    if (descriptor >= 0) ::close(descriptor);
    // Desktops start only launchers their user may execute.
    if (!synced || chmod(temporary.c_str(), 0755) != 0) {
        // Saved first, since removing the file may change errno.
        const int failure = errno;
        fs::remove(temporary);
        throw std::system_error(failure, std::generic_category(), "writing " + temporary.string());
    }
    return temporary;
}

// Replaces whatever bears the target name in one step, so a desktop reading the folder sees the
// old launcher or the new one, never half of it.
void DesktopShortcuts::Write(const DesktopShortcut& shortcut, const fs::path& target) const {
    const fs::path temporary = WriteTemporary(shortcut);
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        const int failure = errno;
        fs::remove(temporary);
        throw std::system_error(failure, std::generic_category(), "writing " + target.string());
    }
}

fs::path DesktopShortcuts::Create(const DesktopShortcut& shortcut) const {
    const fs::path temporary = WriteTemporary(shortcut);
    // The first try uses the plain name, the next ones "Name (2)", "Name (3)" and so on. The move
    // itself finds out whether a name is free, so two programs creating launchers at once cannot
    // overwrite each other's.
    for (int number = 1; number <= kMaxNumberedNames; ++number) {
        const fs::path target = number == 1
                                    ? FileFor(shortcut.name)
                                    : FileFor(shortcut.name + " (" + std::to_string(number) + ")");
        if (MoveToFreeName(temporary, target)) return target;
        // Only a taken name is worth another number; any other failure would meet the next name
        // too.
        if (errno != EEXIST) break;
    }
    const int failure = errno;
    fs::remove(temporary);
    throw std::system_error(failure, std::generic_category(),
                            "no free name for " + FileFor(shortcut.name).string());
}

fs::path DesktopShortcuts::Update(const std::string& name, const std::vector<std::string>& command,
                                  const std::string& description, const std::string& icon) {
    const fs::path wanted = FileFor(name);
    std::optional<fs::path> kept;
    for (DesktopShortcut& shortcut : Scan()) {
        if (shortcut.command != command) continue;
        // The first launcher with this command is rewritten in place and later ones are deleted as
        // duplicates. The order is that of the directory listing, which is not sorted.
        if (kept) {
            std::error_code ignored;
            fs::remove(shortcut.file, ignored);
            continue;
        }
        shortcut.name = name;
        shortcut.description = description;
        // An empty icon means no new one, so the launcher keeps the icon it had; an empty
        // description does replace the old one.
        if (!icon.empty()) shortcut.icon = icon;
        Write(shortcut, shortcut.file);
        kept = shortcut.file;
    }
    if (!kept) return Create({wanted, name, description, icon, command});
    // The rename to the wanted name is optional: when another file holds that name, the launcher
    // keeps its old file name, and that path is returned.
    if (*kept == wanted || !MoveToFreeName(*kept, wanted)) return *kept;
    return wanted;
}

int DesktopShortcuts::RemoveFor(const std::string& program) {
    int removed = 0;
    for (const DesktopShortcut& shortcut : Scan()) {
        // Only the first word is compared, so launchers that pass different arguments to the
        // program go as well. front() is valid because ParseExec never returns an empty command.
        if (shortcut.command.front() != program) continue;
        std::error_code error;
        // Counts the files this call really removed: one that is already gone or cannot be deleted
        // gives false and does not stop the loop.
        if (fs::remove(shortcut.file, error)) ++removed;
    }
    return removed;
}

}  // namespace platform::shell
