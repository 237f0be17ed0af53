/*
 * Measures a bitmap from its headers alone and shows it through an HTML page that points at a
 * local copy.
 */
#include "book/sections/ImageBMP.h"

#include "book/sections/DibImage.h"
#include "support/streams/V5R_Fstream.h"

namespace Kv {

void ImageBMP::ReadSize() {
    V5R_Fstream in(GetFileName(), std::ios::in | std::ios::binary);
    bool coreHeader = false;
    const auto header = in.is_open() ? KVF::DibImage::ReadHeader(in, coreHeader) : std::nullopt;
    if (!header) {
        // Clears the mark EnsureSize has just set, so the next size query tries the file again.
        ForgetSize();
        return;
    }
    SetPixelSize(header->width, header->height);
}

std::string ImageBMP::GetDisplayFile() {
    const std::string copy = files_.CopySource(GetFileName(), ".bmp", !IsNoProgress());
    return files_.WritePage(MakeHtmlPage(copy, -1, -1));
}

std::string ImageBMP::GetSourceFile() {
    return files_.CopySource(GetFileName(), ".bmp", !IsNoProgress());
}

}  // namespace Kv
