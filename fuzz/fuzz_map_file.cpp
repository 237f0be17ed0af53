// Opens arbitrary bytes as a keyed data file and looks keys up in it, then walks its records
// with their blocks read ahead: a damaged file must be refused with the program's exception,
// never read out of bounds.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzFile.h"
#include "support/core/V5R_Exception.h"
#include "support/keyed/V5R_MapFile.h"

namespace {

// Walks the records with their blocks read ahead, as the free-text scans do.
class ReadingAhead : public V5R_MapFile {
public:
    using V5R_MapFile::ReadAhead;
};

void LookUp(const std::string& path) {
    V5R_MapFile map;
    map.Attach(path, 1);
    map.BeginAccess();
    int record = 0, count = 0;
    for (const char* key : {"", "A", "SMITH", "\xFF\xFF"}) {
        const int length = static_cast<int>(std::char_traits<char>::length(key));
        map.Find(length, key, record);
        map.FindRange(length, key, count);
    }
    for (int n = 1; map.IsValidRecord(n) && n <= 2000; ++n) {
        map.GetKey(n);
        map.GetData(n);
    }
    map.EndAccess();
}

void WalkAhead(const std::string& path) {
    ReadingAhead map;
    map.Attach(path, 0);
    map.BeginAccess();
    map.ReadAhead(1, 2000);
    for (int n = 1; map.IsValidRecord(n) && n <= 2000; ++n) map.GetData(n);
    map.EndAccess();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = varolis::fuzz::WriteInput(data, size);
    for (void (*use)(const std::string&) : {&LookUp, &WalkAhead}) {
        try {
            use(path);
        } catch (const V5R_EXCEPTION&) {
        }
    }
    return 0;
}
