#include "book/CatalogueIndexLine.h"

namespace Kv {

CatalogueIndexLine::CatalogueIndexLine(std::string name, std::int32_t roleId, std::string path,
                                       std::string fileName)
    : name_(std::move(name)),
      roleId_(roleId),
      path_(std::move(path)),
      fileName_(std::move(fileName)) {}

void CatalogueIndexLine::WriteDescriptor(std::ostream& out) const {
    out << name_ << '|' << roleId_ << '|' << GetKind() << '|' << fileName_;
}

}  // namespace Kv
