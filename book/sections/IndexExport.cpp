// The export steps of Kv::Index that the kinds' ExportToText share.

#include <algorithm>

#include "book/sections/Index.h"
#include "book/sections/Section.h"
#include "pdf/content/page/PdfPageExport.h"
#include "support/core/TaskProgress.h"
#include "support/core/TimeStamp.h"

namespace Kv {

// With prefix "a_" and role id 12 the stem is "a_index12". Nothing is put between the parts, so a
// prefix has to bring its own separator.
std::string Index::GetExportStem(const std::string& prefix) const {
    return prefix + "index" + std::to_string(GetRoleId());
}

std::string Index::GetExportFileName(const std::string& folder, const std::string& prefix) const {
    // The folder has to end with its path separator: "out/" gives a file in that folder, while
    // "out" would run into the file name as "outindex12.out".
    return folder + GetExportStem(prefix) + ".out";
}

void Index::ReportExportStart(const std::shared_ptr<v5r::TaskProgress>& progress,
                              const Section& section) const {
    if (!progress) return;
    progress->PushMessage("(" + v5r::TimeStamp().ToString() + ")" + " Exporting Index: " +
                          GetName() + " for section: " + section.GetName());
}

void Index::ReportExportStep(const std::shared_ptr<v5r::TaskProgress>& progress,
                             std::int32_t step, std::int32_t total) {
    if (progress) progress->SetStatusText(std::to_string(step) + " of " + std::to_string(total));
}

void Index::ReportProgress(const std::shared_ptr<v5r::TaskProgress>& progress, double fraction) {
    if (progress) progress->SetProgress(fraction);
}

void Index::ReportExportDone(const std::shared_ptr<v5r::TaskProgress>& progress) {
    if (progress) progress->PushMessage("(" + v5r::TimeStamp().ToString() + ")" + " Done");
}

void Index::WriteExportRecord(std::ostream& out, const std::array<std::string, 6>& texts,
                              const v5r::Rect& rectangle) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& text = texts[i];
        const auto first = text.find_first_not_of(' ');
        // Only the text at index 3 loses its leading blanks, so "  12" is written as "12". An
        // empty or all-blank text gives npos here and is written unchanged, as substr would throw
        // for that position.
        if (i == 3 && first != 0 && first != std::string::npos)
            out << text.substr(first);
        else
            out << text;
        // The bar follows the sixth text too and so parts it from x, which makes ten fields a
        // line. The texts are not escaped here: a '|' or line break inside one would shift the
        // columns, so such values go through ExportField first.
        out << '|';
    }
    out << rectangle.x << '|' << rectangle.y << '|' << rectangle.width << '|' << rectangle.height
        << '\n';
}

std::string Index::ExportField(std::string text) {
    // Characters are exchanged one for one, so the length stays the same and "\r\n" turns into two
    // blanks.
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '|' || c == '\r' || c == '\n'; }, ' ');
    return text;
}

std::string Index::ExportFilePrefix(const std::string& prefix) {
    return prefix.empty() ? prefix : PdfPageExport::CleanFileName(prefix);
}

v5r::Rect Index::ScaleRectToResolution(const v5r::Rect& rectangle, const v5r::Rect& reference,
                                       std::int32_t width) {
    // One factor taken from the widths serves both axes, which keeps the proportions. With a
    // reference 800 wide and a width of 1600 the factor is 2, and x 100 becomes 200. A reference
    // without width gives factor 0 and so an all-zero rectangle, not a division by zero.
    const double factor = reference.width == 0 ? 0 : width / reference.width;
    return {rectangle.x * factor, rectangle.y * factor, rectangle.width * factor,
            rectangle.height * factor};
}

}  // namespace Kv
