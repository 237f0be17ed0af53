#pragma once
// An image of a book (banner, logo, cover, section image): its file, its link, its pixel size
// read once on first use, and the small HTML page in which the banner strip shows it centred
// on a coloured background and wrapped in its link.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "book/sections/Picture.h"

namespace Kv {

class Image {
public:
    // Kinds: a cover given as PDF, and the GIF and BMP images.
    static constexpr std::int32_t kPdfCover = 1;
    static constexpr std::int32_t kBitmap = 2;

    Image(std::string path, std::string text, std::int32_t kind = kBitmap);
    Image(std::string path, std::string text, std::string link,
          std::array<std::uint8_t, 3> background, bool wrapLink, std::int32_t kind = kBitmap);
    virtual ~Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // -1 when the kind shows the image at its pixel size.
    virtual std::int32_t GetDisplayHeight() { return -1; }
    virtual std::int32_t GetDisplayWidth() { return -1; }
    virtual std::string GetDisplayFile() { return path_; }
    virtual std::string GetSourceFile() { return path_; }
    // Exports of a cover; the other kinds export nothing.
    virtual void ExportAsPdf(const std::string&) {}
    virtual void ExportAsJpeg(const std::string&) {}
    // A cover's picture drawn to fit within width x height pixels, its proportions kept; the
    // other kinds draw none (their file is their picture).
    virtual std::optional<Picture> RenderPicture(std::int32_t, std::int32_t) {
        return std::nullopt;
    }
    // True when the file exists; otherwise appends the text of the missing image.
    virtual bool Validate(std::vector<std::string>& errors);

    std::int32_t GetHeight();
    std::int32_t GetWidth();
    std::int32_t GetPixelHeight();
    std::int32_t GetPixelWidth();
    const std::string& GetFileName() const { return path_; }
    const std::string& GetText() const { return text_; }
    const std::string& GetLink() const { return link_; }
    std::int32_t GetKind() const { return kind_; }
    bool IsLogo() const { return logo_; }
    void SetLogo(bool logo) { logo_ = logo; }
    bool IsNoProgress() const { return noProgress_; }

    // The page that shows the image; width and height are -1 when not given. Texts pasted
    // into the page are escaped, and a link leads somewhere only when it is an http, https,
    // mailto or "app:" link.
    std::string MakeHtmlPage(const std::string& imagePath, std::int32_t width = -1,
                             std::int32_t height = -1);

protected:
    // Reads the pixel size; a file that cannot be read has size 0. The base reads nothing.
    virtual void ReadSize() {}
    void SetPixelSize(std::int32_t width, std::int32_t height);
    // Asks for the size to be read again at the next size query (the file could not be read).
    void ForgetSize() { sizeRead_ = false; }

private:
    void EnsureSize();
    std::string AnchorOpening() const;
    std::string SizeAttributes(std::int32_t width, std::int32_t height);

    std::int32_t kind_;
    std::string path_;
    std::string text_;
    std::string link_;
    bool sizeRead_ = false;
    std::int32_t pixelHeight_ = 0;
    std::int32_t pixelWidth_ = 0;
    bool wrapLink_ = true;
    bool noProgress_ = false;
    bool logo_ = false;
    std::array<std::uint8_t, 3> background_{0x99, 0xCC, 0xFF};
};

}  // namespace Kv
