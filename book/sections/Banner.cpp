/*
 * Builds a banner, passes its check on to the image and writes its fields as text.
 */
#include "book/sections/Banner.h"

namespace Kv {

Banner::Banner(std::string name, std::shared_ptr<Image> image, std::string link,
               std::int32_t displaySeconds, std::string group, std::int32_t number)
    : name_(std::move(name)),
      image_(std::move(image)),
      link_(std::move(link)),
      hasLink_(!link_.empty()),
      displaySeconds_(displaySeconds),
      group_(std::move(group)),
      number_(number) {
    // Marks the shared image itself, so copies of the banner see the mark too.
    if (name_ == "logo" && image_) image_->SetLogo(true);
}

bool Banner::Validate(std::vector<std::string>& errors) {
    // A banner without an image has nothing to miss and passes.
    return !image_ || image_->Validate(errors);
}

BannerFiles Banner::GetWrittenFiles() const {
    // The stored alternative is kept even when the image's text stands in for the main file.
    if (!files_.file.empty() || !image_) return files_;
    return {image_->GetText(), files_.alternative};
}

void Banner::Write(std::ostream& out) const {
    out << name_ << '|' << (image_ ? image_->GetFileName() : std::string()) << '|' << link_ << '|'
        << displaySeconds_;
}

void Banner::WriteImageAndLink(std::ostream& out) const {
    out << (image_ ? image_->GetFileName() : std::string()) << '|' << link_;
}

}  // namespace Kv
