#pragma once
// One banner of a book: a named image with a link and a display time, in a group of banners
// that rotate together. Copies share the image.

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "book/sections/Image.h"

namespace Kv {

// The image file fields of a banner's line as the book file gave them. The image shown on a
// small screen can be the alternative one, so a saved line is written from these.
struct BannerFiles {
    std::string file;
    std::string alternative;
};

class Banner {
public:
    Banner() = default;
    // The name "logo" (exactly) marks the image as a logo.
    Banner(std::string name, std::shared_ptr<Image> image, std::string link,
           std::int32_t displaySeconds, std::string group, std::int32_t number);
    Banner(const Banner&) = default;
    Banner& operator=(const Banner&) = default;
    virtual ~Banner() = default;

    // False, with the image's text appended, when its file is missing.
    virtual bool Validate(std::vector<std::string>& errors);
    // Name, image path, link and display seconds, joined by '|'.
    void Write(std::ostream& out) const;
    // Image path and link, joined by '|'.
    void WriteImageAndLink(std::ostream& out) const;

    std::string GetName() const { return name_; }
    std::string GetGroup() const { return group_; }
    const std::shared_ptr<Image>& GetImage() const { return image_; }
    const std::string& GetLink() const { return link_; }
    bool HasLink() const { return hasLink_; }
    std::int32_t GetDisplaySeconds() const { return displaySeconds_; }
    std::int32_t GetNumber() const { return number_; }
    void SetWrittenFiles(BannerFiles files) { files_ = std::move(files); }
    // The files as written; without any, the image's own text.
    BannerFiles GetWrittenFiles() const;

private:
    std::string name_;
    std::shared_ptr<Image> image_;
    std::string link_;
    bool hasLink_ = false;
    std::int32_t displaySeconds_ = 0;
    std::string group_;
    std::int32_t number_ = 0;
    BannerFiles files_;
};

}  // namespace Kv
