#pragma once
// A keyed data file whose record data point into a separate data file: each record's data
// begin with a 4-byte length and a 4-byte offset (big-endian) of its record in that file.
// Reading the data file is left to the users of the index.

#include <string>

#include "support/keyed/V5R_MapFile.h"

class V5R_Index : public V5R_MapFile {
public:
    V5R_Index();
    ~V5R_Index() override;

    // Remembers the data path and attaches the index file; throws as Attach does.
    bool Open(const std::string& indexPath, const std::string& dataPath, int keyEncodingMode);
    const std::string& GetDataPath() const { return dataPath_; }

    // Length and offset of record n's listing in the data file.
    int GetDataLen(int n);
    int GetDataOffset(int n);

private:
    std::uint32_t DataWord(int n, int at, const char* method);

    std::string dataPath_;
};
