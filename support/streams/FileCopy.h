#pragma once
// Copying files, URLs and folder trees through the streams.
//
// A target that was opened and then could not be written completely (a write, the final
// flush or the source failed) is removed, so a half copy never stands in for a whole one.

#include <cstdint>
#include <ios>
#include <string>

namespace v5r {

// Copies the stored bytes of a file or URL (headers of recognised kinds included).
// 0 on success, 1 when the target cannot be opened or written, -1 when the source cannot be
// opened or read.
int DownloadFile(const std::string& source, const std::string& target, int useCache,
                 int reportProgress);

// Copies the decoded content of a file or URL. 1 on success, 0 on failure; a source larger
// than sizeCeiling bytes (when not negative) fails without a byte copied.
int CopyFile(const std::string& source, const std::string& target, int useCache,
             int reportProgress, std::int64_t sizeCeiling = -1);

// Copies a file read with sourceMode (plus in) into an enciphered target, character by
// character. 1 on success, 0 on failure.
int CopyFileCharwise(const std::string& source, const std::string& target,
                     std::ios_base::openmode sourceMode);

// Copies a folder tree into target, replacing files of the same name (read-only ones too). A
// link in the target where a file goes is replaced by the file, never written through.
// 1 on success, 0 when the source is no folder, a file is in the way of nothing but a
// folder of the same name, or a copy fails.
int CopyDirectory(const std::string& source, const std::string& target);

}  // namespace v5r
