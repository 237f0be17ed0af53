#pragma once
// A GIF image of a book (banner, logo, section image), shown in the banner strip through a
// small HTML page, at a display size given by the book file or scaled by a size factor.

#include <cstdint>
#include <memory>
#include <string>

#include "book/sections/Image.h"
#include "book/sections/LocalImageFiles.h"

namespace Kv {

class ImageGIF : public Image {
public:
    ImageGIF(std::string path, std::string text, std::shared_ptr<v5r::TempFile> htmlPage = nullptr,
             std::int32_t displayWidth = -1, std::int32_t displayHeight = -1);
    ImageGIF(std::string path, std::string text, std::shared_ptr<v5r::TempFile> htmlPage,
             double sizeFactor);
    ImageGIF(std::string path, std::string text, std::string link,
             std::array<std::uint8_t, 3> background, bool wrapLink,
             std::shared_ptr<v5r::TempFile> htmlPage = nullptr, std::int32_t displayWidth = -1,
             std::int32_t displayHeight = -1);
    ImageGIF(std::string path, std::string text, std::string link,
             std::array<std::uint8_t, 3> background, bool wrapLink,
             std::shared_ptr<v5r::TempFile> htmlPage, double sizeFactor);

    std::int32_t GetDisplayHeight() override;
    std::int32_t GetDisplayWidth() override;
    std::string GetDisplayFile() override;

protected:
    // Reads the logical screen size from the GIF header; a file that cannot be read, or that
    // is no GIF, leaves the size unread.
    void ReadSize() override;

private:
    LocalImageFiles files_;
    std::int32_t displayWidth_;
    std::int32_t displayHeight_;
    double sizeFactor_ = 0;
};

}  // namespace Kv
