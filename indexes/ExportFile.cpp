#include "indexes/ExportFile.h"

#include <filesystem>
#include <system_error>

#include "support/core/FileSync.h"
#include "support/core/Paths.h"
#include "support/core/V5R_Exception.h"

namespace Kv {

namespace {

std::string Reserved(const std::string& folder, const std::string& stem) {
    std::string path;
    if (!v5r::MakeTempName(folder, stem, 0, path))
        throw V5R_EXCEPTION("ExportFile: no temporary file for " + stem + " in " + folder);
    return path;
}

}  // namespace

ExportFile::ExportFile(std::string tempPath)
    : tempPath_(std::move(tempPath)), out_(tempPath_, std::ios::binary | std::ios::trunc) {
    if (!out_) {
        std::error_code ignored;
        std::filesystem::remove(tempPath_, ignored);
        throw V5R_EXCEPTION("ExportFile: cannot open " + tempPath_);
    }
}

ExportFile::ExportFile(const std::string& folder, const std::string& stem)
    : ExportFile(Reserved(folder, stem)) {}

ExportFile::~ExportFile() {
    if (kept_) return;
    out_.close();
    std::error_code ignored;
    std::filesystem::remove(tempPath_, ignored);
}

void ExportFile::Close() {
    if (!out_.is_open()) return;
    out_.flush();
    const bool written = static_cast<bool>(out_);
    out_.close();
    if (!written || out_.fail()) throw V5R_EXCEPTION("ExportFile: cannot write " + tempPath_);
}

void ExportFile::Commit(const std::string& target) {
    Close();
    // The reserved file is private; the export is read by the web server as the file it
    // replaces was, or as a new file under the umask.
    if (!v5r::TakeReplacedMode(tempPath_, target) || !v5r::SyncFile(tempPath_))
        throw V5R_EXCEPTION("ExportFile: cannot write " + tempPath_);
    std::error_code error;
    std::filesystem::rename(tempPath_, target, error);
    if (error)
        throw V5R_EXCEPTION("ExportFile: cannot replace " + target + ": " + error.message());
    kept_ = true;
    v5r::SyncFolderOf(target);
}

}  // namespace Kv
