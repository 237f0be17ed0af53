#pragma once
// One catalogue-wide index line as the catalogue file names it: name, role id, the index
// file's full path and its name as written. The catalogue keeps and writes back the line;
// the index layer installs a maker whose lines search their map file (Kv::IndexKVMapFile).

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace Kv {

class PageLocation;

class CatalogueIndexLine {
public:
    // Kind number of a keyed map-file index.
    static constexpr std::int32_t kKind = 3;

    using Maker = std::function<std::unique_ptr<CatalogueIndexLine>(
        std::string name, std::int32_t roleId, std::string path, std::string fileName)>;

    CatalogueIndexLine(std::string name, std::int32_t roleId, std::string path,
                       std::string fileName);
    virtual ~CatalogueIndexLine() = default;

    // The searchable line of the installed maker, or a plain line when none is installed.
    static std::unique_ptr<CatalogueIndexLine> Make(std::string name, std::int32_t roleId,
                                                    std::string path, std::string fileName);
    static void InstallMaker(Maker maker);

    const std::string& GetName() const { return name_; }
    std::int32_t GetRoleId() const { return roleId_; }
    const std::string& GetPath() const { return path_; }
    const std::string& GetWrittenFileName() const { return fileName_; }
    virtual std::int32_t GetKind() const { return kKind; }
    // Name, role id, kind and file name as written, joined by '|'.
    virtual void WriteDescriptor(std::ostream& out) const;
    // Searches the index with the key; true with the first hit's place when there is a hit.
    // A plain line finds nothing.
    virtual bool FindFirst(const std::string& key, PageLocation& location);

private:
    std::string name_;
    std::int32_t roleId_;
    std::string path_;
    std::string fileName_;
};

}  // namespace Kv
