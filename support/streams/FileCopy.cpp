#include "support/streams/FileCopy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "support/core/Paths.h"
#include "support/streams/V5R_Filebuf.h"
#include "support/streams/V5R_Fstream.h"

namespace v5r {

namespace {

namespace fs = std::filesystem;

enum class CopyResult { kDone, kSourceFailed, kTargetFailed };

// Only a regular file we wrote is removed: a failed copy onto a device must leave it alone.
void RemovePartialTarget(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
}

// Moves everything the source delivers into the target and closes both; removes the target
// unless it was written completely.
CopyResult Pump(V5R_Filebuf& source, V5R_Filebuf& target, const std::string& targetPath) {
    char chunk[V5R_Filebuf::kBufferSize];
    bool written = true;
    for (;;) {
        const std::streamsize got = source.sgetn(chunk, sizeof chunk);
        if (got <= 0) break;
        if (target.sputn(chunk, got) != got) {
            written = false;
            break;
        }
    }
    const bool sourceFailed = source.ReadFailed();
    source.close();
    if (!target.close()) written = false;
    if (written && !sourceFailed) return CopyResult::kDone;
    RemovePartialTarget(targetPath);
    return sourceFailed ? CopyResult::kSourceFailed : CopyResult::kTargetFailed;
}

CopyResult CopyThrough(const std::string& sourcePath, const std::string& targetPath, int useCache,
                       int reportProgress, bool raw, std::int64_t sizeCeiling = -1) {
    std::string from = sourcePath;
    std::string to = targetPath;
    NormalizeUrl(from);
    NormalizeUrl(to);
    V5R_Filebuf source(useCache);
    source.SetReportProgress(reportProgress);
    source.SetSizeCeiling(sizeCeiling);
    const bool opened =
        raw ? source.OpenRaw(from) != nullptr
            : source.open(from, std::ios_base::in | std::ios_base::binary) != nullptr;
    if (!opened) return CopyResult::kSourceFailed;
    V5R_Filebuf target;
    if (!target.open(to, std::ios_base::out | std::ios_base::binary)) {
        source.close();
        return CopyResult::kTargetFailed;
    }
    return Pump(source, target, target.GetPath());
}

// Makes way for a copied file: a file (read-only too) or a link in its place goes. A link is
// removed itself, dangling or not, never written or changed through. False when a folder
// stands there or the place cannot be cleared.
bool ClearPlace(const fs::path& place) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(place, ec);
    if (fs::is_symlink(status)) return fs::remove(place, ec);
    if (ec || !fs::exists(status)) return !ec || ec == std::errc::no_such_file_or_directory;
    if (fs::is_directory(status)) return false;
    fs::permissions(place, fs::perms::owner_write,
                    fs::perm_options::add | fs::perm_options::nofollow, ec);
    return fs::remove(place, ec);
}

int CopyTree(const fs::path& source, const fs::path& target, int depth) {
    // Deep enough for any real tree; stops a folder link that points back up the tree.
    constexpr int kMaxDepth = 64;
    std::error_code ec;
    if (depth > kMaxDepth || !fs::is_directory(source, ec)) return 0;
    if (fs::exists(target, ec) && !fs::is_directory(target, ec) && !fs::remove(target, ec)) {
        return 0;
    }
    if (!fs::is_directory(target, ec) && !fs::create_directories(target, ec)) return 0;
    for (fs::directory_iterator it(source, ec), end; it != end; it.increment(ec)) {
        if (ec) return 0;
        const fs::path dest = target / it->path().filename();
        if (it->is_directory(ec)) {
            if (!CopyTree(it->path(), dest, depth + 1)) return 0;
            continue;
        }
        if (!ClearPlace(dest)) return 0;
        if (!CopyFile(it->path().string(), dest.string(), 0, 0)) return 0;
    }
    return ec ? 0 : 1;
}

}  // namespace

int DownloadFile(const std::string& source, const std::string& target, int useCache,
                 int reportProgress) {
    switch (CopyThrough(source, target, useCache, reportProgress, true)) {
        case CopyResult::kDone:
            return 0;
        case CopyResult::kTargetFailed:
            return 1;
        case CopyResult::kSourceFailed:
            break;
    }
    return -1;
}

int CopyFile(const std::string& source, const std::string& target, int useCache,
             int reportProgress, std::int64_t sizeCeiling) {
    return CopyThrough(source, target, useCache, reportProgress, false, sizeCeiling) ==
           CopyResult::kDone;
}

int CopyFileCharwise(const std::string& source, const std::string& target,
                     std::ios_base::openmode sourceMode) {
    V5R_Fstream in(source, sourceMode | std::ios_base::in);
    V5R_Fstream out;
    out.rdbuf()->SetOutputKind(V5R_Filebuf::kEnciphered);
    out.open(target, std::ios_base::out | std::ios_base::binary);
    if (!in.is_open() || !out.is_open()) return 0;
    for (int c; (c = in.get()) != EOF;) out.put(static_cast<char>(c));
    const bool readFailed = in.rdbuf()->ReadFailed();
    in.close();
    out.close();
    if (out.fail() || readFailed) {
        RemovePartialTarget(out.rdbuf()->GetPath());
        return 0;
    }
    return 1;
}

int CopyDirectory(const std::string& source, const std::string& target) {
    std::string from = source;
    std::string to = target;
    NormalizeUrl(from);
    NormalizeUrl(to);
    return CopyTree(from, to, 0);
}

}  // namespace v5r
