#include "export/PopularHeadingsExport.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <system_error>
#include <vector>

#include "book/Book.h"
#include "book/IsOutOfDate.h"
#include "book/sections/SectionPDF.h"
#include "export/SectionTextExport.h"
#include "export/WebText.h"
#include "export/WholeFile.h"
#include "support/core/FileSync.h"
#include "support/core/StringUtils.h"
#include "support/core/TimeStamp.h"
#include "support/core/V5R_Exception.h"
#include "support/streams/FileCopy.h"
#include "support/streams/V5R_Fstream.h"

namespace fs = std::filesystem;

namespace Kv {

namespace {

std::size_t FindNoCase(const std::string& text, std::string_view what, std::size_t from) {
    if (what.empty() || from > text.size()) return std::string::npos;
    for (std::size_t at = from; at + what.size() <= text.size(); ++at) {
        if (v5r::StartsWithNoCase(std::string_view(text).substr(at), what)) return at;
    }
    return std::string::npos;
}

// The text between the two double quotes after the first "key" in the cell; false without.
bool QuotedAfter(const std::string& text, std::string_view key, std::size_t begin, std::size_t end,
                 std::string& value) {
    const std::size_t at = FindNoCase(text, key, begin);
    if (at == std::string::npos || at >= end) return false;
    const std::size_t open = text.find('"', at);
    if (open == std::string::npos || open >= end) return false;
    const std::size_t close = text.find('"', open + 1);
    if (close == std::string::npos || close >= end) return false;
    value = text.substr(open + 1, close - open - 1);
    return true;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string ReadWhole(const std::string& path) {
    V5R_Fstream in(path, std::ios::in | std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const char* const kPageHead =
    "<html>\n<head>\n<title><!-- #include file=\"title.inc\" --> - Top 30 Categories</title>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\n"
    "<link href=\"../../../Main.css\" rel=\"stylesheet\" type=\"text/css\">\n</head>\n\n<body>\n"
    "<table width='100%' border='0' align='center' cellpadding='0' cellspacing='3'>\n";

}  // namespace

std::vector<PopularHeadingsExport::Cell> PopularHeadingsExport::ReadCells(const std::string& s) {
    std::vector<Cell> cells;
    Cell cell;
    for (std::size_t at = FindNoCase(s, "<td ", 0); at != std::string::npos; at = FindNoCase(s, "<td ", at + 4)) {
        const std::size_t end = FindNoCase(s, "</td>", at);
        if (end == std::string::npos) break;
        std::string href;
        if (QuotedAfter(s, "href=", at, end, href)) {
            const std::size_t equals = href.find('=');
            cell.heading = equals == std::string::npos ? href : href.substr(equals + 1);
        }
        QuotedAfter(s, "src=", at, end, cell.icon);
        const std::size_t anchorEnd = FindNoCase(s, "</a>", at);
        if (anchorEnd != std::string::npos && anchorEnd < end) {
            const std::string inside = s.substr(at, anchorEnd - at);
            const std::size_t last = inside.rfind('>');
            cell.text = last == std::string::npos ? inside : inside.substr(last + 1);
        }
        cells.push_back(cell);
    }
    return cells;
}

bool PopularHeadingsExport::IsIconPath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos ||
        path.find(':') != std::string::npos || path.find('?') != std::string::npos ||
        path.find('#') != std::string::npos || path.find('%') != std::string::npos)
        return false;
    std::istringstream steps(path);
    for (std::string step; std::getline(steps, step, '/');) {
        if (step == ".." || step.empty()) return false;
    }
    static const std::regex image(R"(.+\.(gif|jpe?g|png|bmp|ico))", std::regex::icase);
    const std::size_t slash = path.rfind('/');
    return std::regex_match(slash == std::string::npos ? path : path.substr(slash + 1), image);
}

std::string PopularHeadingsExport::PageText(const std::string& text) {
    static const std::regex reference(R"(&(#[0-9]+|#[xX][0-9a-fA-F]+|[A-Za-z][A-Za-z0-9]*);)");
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '&') {
            std::smatch match;
            const std::string rest = text.substr(i, 16);
            out += std::regex_search(rest, match, reference, std::regex_constants::match_continuous) ? "&" : "&amp;";
            continue;
        }
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else if (c == '\'') out += "&#39;";
        else if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') out += c;
    }
    return out;
}

