#pragma once
// The web-edition export of a PDF section: the run of each Flash generation over a range of
// the section's pages, in the frame the section's long exports share (progress, warning lines
// per page, failed pages reported and skipped, a cancel ending the task between pages).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "export/PdfDevice_SWF_3x.h"
#include "export/ZoomSteps.h"

class FolderReplacement;
class PdfDevice_SWF_Paged;
class PdfDocument;

namespace v5r {
class TaskProgress;
}

namespace Kv {

class SectionPDF;

class WebEditionExport {
public:
    // Export kinds.
    static constexpr std::int32_t kFlash1x = 2;
    static constexpr std::int32_t kFlash2x = 3;
    static constexpr std::int32_t kFlash2xThen3x = 4;
    static constexpr std::int32_t kFlash3xImages = 5;
    static constexpr std::int32_t kFlash3x = 6;
    // Any other kind asks for the HTML edition.
    static constexpr std::int32_t kHtml = 7;

    // What a caller may choose beyond the section's own settings.
    struct Options {
        bool publish = true;
        // Empty: "Templates" under the start folder.
        std::string templatesFolder;
        PdfDevice_Convert::Names names;
        // The 3.x layout; without one the book's values where it has them, else the
        // device's defaults.
        std::optional<PdfDevice_SWF_3x::Layout> layout;
        // The web-page thumbnail tool; empty for the installed adapter.
        std::string webshotProgram;
    };

    WebEditionExport(SectionPDF& section, Options options)
        : section_(section), options_(std::move(options)) {}

    // Reopens the section's document and runs the export of the kind over pages first to last
    // (-1: the last page). Kind 1 and every kind not named above ask for the HTML edition;
    // kind 1 asks for Flash 2.x for group types 2, 3, 9 and 10. The output folder is made
    // absolute first. True when no page failed; the new edition then replaces the output
    // folder whole, and a run that fails leaves the folder as it was.
    bool ExportWebEdition(const std::string& outputFolder, std::int32_t kind,
                          const ZoomSizes& zoomSizes, std::int32_t first, std::int32_t last,
                          const std::shared_ptr<v5r::TaskProgress>& progress);

    // The HTML edition: pages of positioned GIF and JPEG pieces at every zoom size.
    bool ExportHtmlPages(const std::string& outputFolder, const ZoomSizes& zoomSizes,
                         std::int32_t first, std::int32_t last,
                         const std::shared_ptr<v5r::TaskProgress>& progress);
    bool ExportFlash1x(const std::string& outputFolder, const ZoomSizes& zoomSizes,
                       std::int32_t first, std::int32_t last,
                       const std::shared_ptr<v5r::TaskProgress>& progress);
    bool ExportFlash2x(const std::string& outputFolder, const ZoomSizes& zoomSizes,
                       std::int32_t first, std::int32_t last,
                       const std::shared_ptr<v5r::TaskProgress>& progress);
    bool ExportFlash3x(const std::string& outputFolder, const ZoomSizes& zoomSizes,
                       std::int32_t first, std::int32_t last, bool imagesMode,
                       const std::shared_ptr<v5r::TaskProgress>& progress);
    // The 2.x run into the edition's work folder, then, when it succeeded, the 3.x run in
    // images mode over its files, in a trial copy of that folder. The result is the 2.x run's:
    // a 3.x run that fails (its failed pages reported as it goes) is dropped with what it
    // wrote, and a warning line says that the 2.x edition is published alone. A cancel ends
    // both.
    bool ExportFlash2xThen3x(FolderReplacement& edition, const ZoomSizes& zoomSizes,
                             std::int32_t first, std::int32_t last,
                             const std::shared_ptr<v5r::TaskProgress>& progress);

    // The layout the 3.x run uses.
    PdfDevice_SWF_3x::Layout Layout3x() const;

private:
    // Document, output folder, zoom sizes, cap, overlay and render options, the caller's
    // options.
    void Configure(PdfDevice_Convert& device, PdfDocument& document,
                   const std::string& outputFolder, const ZoomSizes& zoomSizes,
                   const char* overlayMessage,
                   const std::shared_ptr<v5r::TaskProgress>& progress);
    bool ExportPaged(PdfDevice_SWF_Paged& device, const std::string& outputFolder,
                     const ZoomSizes& zoomSizes, std::int32_t first, std::int32_t last,
                     const char* overlayMessage,
                     const std::shared_ptr<v5r::TaskProgress>& progress);

    SectionPDF& section_;
    Options options_;
};

}  // namespace Kv
