/*
 * Builds the error for a file that cannot be used, probing the path to choose the kind of fault.
 * NotRead starts from NotOpened, so a missing file is reported as missing whichever of them is
 * called. Addresses are not probed.
 */
#include "support/core/FileFault.h"

#include <filesystem>
#include <system_error>

#include "platform/inet/Inet.h"
#include "platform/shell/RegularFile.h"
#include "support/core/Paths.h"

namespace v5r {

// An address's user name and password are never shown nor kept with the fault.
FileFault::FileFault(std::string path, Kind kind)
    : V5R_EXCEPTION(Text(path, kind)),
      path_(platform::inet::WithoutCredentials(path)),
      kind_(kind) {}

FileFault FileFault::NotOpened(const std::string& path) {
    if (IsUrl(path)) return FileFault(path, Kind::kUnreadable);
    std::error_code error;
    const bool there = std::filesystem::exists(std::filesystem::path(path), error);
    // A failed probe proves nothing about absence, so an error from exists, such as a folder that
    // may not be searched, counts as unreadable.
    return FileFault(path, there || error ? Kind::kUnreadable : Kind::kMissing);
}

FileFault FileFault::NotRead(const std::string& path) {
    if (IsUrl(path)) return FileFault(path, Kind::kDamaged);
    FileFault opened = NotOpened(path);
    if (opened.GetKind() == Kind::kMissing) return opened;
    // A file that opens normally but did not read must have wrong contents, hence damaged.
    return FileFault(
        path, platform::shell::OpensAsRegularFile(path) ? Kind::kDamaged : Kind::kUnreadable);
}

std::string FileFault::Text(const std::string& path, Kind kind) {
    return "Unable to access data at:\n\n" + platform::inet::WithoutCredentials(path) + "\n\n" +
           Reason(kind);
}

const char* FileFault::Reason(Kind kind) {
    switch (kind) {
        case Kind::kMissing:
            return "The file is missing.";
        case Kind::kUnreadable:
            return "The file cannot be read.";
        case Kind::kDamaged:
            return "The file is damaged.";
        case Kind::kChanged:
            return "The file was changed while it was open.";
    }
    // Reached only by a value outside the enumeration.
    return "The file cannot be read.";
}

}  // namespace v5r
