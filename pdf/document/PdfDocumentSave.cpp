#include "pdf/document/PdfDocument.h"
#include "support/core/V5R_Exception.h"
#include "support/streams/V5R_Filebuf.h"

bool PdfDocument::SaveAs(const std::string& path, bool enciphered) {
    if (!initialized_) {
        V5R_Filebuf empty;
        if (enciphered) empty.SetOutputKind(V5R_Filebuf::kEnciphered);
        if (!empty.open(path, std::ios::binary | std::ios::out | std::ios::app) || !empty.close()) {
            throw V5R_EXCEPTION("PdfDocument::SaveAs()");
        }
        return true;
    }
    ReportProgress("Deleting unused objects...", 0, 1);
    // The marks start from the whole trailer, not only the catalogue: /Info, /ID and every
    // other object the trailer names must survive the rewrite. The copy belongs to the table
    // so that marking can fetch what it references.
    PdfDirectObj roots(&xref_, 0, 0);
    roots.CopyValue(trailer_);
    roots.MarkRecursive(true);
    std::int32_t progress = 0;
    xref_.DeleteUnmarkedObjects(true, progress);
    xref_.SaveAs(path, enciphered);
    newFile_ = false;
    return true;
}

bool PdfDocument::Save() {
    if (newFile_) return SaveAs(path_, enciphered_);
    xref_.IncrementalUpdate();
    return true;
}
