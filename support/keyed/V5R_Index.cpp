#include "support/keyed/V5R_Index.h"

#include "support/core/V5R_Exception.h"

V5R_Index::V5R_Index() = default;
V5R_Index::~V5R_Index() = default;

bool V5R_Index::Open(const std::string& indexPath, const std::string& dataPath,
                     int keyEncodingMode) {
    dataPath_ = dataPath;
    return Attach(indexPath, keyEncodingMode);
}

std::uint32_t V5R_Index::DataWord(int n, int at, const char* method) {
    if (!IsValidRecord(n)) throw V5R_EXCEPTION(method);
    // A record whose data are too short for the pair is damaged, not a pointer to read.
    if (V5R_MapFile::GetDataLen(n) < 8) throw Damaged(GetPath());
    return v5r::BigEndianWord(V5R_MapFile::GetData(n) + at);
}

int V5R_Index::GetDataLen(int n) {
    return static_cast<int>(DataWord(n, 0, "V5R_Index::GetDataLen()"));
}

int V5R_Index::GetDataOffset(int n) {
    return static_cast<int>(DataWord(n, 4, "V5R_Index::GetDataOffset()"));
}
