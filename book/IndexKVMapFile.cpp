/*
 * Carries one keyed index entry unchanged from construction to its descriptor, which leaves out
 * the full path.
 */
#include "book/IndexKVMapFile.h"

namespace Kv {

IndexKVMapFile::IndexKVMapFile(std::string name, std::int32_t roleId, std::string path,
                               std::string fileName)
    : name_(std::move(name)),
      roleId_(roleId),
      path_(std::move(path)),
      fileName_(std::move(fileName)) {}

void IndexKVMapFile::WriteDescriptor(std::ostream& out) const {
    // GetKind is virtual, so a derived kind writes its own number here.
    out << name_ << '|' << roleId_ << '|' << GetKind() << '|' << fileName_;
}

}  // namespace Kv
