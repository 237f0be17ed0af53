/*
 * Turns the file named by a link into a local path or URL inside the document's folder.
 * GetFullPath chains the steps: GetPath reads the raw text, GetPath_Win drops its escapes, and
 * ResolveRelative joins the result to the folder. The document's own location picks the branch:
 * for a URL the path is worked out as text alone, for a local file the disk is consulted so that
 * symbolic links count.
 */
#include "pdf/document/PdfFileSpec.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfFetch.h"
#include "support/core/Paths.h"
#include "support/core/V5R_Exception.h"

namespace {

namespace fs = std::filesystem;

// "." and ".." also when written with percent escapes, as a server would read them.
std::string DotForm(std::string_view component) {
    std::string text;
    for (std::size_t i = 0; i < component.size(); ++i) {
        // "%2e%2E" and ".%2e" both become "..", while other escapes stay as they are. The result
        // serves for comparison; the component itself is what gets joined.
        if (component[i] == '%' && i + 2 < component.size() && component[i + 1] == '2' &&
            (component[i + 2] == 'e' || component[i + 2] == 'E')) {
            text += '.';
            i += 2;
        } else {
            text += component[i];
        }
    }
    return text;
}

bool ResolveInUrl(const std::string& documentUrl, const std::string& relative, std::string& out) {
    std::string folder = documentUrl.substr(0, documentUrl.find_first_of("?#"));
    folder.erase(folder.rfind('/') + 1);
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The bound includes size() so that the piece after the last slash is visited too; empty
    // pieces are dropped, and "a//b/" becomes "a/b".
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        const std::string component = relative.substr(start, end - start);
        const std::string dots = DotForm(component);
        if (dots == "..") {
            // "a/../b" leaves "b", but "../b" is refused at once, even if a later component would
            // lead back into the folder.
            if (parts.empty()) return false;
            parts.pop_back();
        } else if (!component.empty() && dots != ".") {
            parts.push_back(component);
        }
        start = end + 1;
    }
    if (parts.empty()) return false;
    out = folder;
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
    return true;
}

bool ResolveInFolder(const std::string& documentPath, const std::string& relative,
                     std::string& out) {
    std::error_code error;
    fs::path folder = fs::path(documentPath).parent_path();
    if (folder.empty()) folder = ".";
    // Both paths are canonicalised the same way so that they can be compared, with symbolic links
    // resolved. The weak form accepts a missing tail, so the target need not exist.
    const fs::path base = fs::weakly_canonical(fs::absolute(folder, error), error);
    if (error) return false;
    const fs::path full = fs::weakly_canonical(base / relative, error);
    if (error) return false;
    const fs::path inside = full.lexically_relative(base);
    // From base /d, /d/a/x gives "a/x", /e/x gives "../e/x" and /d itself gives ".". Testing the
    // whole first component lets a file named "..a" through.
    if (inside.empty() || inside == "." || *inside.begin() == "..") return false;
    out = full.string();
    return true;
}

}  // namespace

bool PdfFileSpec::GetPath(std::string& out) const {
    PdfDirectObj* value = PdfFetch(object_, PdfDirectObj::kDocumentView);
    if (!value) return false;
    if (value->GetKind() == PdfDirectObj::kString) {
        out = value->GetText();
        return true;
    }
    PdfDirectObj* file = PdfFetchKey(value, "/F", PdfDirectObj::kDocumentView);
    if (!file) return false;
    out = file->GetText();
    return true;
}

bool PdfFileSpec::GetPath_Win(std::string& out) const {
    out.clear();
    std::string path;
    if (!GetPath(path) || path.empty()) return false;
    if (path[0] == '/') throw V5R_EXCEPTION("PdfFileSpec::GetPath_Win()");
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '\\') {
            out += path[i];
            continue;
        }
        if (++i == path.size()) break;
        out += path[i];
    }
    return true;
}

bool PdfFileSpec::GetFullPath(const std::string& documentPath, std::string& out) const {
    std::string path;
    if (!GetPath(path) || path.empty() || path[0] == '/') return false;
    // The absolute-path throw cannot happen here, since the first character was tested above.
    // Dropping escapes can still leave an empty path or uncover a leading slash, as "\/x" becomes
    // "/x"; ResolveRelative refuses both.
    GetPath_Win(path);
    return ResolveRelative(documentPath, path, out);
}

bool PdfFileSpec::ResolveRelative(const std::string& documentPath, std::string_view relative,
                                  std::string& out) {
    std::string path(relative);
    // Done before the test for a leading slash, so that "\x" counts as absolute too.
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty() || path[0] == '/') return false;
    std::string document = documentPath;
    v5r::NormalizeUrl(document);
    if (v5r::IsUrl(document)) return ResolveInUrl(document, path, out);
    return ResolveInFolder(document, path, out);
}
