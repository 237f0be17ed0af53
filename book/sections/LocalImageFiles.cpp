/*
 * Supplies the temporary files for showing an image: a copy of the picture and an HTML page.
 * CopySource takes a new file at each call, while WritePage makes one only if none was handed in
 * and then overwrites it. New files come from the platform factory, which must exist by then.
 */
#include "book/sections/LocalImageFiles.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "book/sections/PictureDecoder.h"
#include "platform/shell/RegularFile.h"
#include "support/core/FileFault.h"
#include "support/core/Paths.h"
#include "support/core/V5R_Exception.h"
#include "support/online/Factory.h"
#include "support/streams/FileCopy.h"

namespace Kv {

std::shared_ptr<v5r::TempFile> LocalImageFiles::MakeTempFile(const std::string& extension) {
    v5r::Factory* factory = v5r::Factory::Instance();
    if (!factory) throw V5R_EXCEPTION("Kv::LocalImageFiles::MakeTempFile(). No platform factory");
    return factory->CreateTempFile("img", extension);
}

std::string LocalImageFiles::CopySource(const std::string& source, const std::string& extension,
                                        bool reportProgress) {
    // The new file takes the place of the earlier copy before the copying starts, so a failed call
    // does not bring the previous one back.
    localCopy_ = MakeTempFile(extension);
    const std::string& target = localCopy_->GetName();
    const std::string from = v5r::IsUrl(source) ? source : v5r::ResolvePathNoCase(source);
    if (v5r::CopyFile(from, target, 0, reportProgress ? 1 : 0, PictureDecoder::kMaxFileBytes))
        return target;
    // The copy failed for the picture unless the picture reads: then it is larger than any
    // picture the program shows, or the copy could not be written.
    if (v5r::IsUrl(from) || !platform::shell::OpensAsRegularFile(from))
        throw v5r::FileFault::NotOpened(from);
    std::error_code error;
    // On failure file_size returns the largest possible number, which would pass as too large; the
    // error test keeps that case out of the damaged fault.
    if (std::filesystem::file_size(from, error) > PictureDecoder::kMaxFileBytes && !error)
        throw v5r::FileFault(from, v5r::FileFault::Kind::kDamaged);
    throw V5R_EXCEPTION("Kv::LocalImageFiles::CopySource(). Could not write: " + target);
}

std::string LocalImageFiles::WritePage(const std::string& html) {
    if (!htmlPage_) htmlPage_ = MakeTempFile(".html");
    const std::string& path = htmlPage_->GetName();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << html;
    // Closing flushes the buffered text, so a write that fails only then, as on a full disk, is
    // still caught by the test below.
    out.close();
    if (!out) throw V5R_EXCEPTION("Kv::LocalImageFiles::WritePage(). Could not write: " + path);
    return path;
}

}  // namespace Kv
