#pragma once
// One catalogue-wide index line as the catalogue file names it: name, role id, the index
// file's full path and its name as written. The catalogue keeps and writes back the line;
// the index layer makes the searchable map-file index from it (Kv::IndexKVMapFile).

#include <cstdint>
#include <ostream>
#include <string>

namespace Kv {

class CatalogueIndexLine {
public:
    // Kind number of a keyed map-file index.
    static constexpr std::int32_t kKind = 3;

    CatalogueIndexLine(std::string name, std::int32_t roleId, std::string path,
                       std::string fileName);
    virtual ~CatalogueIndexLine() = default;

    const std::string& GetName() const { return name_; }
    std::int32_t GetRoleId() const { return roleId_; }
    const std::string& GetPath() const { return path_; }
    const std::string& GetWrittenFileName() const { return fileName_; }
    virtual std::int32_t GetKind() const { return kKind; }
    // Name, role id, kind and file name as written, joined by '|'.
    virtual void WriteDescriptor(std::ostream& out) const;

private:
    std::string name_;
    std::int32_t roleId_;
    std::string path_;
    std::string fileName_;
};

}  // namespace Kv