// A new folder beside `folder` that replaces it once every file in it is written; dropped
// without Replace, it is removed with what it holds and the old folder stays as it was.
class PopularHeadingsExport::FolderSwap {
public:
    explicit FolderSwap(const std::string& folder) : folder_(folder) {
        std::error_code error;
        fs::create_directories(fs::path(folder).parent_path(), error);
        std::string name = folder + ".new-XXXXXX";
        if (!mkdtemp(name.data())) throw V5R_EXCEPTION(kFailure + folder);
        work_ = name;
    }
    ~FolderSwap() {
        std::error_code error;
        if (!work_.empty()) fs::remove_all(work_, error);
    }
    FolderSwap(const FolderSwap&) = delete;
    FolderSwap& operator=(const FolderSwap&) = delete;

    const std::string& Work() const { return work_; }

    // The old folder moves aside, the new one takes its name, and the old one is removed.
    void Replace() {
        std::error_code error;
        const std::string old = work_ + ".old";
        const bool hadOld = fs::exists(folder_, error);
        if (hadOld) fs::rename(folder_, old, error);
        if (error) throw V5R_EXCEPTION(kFailure + folder_);
        fs::rename(work_, folder_, error);
        if (error) {
            if (hadOld) fs::rename(old, folder_, error);
            throw V5R_EXCEPTION(kFailure + folder_);
        }
        work_.clear();
        v5r::SyncFolderOf(folder_);
        if (hadOld) fs::remove_all(old, error);
    }

private:
    static constexpr const char* kFailure = "Kv::SectionPDF::ExportPopularHeadings - cannot write ";
    std::string folder_;
    std::string work_;
};

void PopularHeadingsExport::Export(const std::string& root, bool force,
                                   const std::shared_ptr<v5r::TaskProgress>& progress) {
    Book* book = section_.GetBook();
    const std::string source = section_.GetPopularHeadingFile();
    if (!book || source.empty()) return;
    const std::int32_t group = section_.GetGroupType();
    book->GetHtmlExportFolder(root);
    const std::string folder = book->GetHtmlExportFile(root, group) + "topcat";
    const std::string page = folder + "/topcat.htm";
    const std::size_t slash = source.find_last_of("/\\");
    const std::string sourceFolder = slash == std::string::npos ? "" : source.substr(0, slash + 1);
    if (!IsOutOfDate(source, page, force) && !force && !book->IsExportOutOfDate(folder)) return;
    SectionPDF::PushTimeStampLine(progress, v5r::TimeStamp(), " Exporting Top Categories Index");
    FolderSwap swap(folder);
    const std::string fragment = ReadWhole(source);
    std::ostringstream out;
    std::ostringstream list;
    out << kPageHead;
    for (const Cell& cell : ReadCells(fragment)) {
        const std::size_t nameAt = cell.icon.rfind('/');
        const std::string icon =
            nameAt == std::string::npos ? cell.icon : cell.icon.substr(nameAt + 1);
        const bool copied = IsIconPath(cell.icon);
        // An icon the fragment names but does not have is left out; one that cannot be written
        // fails the export.
        if (copied &&
            v5r::DownloadFile(sourceFolder + cell.icon, swap.Work() + "/" + icon, 0, 0) == 1)
            throw V5R_EXCEPTION("Kv::SectionPDF::ExportPopularHeadings - cannot write " + folder +
                                "/" + icon);
        out << "<tr>\n";
        out << "<td  valign=\"middle\" nowrap><a class='links' "
               "href='../../../content.asp?from=top30heading&headingname="
            << webtext::HtmlAttribute(Replaced(cell.heading, "&", "^"))
            << "' style=\"letter-spacing:normal;\" target=\"mainFrame\"><img src='"
            << (copied ? webtext::HtmlAttribute(webtext::UrlComponent(icon)) : std::string())
            << "' hspace=\"0\" vspace=\"0\" border=\"0\" style=\"margin-right:4px;\" "
               "align='absmiddle'>"
            << PageText(cell.text) << "</a></td>\n";
        out << "</tr>\n";
        list << SectionTextExport::Field(Replaced(cell.heading, "%20", " ")) << "|"
             << SectionTextExport::Field(cell.text) << "|" << SectionTextExport::Field(icon)
             << "\n";
    }
    out << "</table>\n</body>\n</html>\n";
    WholeFile::Write(swap.Work() + "/topcat.htm", out.str(),
                     "Kv::SectionPDF::ExportPopularHeadings");
    WholeFile::Write(book->GetTopCategoryFile(root, group), list.str(),
                     "Kv::SectionPDF::ExportPopularHeadings");
    swap.Replace();
    SectionPDF::PushTimeStampLine(progress, v5r::TimeStamp(), " Done");
}

}  // namespace Kv
