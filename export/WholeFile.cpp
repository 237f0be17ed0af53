/*
 * Writes a file through a temporary beside it, in the order create, fill, take over the mode, sync
 * and rename, and turns a failure of these steps into a PublishFailure that names the target.
 */
#include "export/WholeFile.h"

#include <cstdio>
#include <memory>
#include <string>
#include <system_error>

#include "export/PublishFailure.h"
#include "platform/shell/SiblingTemporary.h"
#include "support/core/FileSync.h"

namespace fs = std::filesystem;

namespace {

bool WriteBytes(const fs::path& path, std::string_view bytes) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    const bool written = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // Closed even after a short write, and tested, since buffered bytes may fail only at the
    // close.
    const bool closed = out && std::fclose(out) == 0;
    return written && closed;
}

}  // namespace

void WholeFile::Write(const fs::path& target, std::string_view bytes) {
    const std::string failure = "cannot write " + target.string();
    std::unique_ptr<platform::shell::SiblingTemporary> temporary;
    try {
        temporary = std::make_unique<platform::shell::SiblingTemporary>(
            target, platform::shell::SiblingTemporary::Kind::kFile);
    } catch (const std::system_error&) {
        throw PublishFailure(failure);
    }
    const fs::path& work = temporary->path();
    if (WriteBytes(work, bytes) && v5r::TakeReplacedMode(work, target) &&
        v5r::SyncAndRename(work, target))
        return;
    // The error code keeps a failed removal from taking the place of the PublishFailure.
    std::error_code error;
    fs::remove(work, error);
    throw PublishFailure(failure);
}
