/*
 * Runs the install step of the page ring, the book section records, each index kind named here and
 * the database, one after another. A new kind has to be added to this list to be installed with
 * them.
 */
#include "ui/app/LibraryStartup.h"

#include "book/sections/BookSectionRecords.h"
#include "indexes/Database.h"
#include "indexes/IndexAdobeArticle.h"
#include "indexes/IndexAdobeOutline.h"
#include "indexes/IndexKVFreeText.h"
#include "indexes/IndexKVMapFile.h"
#include "indexes/IndexKVXFromTo.h"
#include "indexes/IndexKVXGov.h"
#include "pdf/content/PdfPageRing.h"

namespace KvStartup {

void InstallLibraryParts() {
    PdfPageRing::Install();
    Kv::BookSectionRecords::Install();
    Kv::IndexKVMapFile::Install();
    Kv::IndexKVFreeText::Install();
    Kv::IndexAdobeOutline::Install();
    Kv::IndexKVXFromTo::Install();
    Kv::IndexAdobeArticle::Install();
    Kv::IndexKVXGov::Install();
    Kv::Database::Install();
}

}  // namespace KvStartup
