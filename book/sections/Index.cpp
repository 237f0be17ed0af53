#include "book/sections/Index.h"

namespace Kv {

Index::Index(std::string name, std::int32_t roleId, std::int32_t sectionType,
             std::string languageCode)
    : name_(std::move(name)),
      roleId_(roleId),
      sectionType_(sectionType),
      languageCode_(std::move(languageCode)) {}

void Index::WriteDescriptor(std::ostream& out) const {
    out << name_ << '|' << roleId_ << '|' << GetKind();
}

}  // namespace Kv
