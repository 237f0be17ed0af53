// The web-page thumbnail tool of the web-edition export: its path settings, the list of URLs
// it reads and its run.

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "pdf/document/PdfDocument.h"
#include "platform/shell/ProcessRunner.h"
#include "support/core/V5R_Exception.h"

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

// The error-code overload turns a failed probe into "no such file" instead of an exception. The
// second path is returned without a look at the disk; ExportHtmlThumbnailPreview tests whichever
// program was set.
std::string PdfDocument::DefaultWebshotProgram() {
    std::error_code error;
    if (std::filesystem::is_regular_file(VAROLIS_WEBSHOT_PROGRAM, error))
        return VAROLIS_WEBSHOT_PROGRAM;
    return VAROLIS_WEBSHOT_CHECKOUT;
}

void PdfDocument::SetWebshotPaths(const std::string& program, const std::string& workFolder,
                                  const std::string& listFile) {
    webshotProgram_ = program;
    webshotFolder_ = workFolder;
    webshotList_ = listFile;
}

bool PdfDocument::IsWebshotUrl(std::string_view url) {
    std::size_t hostAt = 0;
    if (StartsWithNoCase(url, "http://")) {
        hostAt = 7;
    } else if (StartsWithNoCase(url, "https://")) {
        hostAt = 8;
    } else {
        return false;
    }
    if (url.size() == hostAt || url[hostAt] == '/') return false;
    // The list holds one URL per line, so a space or control character must not get into it. The
    // unsigned type keeps bytes from 0x80 up, as in UTF-8 text, from comparing as negative and
    // being refused.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) return false;
    }
    return true;
}

// Replaces the list at the path given to SetWebshotPaths, so that call comes first and this one
// before the export. Refused URLs are skipped silently: the returned count can be below
// urls.size(), and 0 means an empty list was written.
std::size_t PdfDocument::WriteWebshotList(const std::vector<std::string>& urls) const {
    std::ofstream out(webshotList_, std::ios::binary | std::ios::trunc);
    if (!out) throw V5R_EXCEPTION("PdfDocument::WriteWebshotList()");
    std::size_t written = 0;
    for (const std::string& url : urls) {
        if (!IsWebshotUrl(url)) continue;
        out << url << '\n';
        ++written;
    }
    // Written bytes may still sit in the stream's buffer, so a full disk can show up as late as
    // this flush; the state is tested after it.
    out.flush();
    if (!out) throw V5R_EXCEPTION("PdfDocument::WriteWebshotList()");
    return written;
}

// Throws when the program is missing or does not start; a run that started but did not succeed
// returns false, so callers have two kinds of failure to handle.
bool PdfDocument::ExportHtmlThumbnailPreview(const std::string& outFolder, std::int32_t bwidth,
                                             std::int32_t bheight, std::int32_t width,
                                             std::int32_t height) {
    std::error_code error;
    if (webshotProgram_.empty() || !std::filesystem::is_regular_file(webshotProgram_, error)) {
        throw V5R_EXCEPTION(
            "PdfDocument::ExportHtmlThumbnailPreview() - Could not find Webshot executable.");
    }
    if (!webshotFolder_.empty()) std::filesystem::create_directories(webshotFolder_, error);
    // The tool runs in the work folder, so the paths it is given must not be relative.
    const std::string list = std::filesystem::absolute(webshotList_, error).string();
    const std::string out = std::filesystem::absolute(outFolder, error).string();
    const std::string program = std::filesystem::absolute(webshotProgram_, error).string();
    const std::vector<std::string> argv = {program,
                                           "/in",
                                           list,
                                           "/out",
                                           out,
                                           "/width",
                                           std::to_string(width),
                                           "/height",
                                           std::to_string(height),
                                           "/bwidth",
                                           std::to_string(bwidth),
                                           "/bheight",
                                           std::to_string(bheight),
                                           "/quality",
                                           "75",
                                           "/threads",
                                           "4"};
    const platform::shell::ProcessOutcome outcome =
        platform::shell::RunProcess(argv, webshotFolder_);
    // The work folder goes with all it holds, after a failed launch as well, which is why this
    // stands before the throw. Nothing worth keeping, the output folder included, may lie inside
    // it.
    if (!webshotFolder_.empty()) std::filesystem::remove_all(webshotFolder_, error);
    if (!outcome.started) {
        throw V5R_EXCEPTION(
            "PdfDocument::ExportHtmlThumbnailPreview() - Failed to Launch Webshot executable.");
    }
    return outcome.Succeeded();
}
