#pragma once
// A catalogue-wide index line that searches its keyed listing map file.

#include <cstdint>
#include <string>

#include "book/CatalogueIndexLine.h"
#include "indexes/IndexKVMapFile.h"

namespace Kv {

class CatalogueMapIndex : public CatalogueIndexLine {
public:
    CatalogueMapIndex(std::string name, std::int32_t roleId, std::string path,
                      std::string fileName);

    // Throws the map file's V5R_EXCEPTION when the file cannot be opened.
    bool FindFirst(const std::string& key, PageLocation& location) override;
    IndexKVMapFile& GetIndex() { return index_; }

private:
    IndexKVMapFile index_;
};

}  // namespace Kv
