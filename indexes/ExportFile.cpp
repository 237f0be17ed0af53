/*
 * Stages an export in a temporary file and swaps it in on Commit. Callers write through the stream
 * between construction and Commit. kept_ turns true just after the rename, so a destructor run any
 * earlier deletes the temporary.
 */
#include "indexes/ExportFile.h"

#include <filesystem>
#include <system_error>

#include "platform/shell/SiblingTemporary.h"
#include "support/core/FileSync.h"
#include "support/core/V5R_Exception.h"

namespace Kv {

using platform::shell::SiblingTemporary;

ExportFile::ExportFile(std::string target) : target_(std::move(target)) {
    try {
        temporary_ = std::make_unique<SiblingTemporary>(target_, SiblingTemporary::Kind::kFile);
    } catch (const std::system_error&) {
        throw V5R_EXCEPTION("cannot write " + target_);
    }
    tempPath_ = temporary_->path().string();
    out_.open(tempPath_, std::ios::binary | std::ios::trunc);
    if (!out_) {
        std::error_code ignored;
        // The destructor does not run for a constructor that throws, so the file is removed here.
        std::filesystem::remove(tempPath_, ignored);
        throw V5R_EXCEPTION("cannot write " + tempPath_);
    }
}

ExportFile::~ExportFile() {
    if (kept_) return;
    out_.close();
    std::error_code ignored;
    std::filesystem::remove(tempPath_, ignored);
}

void ExportFile::Close() {
    if (!out_.is_open()) return;
    out_.flush();
    // Taken before close(), so it covers the writes and the flush; a failure of the closing itself
    // shows in fail() afterwards.
    const bool written = static_cast<bool>(out_);
    out_.close();
    if (!written || out_.fail()) throw V5R_EXCEPTION("cannot write " + tempPath_);
}

void ExportFile::Commit() {
    Close();
    // The temporary is private; the export is read by the web server as the file it replaces
    // was, or as a new file under the umask.
    if (!v5r::TakeReplacedMode(tempPath_, target_) || !v5r::SyncFile(tempPath_))
        throw V5R_EXCEPTION("cannot write " + tempPath_);
    // The text is synced before the rename, so a crash cannot leave the target's name on content
    // that never reached the disk.
    std::error_code error;
    std::filesystem::rename(tempPath_, target_, error);
    if (error) throw V5R_EXCEPTION("cannot replace " + target_);
    kept_ = true;
    v5r::SyncFolderOf(target_);
}

}  // namespace Kv
