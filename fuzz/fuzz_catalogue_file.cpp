// The catalogue file reader and writer on arbitrary bytes: read, list the books, save into a
// scratch folder and read the saved file back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "book/Archive.h"
#include "fuzz/FuzzFile.h"
#include "support/core/V5R_Exception.h"

namespace {

// The folder is made on the first call and kept in a static, so later inputs in the same process
// save into it too. mkdtemp writes the final name over the X's, hence the local array.
const std::string& OutputFolder() {
    static const std::string folder = [] {
        char name[] = "/tmp/varolis-fuzz-catalogue-XXXXXX";
        if (!mkdtemp(name)) std::abort();
        return std::string(name);
    }();
    return folder;
}

void ListBooks(Kv::Archive& archive) {
    // Both walks end at the first null, so an archive without books or index lines is skipped.
    for (Kv::Book* book = archive.FirstBook(); book; book = archive.NextBook()) {
        (void)book->GetCode();
    }
    for (Kv::CatalogueIndexLine* index = archive.FirstIndex(); index; index = archive.NextIndex()) {
        (void)index->GetPath();
    }
    (void)archive.IsOnline();
    (void)archive.GetDefaultBook();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = varolis::fuzz::WriteInput(data, size);
    // V5R_EXCEPTION drops this input quietly; another exception type leaves the function and ends
    // the run.
    try {
        Kv::Archive archive(path, true);
        ListBooks(archive);
        if (archive.Save(v5r::Version("1.0.0"), OutputFolder())) {
            // Read back only when Save reports success.
            Kv::Archive copy(OutputFolder() + "/_BKSINST.KVA", true);
            ListBooks(copy);
        }
    } catch (const V5R_EXCEPTION&) {
    }
    return 0;
}
