/*
 * Wraps the three production exports in callbacks and hands them to SectionPDF as one set. Each
 * callback builds a short-lived exporter around the section it is given, passes its arguments on
 * and keeps nothing between calls.
 */
#include "export/SectionExports.h"

#include "book/sections/SectionPDF.h"
#include "export/PopularHeadingsExport.h"
#include "export/SectionTextExport.h"

namespace Kv {

void SectionExports::Install(const WebEditionExport::Options& options) {
    SectionPDF::ProductionExports exports;
    // The options are captured by value, so the caller's object may end after Install, and later
    // changes to it do not reach the exports.
    exports.webEdition = [options](SectionPDF& section, const std::string& outputFolder,
                                   std::int32_t kind, const Section::ZoomSizeList& zoomSizes,
                                   std::int32_t first, std::int32_t last,
                                   const std::shared_ptr<v5r::TaskProgress>& progress) {
        return WebEditionExport(section, options)
            .ExportWebEdition(outputFolder, kind, zoomSizes, first, last, progress);
    };
    exports.sectionText = [](SectionPDF& section, const std::string& root,
                             const std::string& firstKey, const std::string& secondKey, bool force,
                             std::int32_t kind,
                             const std::shared_ptr<v5r::TaskProgress>& progress) {
        SectionTextExport(section).Export(root, firstKey, secondKey, force, kind, progress);
    };
    exports.popularHeadings = [](SectionPDF& section, const std::string& root, bool force,
                                 const std::shared_ptr<v5r::TaskProgress>& progress) {
        PopularHeadingsExport(section).Export(root, force, progress);
    };
    // The set is moved, so the local object must not be used after this call.
    SectionPDF::InstallProductionExports(std::move(exports));
}

}  // namespace Kv
