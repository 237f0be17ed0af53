#pragma once
// The ".bak" copy the production tools make of a linearised book PDF before they first change
// it: the file copied whole to the same path with ".bak" appended, through a PdfFileReplacer,
// so the copy is whole before the file itself is touched.

#include <string>

// False when the copy cannot be made; the file is never changed.
bool MakePdfBackupCopy(const std::string& path);
