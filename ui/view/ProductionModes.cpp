/*
 * Keeps the mode flags and decides which log paths may be written. The tool modes exclude one
 * another, while the tools flag and the two overlays are left alone when a mode is toggled;
 * SetMode instead rebuilds the whole set from nothing. A sibling of the log passes through the
 * same folder check as the log itself. The status line is built from the public counters and goes
 * to logPath, so these must be set before it is appended.
 */
#include "ui/view/ProductionModes.h"

#include <filesystem>
#include <fstream>

#include "support/core/NumberText.h"

namespace fs = std::filesystem;

namespace {

bool IsToolMode(ProductionModes::Flag flag) {
    return flag != ProductionModes::kTools && flag != ProductionModes::kOverlayA &&
           flag != ProductionModes::kOverlayB;
}

// Compares whole path components, not characters, so /books/ab does not count as inside /books/a.
// The folder itself is not inside either, because at least one component must remain after it.
bool IsInside(const fs::path& folder, const fs::path& path) {
    auto folderPart = folder.begin();
    auto pathPart = path.begin();
    for (; folderPart != folder.end(); ++folderPart, ++pathPart) {
        if (folderPart->empty()) continue;
        if (pathPart == path.end() || *pathPart != *folderPart) return false;
    }
    return pathPart != path.end();
}

}  // namespace

bool ProductionModes::ToggleTools() {
    const bool on = !flags_[kTools];
    flags_.fill(false);
    flags_[kTools] = on;
    return on;
}

bool ProductionModes::ToggleOverlay(Flag overlay) {
    flags_[overlay] = !flags_[overlay];
    return flags_[overlay];
}

void ProductionModes::ClearModes() {
    for (int flag = 0; flag < kFlagCount; ++flag) {
        if (IsToolMode(static_cast<Flag>(flag))) flags_[flag] = false;
    }
}

bool ProductionModes::ToggleMode(Flag mode) {
    const bool on = !flags_[mode];
    // Clearing must come before the assignment below, since it resets this mode's flag too.
    // Switching a mode off leaves the others untouched.
    if (on) ClearModes();
    flags_[mode] = on;
    return on;
}

void ProductionModes::ClearAll() { flags_.fill(false); }

void ProductionModes::SetMode(int mode) {
    flags_.fill(false);
    if (mode < 0 || mode > 6) return;
    flags_[kTools] = true;
    switch (mode) {
        case 0:
            flags_[kDisplayAdLinking] = true;
            break;
        case 1:
            flags_[kUrl] = flags_[kOverlayB] = true;
            break;
        case 2:
            flags_[kRasterize] = true;
            break;
        case 3:
            flags_[kMode3] = true;
            break;
        case 4:
            // Mode 4 ends with kTools, kOverlayB and kMode4 set, so both IsSelectionMode and
            // WantsStatusLine answer true.
            flags_[kOverlayB] = flags_[kMode4] = true;
            break;
        case 5:
            flags_[kMode5] = true;
            break;
        default:
            flags_[kMode6] = true;
            break;
    }
}

bool ProductionModes::WantsStatusLine() const {
    return flags_[kTools] && (flags_[kMode4] || flags_[kMode5] || flags_[kMode6]);
}

std::optional<std::string> ProductionModes::ConfinedPath(const std::string& bookFolder,
                                                         const std::string& recordPath) {
    if (recordPath.empty() || bookFolder.empty()) return std::nullopt;
    std::string local = recordPath;
    for (char& c : local) {
        if (c == '\\') c = '/';
    }
    // Both paths are resolved before they are compared, so ".." steps and existing links count by
    // where they lead. These calls throw when the file system reports an error.
    const fs::path folder = fs::weakly_canonical(fs::absolute(bookFolder));
    const fs::path given(local);
    const fs::path path = fs::weakly_canonical(given.is_absolute() ? given : folder / given);
    if (!IsInside(folder, path)) return std::nullopt;
    // A link left unresolved leads nowhere yet: writing through it would create its target,
    // wherever that lies.
    std::error_code error;
    if (fs::is_symlink(path, error)) return std::nullopt;
    return path.string();
}

std::string ProductionModes::CommentPathOf(const std::string& path) {
    return SiblingOf(path, ".cmt");
}

std::string ProductionModes::SiblingOf(const std::string& path, const char* extension) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.find_last_of("/\\");
    // A dot before the last slash belongs to a folder: "logs.d/run" gives an empty result, while
    // "logs/run.txt" with ".cmt" gives run.cmt in logs.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    // A link of the sibling's name must not lead the write out of the log's folder.
    const fs::path sibling = path.substr(0, dot) + extension;
    // A bare file name has no parent, and ConfinedPath refuses an empty folder, so the current
    // folder stands in.
    const fs::path folder = sibling.has_parent_path() ? sibling.parent_path() : fs::path(".");
    return ConfinedPath(folder.string(), sibling.filename().string()).value_or(std::string());
}

std::string ProductionModes::StatusLine() const {
    // With 3 of 10 done the line is "INCOMPLETE|3|10"; 0 of 0 counts as complete.
    if (done == total) return "COMPLETE\n";
    return "INCOMPLETE|" + v5r::IntToString(done) + "|" + v5r::IntToString(total) + "\n";
}

void ProductionModes::AppendStatusLine() const {
    if (logPath.empty()) return;
    std::ofstream log(logPath, std::ios::app);
    if (!log) return;
    log << StatusLine();
}
