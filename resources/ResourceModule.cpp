/*
 * Serves strings, pictures and XRC text by number from two layers: entries compiled into the
 * program and an optional override folder that wins entry by entry. The constructors parse the
 * string tables once, so GetString needs at most two map lookups, while the picture, dialog and
 * menu getters go through GetFile and look at the disk at each call. Override content is checked
 * before use, and what fails the check is logged and gives way to the built-in entry.
 */
#include "resources/ResourceModule.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "resources/BuiltinResources.h"
#include "support/streams/Log.h"

namespace Kv {

namespace fs = std::filesystem;

namespace {

// Names both the built-in table and the file looked for in the override folder.
constexpr std::string_view kStrings = "strings.txt";
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

// Compares names exactly and copies by the stored size, so zero bytes inside a PNG survive.
std::optional<std::string> Builtin(std::string_view name) {
    for (const BuiltinResource& resource : BuiltinResources()) {
        if (name == resource.name) {
            return std::string(reinterpret_cast<const char*>(resource.data), resource.size);
        }
    }
    return std::nullopt;
}

std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

// Checks each lead byte's range and its continuation bytes. 0xC0 and 0xC1 are refused because they
// could start only overlong forms, and 0xF5 upwards lies beyond the last Unicode code point.
bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        if (lead < 0x80)
            extra = 0;
        else if (lead >= 0xC2 && lead <= 0xDF)
            extra = 1;
        else if (lead >= 0xE0 && lead <= 0xEF)
            extra = 2;
        else if (lead >= 0xF0 && lead <= 0xF4)
            extra = 3;
        else
            return false;
        // Keeps the loop below inside the text: a lead of 0xE2 needs two more bytes, so with i = 0
        // a text of two bytes is cut short and refused.
        if (i + extra >= text.size() && extra > 0) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += extra + 1;
    }
    return true;
}

// Undoes the escapes of the table; nothing for an unknown escape or a trailing backslash.
std::optional<std::string> Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // Steps onto the character after the backslash, so an escaped backslash followed by n
        // gives a backslash and an n, not a line feed.
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                return std::nullopt;
        }
    }
    return out;
}

// Splits at the first tab; later tabs stay in the text, and an empty text is a valid entry.
std::optional<std::pair<int, std::string>> ParseLine(std::string_view line) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos || tab == 0) return std::nullopt;
    int id = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + tab, id);
    // The number must fill everything before the tab: "12x", " 12", a negative number or one too
    // large for int makes the line damaged.
    if (error != std::errc() || end != line.data() + tab || id < 0) return std::nullopt;
    const std::string_view raw = line.substr(tab + 1);
    if (!IsUtf8(raw)) return std::nullopt;
    auto text = Unescape(raw);
    if (!text) return std::nullopt;
    return std::make_pair(id, std::move(*text));
}

bool IsPng(std::string_view bytes) { return bytes.starts_with(kPngSignature); }

// Refusing empty content makes a zero-length override file fall back to the built-in entry.
bool IsText(std::string_view bytes) { return !bytes.empty() && IsUtf8(bytes); }

std::string DialogName(int id) { return "dialogs/IDD_" + std::to_string(id) + ".xrc"; }

std::string MenuName(int id) { return "menus/IDR_" + std::to_string(id) + ".xrc"; }

}  // namespace

ResourceModule::ResourceModule()
    : builtinStrings_(ParseStringTable(Builtin(kStrings).value_or(""), "built-in strings.txt")) {}

ResourceModule::ResourceModule(const fs::path& overrideFolder) : ResourceModule() {
    std::error_code error;
    // Leaves overrideFolder_ empty when there is no such folder, which is what HasOverrides tests.
    if (!fs::is_directory(overrideFolder, error)) return;
    overrideFolder_ = overrideFolder;
    if (auto text = ReadFile(overrideFolder_ / kStrings)) {
        overrideStrings_ = ParseStringTable(*text, (overrideFolder_ / kStrings).string());
    }
}

std::map<int, std::string> ResourceModule::ParseStringTable(std::string_view text,
                                                            std::string_view sourceName) {
    std::map<int, std::string> table;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a line feed is still parsed, and emptying the text then ends the
        // loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty() || line.starts_with('#')) continue;
        if (auto entry = ParseLine(line)) {
            // A number that occurs twice keeps its last text.
            table[entry->first] = std::move(entry->second);
            continue;
        }
        v5r::Log(std::string(sourceName) + " line " + std::to_string(lineNumber) +
                 " is damaged; the built-in entry serves");
    }
    return table;
}

std::optional<std::string> ResourceModule::GetString(int id) const {
    if (auto found = overrideStrings_.find(id); found != overrideStrings_.end()) {
        return found->second;
    }
    if (auto found = builtinStrings_.find(id); found != builtinStrings_.end()) return found->second;
    return std::nullopt;
}

std::optional<std::string> ResourceModule::GetFile(const std::string& name, bool builtinOnly,
                                                   bool (*valid)(std::string_view)) const {
    if (HasOverrides() && !builtinOnly) {
        const fs::path path = overrideFolder_ / name;
        std::error_code error;
        if (fs::exists(path, error)) {
            auto bytes = ReadFile(path);
            // Only override bytes pass through valid; built-in bytes are returned unchecked.
            if (bytes && valid(*bytes)) return bytes;
            v5r::Log(path.string() + " is damaged; the built-in entry serves");
        }
    }
    return Builtin(name);
}

std::optional<std::string> ResourceModule::GetBitmap(int id) const {
    return GetFile("bitmaps/" + std::to_string(id) + ".png", false, IsPng);
}

std::optional<std::string> ResourceModule::GetCursor(int id) const {
    return GetFile("cursors/" + std::to_string(id) + ".png", false, IsPng);
}

std::optional<std::string> ResourceModule::GetDialog(int id, bool builtinOnly) const {
    return GetFile(DialogName(id), builtinOnly, IsText);
}

std::optional<std::string> ResourceModule::GetMenu(int id, bool builtinOnly) const {
    return GetFile(MenuName(id), builtinOnly, IsText);
}

}  // namespace Kv
