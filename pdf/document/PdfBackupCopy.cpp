/*
 * Streams a file into a PdfFileReplacer for its ".bak" path and commits only after the read,
 * turning a thrown V5R_EXCEPTION into a false answer.
 */
#include "pdf/document/PdfBackupCopy.h"

#include <fstream>

#include "pdf/document/PdfFileReplacer.h"
#include "support/core/V5R_Exception.h"

bool MakePdfBackupCopy(const std::string& path) {
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in.is_open()) return false;
        PdfFileReplacer copy(path + ".bak", "MakePdfBackupCopy()");
        copy.Out() << in.rdbuf();
        if (in.bad()) return false;
        copy.Commit();
        return true;
    } catch (const V5R_EXCEPTION&) {
        return false;
    }
}
