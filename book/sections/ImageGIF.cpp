/*
 * Measures a GIF from its first ten bytes and shows a local copy of it through an HTML page. The
 * display size is either fixed at construction or, with a size factor, worked out in ReadSize from
 * the pixel size. The display getters therefore query the pixel size first, which runs ReadSize if
 * it is still due.
 */
#include "book/sections/ImageGIF.h"

#include <cmath>
#include <limits>

#include "support/streams/V5R_Fstream.h"

namespace Kv {

namespace {

// trunc(size × factor), kept within the range of a display size.
std::int32_t ScaledSize(std::int32_t size, double factor) {
    // Drops the fraction: 33 x 0.5 is 16.5 and gives 16.
    const double scaled = std::trunc(size * factor);
    // The negated comparison also catches a NaN; converting that or a value beyond the range to an
    // integer would be undefined.
    if (!(scaled < std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(scaled);
}

}  // namespace

ImageGIF::ImageGIF(std::string path, std::string text, std::shared_ptr<v5r::TempFile> htmlPage,
                   std::int32_t displayWidth, std::int32_t displayHeight)
    : Image(std::move(path), std::move(text)),
      files_(std::move(htmlPage)),
      displayWidth_(displayWidth),
      displayHeight_(displayHeight) {}

ImageGIF::ImageGIF(std::string path, std::string text, std::shared_ptr<v5r::TempFile> htmlPage,
                   double sizeFactor)
    : ImageGIF(std::move(path), std::move(text), std::move(htmlPage), -1, -1) {
    // Assigned in the body because a delegating constructor can take no member initialisers beside
    // the call.
    sizeFactor_ = sizeFactor;
}

ImageGIF::ImageGIF(std::string path, std::string text, std::string link,
                   std::array<std::uint8_t, 3> background, bool wrapLink,
                   std::shared_ptr<v5r::TempFile> htmlPage, std::int32_t displayWidth,
                   std::int32_t displayHeight)
    : Image(std::move(path), std::move(text), std::move(link), background, wrapLink),
      files_(std::move(htmlPage)),
      displayWidth_(displayWidth),
      displayHeight_(displayHeight) {}

ImageGIF::ImageGIF(std::string path, std::string text, std::string link,
                   std::array<std::uint8_t, 3> background, bool wrapLink,
                   std::shared_ptr<v5r::TempFile> htmlPage, double sizeFactor)
    : ImageGIF(std::move(path), std::move(text), std::move(link), background, wrapLink,
               std::move(htmlPage), -1, -1) {
    sizeFactor_ = sizeFactor;
}

void ImageGIF::ReadSize() {
    V5R_Fstream in(GetFileName(), std::ios::in | std::ios::binary);
    unsigned char header[10] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    // The count read catches files shorter than the header; the three bytes of the version are not
    // looked at.
    if (!in.is_open() || in.gcount() != sizeof header || header[0] != 'G' || header[1] != 'I' ||
        header[2] != 'F') {
        ForgetSize();
        return;
    }
    // Low byte first: 0x2C 0x01 gives 0x012C, which is 300.
    const std::int32_t width = header[6] | (header[7] << 8);
    const std::int32_t height = header[8] | (header[9] << 8);
    SetPixelSize(width, height);
    // A factor of 0 means none was given and leaves the constructor's display size alone. With 1.5
    // an image of 100 x 40 is displayed at 150 x 60.
    if (sizeFactor_ > 0) {
        displayWidth_ = ScaledSize(width, sizeFactor_);
        displayHeight_ = ScaledSize(height, sizeFactor_);
    }
}

std::int32_t ImageGIF::GetDisplayHeight() {
    // Called only for its effect of reading the size. If that fails, a scaled image still answers
    // -1 here and GetHeight falls back to the pixel height.
    GetPixelHeight();
    return displayHeight_;
}

std::int32_t ImageGIF::GetDisplayWidth() {
    GetPixelWidth();
    return displayWidth_;
}

std::string ImageGIF::GetDisplayFile() {
    const std::string copy = files_.CopySource(GetFileName(), ".gif", !IsNoProgress());
    return files_.WritePage(MakeHtmlPage(copy, displayWidth_, displayHeight_));
}

}  // namespace Kv
