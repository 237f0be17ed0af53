/*
 * Hooks the page, export, section-record and index layers into the code below them through a fixed
 * run of Install calls, all made on the calling thread. The shutdown path cleans up the installed
 * fonts first, then hands null to the section-record and page-server hooks.
 */
#include "indexes/Libraries.h"

#include "book/FontInstaller.h"
#include "book/SectionRecords.h"
#include "book/sections/BookSectionRecords.h"
#include "indexes/Database.h"
#include "indexes/IndexAdobeArticle.h"
#include "indexes/IndexAdobeOutline.h"
#include "indexes/IndexKVFreeText.h"
#include "indexes/IndexKVMapFile.h"
#include "indexes/IndexKVXFromTo.h"
#include "indexes/IndexKVXGov.h"
#include "pdf/content/page/PdfPageRing.h"
#include "pdf/devices/PdfPageImageExport.h"
#include "pdf/document/PdfDocument.h"

namespace Kv {

void Libraries::Start() {
    PdfPageRing::Install();
    PdfPageImageExport::Install();
    BookSectionRecords::Install();
    IndexKVMapFile::Install();
    IndexKVFreeText::Install();
    IndexAdobeOutline::Install();
    IndexKVXFromTo::Install();
    IndexAdobeArticle::Install();
    IndexKVXGov::Install();
    Database::Install();
}

void Libraries::Stop() {
    FontInstaller::Cleanup();
    SectionRecords::Install(nullptr);
    PdfDocument::SetPageServerMaker(nullptr);
}

}  // namespace Kv
