// The PDF section's production exports: the web edition, the section text and the popular
// headings, done by the work the export layer installs.
#include <mutex>

#include "book/sections/SectionPDF.h"
#include "support/core/V5R_Exception.h"

namespace Kv {

namespace {

// Guards the installed set of exports. Both the install and the copying of the set take this lock.
std::mutex productionExportsMutex;

// The static is built on the first call, so an install made while other files' statics are still
// being built finds it ready. The reference leads to the shared set, so callers hold
// productionExportsMutex while they use it.
SectionPDF::ProductionExports& InstalledProductionExports() {
    static SectionPDF::ProductionExports exports;
    return exports;
}

// Hands out a copy made under the lock. The export then runs without the mutex: a long one does
// not hold up an install, and an install in the middle does not swap the functions of a run
// already started.
SectionPDF::ProductionExports CurrentProductionExports() {
    const std::lock_guard lock(productionExportsMutex);
    return InstalledProductionExports();
}

}  // namespace

// Replaces the whole set at once. A function left empty in the new set makes its export throw,
// even if the earlier set had one.
void SectionPDF::InstallProductionExports(ProductionExports exports) {
    const std::lock_guard lock(productionExportsMutex);
    InstalledProductionExports() = std::move(exports);
}

void SectionPDF::ExportPopularHeadings(const std::string& exportRoot, bool force,
                                       std::shared_ptr<v5r::TaskProgress> progress) {
    const ProductionExports exports = CurrentProductionExports();
    // An empty std::function would throw bad_function_call when called; testing it first gives an
    // exception that names the export.
    if (!exports.popularHeadings)
        throw V5R_EXCEPTION("Kv::SectionPDF::ExportPopularHeadings - no export installed");
    exports.popularHeadings(*this, exportRoot, force, progress);
}

void SectionPDF::ExportSectionText(const std::string& exportRoot, const std::string& firstKey,
                                   const std::string& secondKey, bool force,
                                   std::int32_t webEditionKind,
                                   std::shared_ptr<v5r::TaskProgress> progress) {
    const ProductionExports exports = CurrentProductionExports();
    if (!exports.sectionText)
        throw V5R_EXCEPTION("Kv::SectionPDF::ExportSectionText - no export installed");
    exports.sectionText(*this, exportRoot, firstKey, secondKey, force, webEditionKind, progress);
}

bool SectionPDF::ExportWebEdition(const std::string& outputFolder, std::int32_t webEditionKind,
                                  const ZoomSizeList& zoomSizes, std::int32_t first,
                                  std::int32_t last, std::shared_ptr<v5r::TaskProgress> progress) {
    const ProductionExports exports = CurrentProductionExports();
    if (!exports.webEdition)
        throw V5R_EXCEPTION("Kv::SectionPDF::ExportWebEdition - no export installed");
    return exports.webEdition(*this, outputFolder, webEditionKind, zoomSizes, first, last,
                              progress);
}

}  // namespace Kv
