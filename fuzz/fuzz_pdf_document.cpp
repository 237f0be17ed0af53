// Opening a document from bytes: the cross-reference chain, the linearisation data and hint
// tables, the page tree and every listed object are read or refused.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "pdf/document/PdfDocument.h"
#include "support/core/V5R_Exception.h"

namespace {

// The document reads through its file stream, so the bytes go into a file of this process,
// removed when the process ends.
struct ScratchPath {
    std::string path = "/tmp/fuzz_pdf_document_" + std::to_string(getpid()) + ".pdf";
    ~ScratchPath() { std::remove(path.c_str()); }
};

const std::string& ScratchFile() {
    static const ScratchPath scratch;
    return scratch.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(ScratchFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    PdfDocument document;
    try {
        if (!document.Init(ScratchFile(), false, 4)) return 0;
        std::int32_t pages = document.GetPageCount();
        for (std::int32_t i = 0; i < pages && i < 8; ++i) document.GetPageObj(i);
    } catch (const V5R_EXCEPTION&) {
    }
    try {
        PdfXrefTable& table = document.GetXrefTable();
        for (std::int32_t n = 1; n < table.GetEntryCount() && n < 64; ++n) {
            PdfDirectObj* object = table.FetchObject(n, 0);
            if (object && object->GetKind() == PdfDirectObj::kStream) object->GetStream();
        }
    } catch (const V5R_EXCEPTION&) {
    }
    return 0;
}
