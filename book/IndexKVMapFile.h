#pragma once
// A catalogue-wide keyed listing index as the catalogue file names it: name, role id, the
// index file's full path and its name as written. Searching it belongs to the map-file index
// kind built on V5R_MapFile; the catalogue keeps and writes back its descriptor.

#include <cstdint>
#include <ostream>
#include <string>

namespace Kv {

class IndexKVMapFile {
public:
    // Kind number of a keyed map-file index.
    static constexpr std::int32_t kKind = 3;

    IndexKVMapFile(std::string name, std::int32_t roleId, std::string path, std::string fileName);
    virtual ~IndexKVMapFile() = default;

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
