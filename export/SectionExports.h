#pragma once
// Installs the production exports of the PDF sections: the web edition (with the caller's
// choice of edition, templates, names, layout and thumbnail tool), the section text and the
// popular headings. A program that publishes sections installs them once, before a section
// exports.

#include "export/WebEditionExport.h"

namespace Kv {

class SectionExports {
public:
    static void Install(const WebEditionExport::Options& options);
};

}  // namespace Kv
