#pragma once
// Whole-file reads and writes through the program's own streams, for stream tests.

#include <ios>
#include <string>

#include "support/streams/V5R_Filebuf.h"
#include "support/streams/V5R_Fstream.h"

namespace varolis::testing {

// Everything left in the stream, read in chunks.
std::string ReadAll(V5R_Fstream& in);

// Opens a file with the mode, expects it open and reads it whole.
std::string ReadStreamFile(const std::string& path,
                           std::ios_base::openmode mode = std::ios_base::in |
                                                          std::ios_base::binary);

// Writes a whole file of the given stored kind and expects the stream good after closing.
void WriteStreamFile(const std::string& path, const std::string& bytes,
                     std::ios_base::openmode mode,
                     V5R_Filebuf::FileKind kind = V5R_Filebuf::kPlain);

}  // namespace varolis::testing
