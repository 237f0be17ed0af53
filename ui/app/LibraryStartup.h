#pragma once
// Installs the parts of the libraries that the layers beneath reach through makers installed
// at start-up: the page ring of PDF documents, the book file's section and index records, and
// every index kind.

namespace KvStartup {

void InstallLibraryParts();

}  // namespace KvStartup
