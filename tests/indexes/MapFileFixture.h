#pragma once
// Keyed listing map files for the index tests, written by tools/make_keyed_file.py (a second
// implementation of the format), and the index kinds installed as the program installs them.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "indexes/IndexKVMapFile.h"

namespace varolis::testing {

using MapRecords = std::vector<std::pair<std::string, std::string>>;

struct MapFileOptions {
    int version = 3;
    // The record layout value of version 3 files.
    int layout = 0;
    int blockSize = 4096;
};

// Writes the records (key, data) as a map file named name in the folder and answers its path.
std::filesystem::path MakeMapFile(const std::filesystem::path& folder, const std::string& name,
                                  const MapRecords& records, MapFileOptions options = {});

// A section's map-file index over such a file.
std::unique_ptr<Kv::IndexKVMapFile> MakeMapIndex(const std::filesystem::path& folder,
                                                 const std::string& name, const MapRecords& records,
                                                 std::int32_t roleId, std::int32_t sectionType,
                                                 bool aggregate, MapFileOptions options = {});

}  // namespace varolis::testing
