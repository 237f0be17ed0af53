// Opening a document from bytes: the cross-reference chain, the linearisation data and hint
// tables, the page tree and every listed object are read or refused.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzFile.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/V5R_Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The document reads through its file stream, so the bytes go into a scratch file.
    const std::string& path = varolis::fuzz::WriteInput(data, size);
    PdfDocument document;
    try {
        if (!document.Init(path, false, 4)) return 0;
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
