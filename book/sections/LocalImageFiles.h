#pragma once
// The temporary files through which the banner strip shows a GIF or BMP image: a local copy of
// the image, made anew from its source at every request, and the small HTML page that shows
// it, made on first use (or handed in, to be shared by several images) and then rewritten.

#include <memory>
#include <string>

#include "support/core/TempFile.h"

namespace Kv {

class LocalImageFiles {
public:
    explicit LocalImageFiles(std::shared_ptr<v5r::TempFile> htmlPage = nullptr)
        : htmlPage_(std::move(htmlPage)) {}

    // Replaces the local copy with a new copy of source, with the extension; answers its path.
    // Throws v5r::FileFault naming the source when it is missing or cannot be read (a folder
    // or a named pipe in its place, an address that does not answer) or is larger than any
    // picture (damaged), and V5R_EXCEPTION when the copy cannot be written.
    std::string CopySource(const std::string& source, const std::string& extension,
                           bool reportProgress);
    // Writes the page's text, replacing what it held; answers the page's path.
    std::string WritePage(const std::string& html);

private:
    static std::shared_ptr<v5r::TempFile> MakeTempFile(const std::string& extension);

    std::shared_ptr<v5r::TempFile> htmlPage_;
    std::shared_ptr<v5r::TempFile> localCopy_;
};

}  // namespace Kv
