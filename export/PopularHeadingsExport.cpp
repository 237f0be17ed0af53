/*
 * Reads a section's popular-heading fragment and writes from it a web page, copies of its icons
 * and a text list. Export drives the run: ReadCells splits the fragment into cells, IconSource
 * decides for each cell where its icon may be read from, and one pass over the cells fills the
 * page and the list together. A local icon is resolved on disk and checked against a root folder,
 * while an online one is checked by its path alone. The page and icons are built in a work folder,
 * which takes its place at Commit.
 */
#include "export/PopularHeadingsExport.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <system_error>
#include <vector>

#include "book/Book.h"
#include "book/IsOutOfDate.h"
#include "book/sections/SectionPDF.h"
#include "export/FolderReplacement.h"
#include "export/PublishFailure.h"
#include "export/SectionTextExport.h"
#include "export/WebText.h"
#include "export/WholeFile.h"
#include "support/core/Paths.h"
#include "support/core/StringUtils.h"
#include "support/core/TaskProgress.h"
#include "support/core/TimeStamp.h"
#include "support/streams/FileCopy.h"
#include "support/streams/V5R_Fstream.h"

namespace fs = std::filesystem;

namespace Kv {

namespace {

std::size_t FindNoCase(const std::string& text, std::string_view what, std::size_t from) {
    if (what.empty() || from > text.size()) return std::string::npos;
    // The bound keeps a full match inside the text, so a tail shorter than the sought word is not
    // tried. An empty word, or a start beyond the end, counts as not found.
    for (std::size_t at = from; at + what.size() <= text.size(); ++at) {
        if (v5r::StartsWithNoCase(std::string_view(text).substr(at), what)) return at;
    }
    return std::string::npos;
}

// The text between the two double quotes after the first "key" in the cell; false without.
bool QuotedAfter(const std::string& text, std::string_view key, std::size_t begin, std::size_t end,
                 std::string& value) {
    // All three positions must lie before the cell's end; otherwise the value would come from a
    // later cell. On failure the value is left untouched, which ReadCells uses to keep an earlier
    // icon.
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
    // The search goes on behind the inserted text, so a replacement that contains the sought text
    // is not replaced again. The sought text must not be empty, or the loop would never end.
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

// An icon of a fragment on disk: the file its decoded path names inside the book's folder.
std::optional<std::string> LocalIcon(const std::string& fragmentFolder,
                                     const std::string& bookFolder, const std::string& path) {
    // A fragment named without a folder gives an empty folder string, which stands for the current
    // directory.
    const std::optional<fs::path> file = PopularHeadingsExport::IconFile(
        fs::absolute(fragmentFolder.empty() ? fs::path(".") : fs::path(fragmentFolder)),
        bookFolder, path);
    if (!file) return std::nullopt;
    return file->string();
}

// An icon of a fragment read from a web server, which cannot be resolved here: only a path
// that stays below the fragment's address once decoded. The address keeps the path as the
// fragment wrote it.
std::optional<std::string> OnlineIcon(const std::string& fragmentFolder, const std::string& written,
                                      const std::string& path) {
    // Only whole ".." steps are refused: "a/../b.gif" is left out, while "a/b..c.gif" stays.
    std::istringstream steps(path);
    for (std::string step; std::getline(steps, step, '/');) {
        if (step == "..") return std::nullopt;
    }
    return fragmentFolder + written;
}

// Where the icon the fragment wrote (a URL path, whose escapes name the file) is read from;
// none, with the reason, for one that is no picture named by a relative path or that the
// fragment does not have inside the book's folder.
std::optional<std::string> IconSource(const std::string& written, bool online,
                                      const std::string& fragmentFolder,
                                      const std::string& bookFolder, std::string& refusal) {
    // The checks run on the decoded path, so an escaped slash, colon or ".." cannot pass them
    // unseen. The refusal text is set only when no source is returned.
    const std::string path = v5r::PercentDecoded(written);
    if (!PopularHeadingsExport::IsIconPath(path)) {
        refusal = "not a GIF, JPEG, PNG, BMP or ICO picture named by a relative path";
        return std::nullopt;
    }
    std::optional<std::string> file = online ? OnlineIcon(fragmentFolder, written, path)
                  : LocalIcon(fragmentFolder, bookFolder, path);
    if (!file) refusal = "no such picture inside the book's folder";
    return file;
}

// The fragment's text for a message line: control characters shown as '?'.
std::string Printable(std::string text) {
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    return text;
}

// Leaves the table, the body and the document open; Export adds a row per cell and then closes
// them.
const char* const kPageHead =
    "<html>\n<head>\n<title><!-- #include file=\"title.inc\" --> - Top 30 Categories</title>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\n"
    "<link href=\"../../../Main.css\" rel=\"stylesheet\" type=\"text/css\">\n</head>\n\n<body>\n"
    "<table width='100%' border='0' align='center' cellpadding='0' cellspacing='3'>\n";

}  // namespace

std::vector<PopularHeadingsExport::Cell> PopularHeadingsExport::ReadCells(const std::string& s) {
    std::vector<Cell> cells;
    // Declared outside the loop so that parts carry over: if the first cell has the icon "a.gif"
    // and the second has no src, the second gets "a.gif" too.
    Cell cell;
    for (std::size_t at = FindNoCase(s, "<td ", 0); at != std::string::npos; at = FindNoCase(s, "<td ", at + 4)) {
        const std::size_t end = FindNoCase(s, "</td>", at);
        // A cell without its closing tag ends the reading; the cells found before it are still
        // returned.
        if (end == std::string::npos) break;
        std::string href;
        if (QuotedAfter(s, "href=", at, end, href)) {
            // The heading is what follows the first equals sign: "list.asp?h=Cars" gives "Cars". A
            // link without one is taken whole.
            const std::size_t equals = href.find('=');
            cell.heading = equals == std::string::npos ? href : href.substr(equals + 1);
        }
        QuotedAfter(s, "src=", at, end, cell.icon);
        const std::size_t anchorEnd = FindNoCase(s, "</a>", at);
        // The closing anchor must belong to this cell. The text is what stands between the last
        // tag and "</a>", so an image followed by "Cars" inside the link gives "Cars".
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
    // Callers pass a path that is already decoded, so a percent sign left here means a second
    // layer of escapes and is refused. Steps of ".." are not refused here; IconFile and OnlineIcon
    // deal with them.
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos ||
        path.find(':') != std::string::npos || path.find('?') != std::string::npos ||
        path.find('#') != std::string::npos || path.find('%') != std::string::npos)
        return false;
    for (char c : path) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    }
    std::istringstream steps(path);
    for (std::string step; std::getline(steps, step, '/');) {
        // An empty step comes from a double slash, as in "a//b.gif".
        if (step.empty()) return false;
    }
    // Matched against the last step only and in any letter case. The name needs at least one
    // character before the dot, so "Logo.PNG" passes and ".png" does not.
    static const std::regex image(R"(.+\.(gif|jpe?g|png|bmp|ico))", std::regex::icase);
    const std::size_t slash = path.rfind('/');
    return std::regex_match(slash == std::string::npos ? path : path.substr(slash + 1), image);
}

std::optional<fs::path> PopularHeadingsExport::IconFile(const fs::path& fragmentFolder,
                                                        const fs::path& bookFolder,
                                                        const std::string& path) {
    if (!IsIconPath(path)) return std::nullopt;
    std::error_code error;
    // Resolving links and ".." steps first is what makes the Inside test below meaningful, since
    // that test compares the paths by their text alone. A path that does not exist sets the error
    // and gives no icon.
    const fs::path file = fs::canonical(fragmentFolder / path, error);
    if (error || !fs::is_regular_file(file, error)) return std::nullopt;
    const fs::path fragment = fs::canonical(fragmentFolder, error);
    if (error) return std::nullopt;
    const fs::path book = fs::canonical(bookFolder, error);
    // A fragment kept outside its book's folder keeps its icons in its own folder.
    const fs::path root = !error && Inside(fragment, book) ? book : fragment;
    if (!Inside(file, root)) return std::nullopt;
    return file;
}

bool PopularHeadingsExport::Inside(const fs::path& path, const fs::path& folder) {
    // For "/book/icons/a.gif" and "/book" the relative path is "icons/a.gif", which is inside; for
    // "/other/a.gif" it starts with "..". An empty result means the two paths have no relation,
    // and a folder counts as inside itself.
    const fs::path relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != ".." && relative.is_relative();
}

std::string PopularHeadingsExport::PageText(const std::string& text) {
    static const std::regex reference(R"(&(#[0-9]+|#[xX][0-9a-fA-F]+|[A-Za-z][A-Za-z0-9]*);)");
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '&') {
            std::smatch match;
            // A reference is looked for in the next 16 characters only, its ampersand and
            // semicolon included, and it must start right here. So "&copy;" stays as it is, while
            // "AT&T" becomes "AT&amp;T".
            const std::string rest = text.substr(i, 16);
            out += std::regex_search(rest, match, reference, std::regex_constants::match_continuous) ? "&" : "&amp;";
            continue;
        }
        // Control characters other than the tab match no branch and are dropped, line breaks
        // included.
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else if (c == '\'') out += "&#39;";
        else if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') out += c;
    }
    return out;
}

void PopularHeadingsExport::Export(const std::string& root, bool force,
                                   const std::shared_ptr<v5r::TaskProgress>& progress) {
    Book* book = section_.GetBook();
    const std::string source = section_.GetPopularHeadingFile();
    // A section without a book or without a popular-heading file has nothing to export, which is
    // no failure.
    if (!book || source.empty()) return;
    const std::int32_t group = section_.GetGroupType();
    book->GetHtmlExportFolder(root);
    const std::string folder = book->GetHtmlExportFile(root, group) + "topcat";
    const std::string page = folder + "/topcat.htm";
    const bool online = v5r::IsUrl(source);
    // Keeps the final separator, so a path can be appended directly: "in/heads.htm" gives "in/". A
    // name without a separator gives an empty folder.
    const std::string sourceFolder = source.substr(0, source.find_last_of("/\\") + 1);
    // The run is skipped only when the page is up to date with the fragment, nothing is forced and
    // the book does not find the folder out of date.
    if (!IsOutOfDate(source, page, force) && !force && !book->IsExportOutOfDate(folder)) return;
    SectionPDF::PushTimeStampLine(progress, v5r::TimeStamp(), " Exporting Top Categories Index");
    // Runs that write into one export root take turns: the section text's, this one's and an
    // edition's published there. The list goes into the book's data folder.
    const char* const failure = "cannot write ";
    FolderReplacement swap(folder, FolderReplacement::Start::kEmpty, failure,
                           {root, book->GetDbExportFolder(root)});
    const fs::path& work = swap.Work();
    const std::string fragment = ReadWhole(source);
    std::ostringstream out;
    std::ostringstream list;
    out << kPageHead;
    std::set<std::string> refused;
    for (const Cell& cell : ReadCells(fragment)) {
        const std::string decoded = v5r::PercentDecoded(cell.icon);
        // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is taken;
        // "img/cars.gif" gives "cars.gif".
        const std::string icon = decoded.substr(decoded.rfind('/') + 1);
        std::string refusal;
        const std::optional<std::string> file =
            IconSource(cell.icon, online, sourceFolder, book->GetFolder(), refusal);
        const bool copied = file.has_value();
        // An icon that is left out is told once; one that cannot be written fails the export.
        if (!copied && !cell.icon.empty() && refused.insert(cell.icon).second && progress)
            progress->PushMessage("Warning: Popular heading icon " + Printable(cell.icon) +
                                  " left out: " + refusal);
        // A result of 1 from DownloadFile is taken as a failed copy. The throw skips Commit, and
        // the message names the final folder instead of the work folder.
        if (copied &&
            v5r::DownloadFile(*file, (work / icon).string(), 0, 0) == 1)
            throw PublishFailure(failure + folder + "/" + icon);
        out << "<tr>\n";
        // An ampersand in the heading would end the headingname parameter of the query, so "Cars &
        // Vans" is sent as "Cars ^ Vans". A cell whose icon was not copied gets an empty src.
        out << "<td  valign=\"middle\" nowrap><a class='links' "
               "href='../../../content.asp?from=top30heading&headingname="
            << webtext::HtmlAttribute(Replaced(cell.heading, "&", "^"))
            << "' style=\"letter-spacing:normal;\" target=\"mainFrame\"><img src='"
            << (copied ? webtext::HtmlAttribute(webtext::UrlComponent(icon)) : std::string())
            << "' hspace=\"0\" vspace=\"0\" border=\"0\" style=\"margin-right:4px;\" "
               "align='absmiddle'>"
            << PageText(cell.text) << "</a></td>\n";
        out << "</tr>\n";
        // The list takes the plain values without HTML escaping. Blanks written as "%20" in the
        // heading become real ones, and Field keeps separators and line breaks out of the record.
        list << SectionTextExport::Field(Replaced(cell.heading, "%20", " ")) << "|"
             << SectionTextExport::Field(cell.text) << "|" << SectionTextExport::Field(icon)
             << "\n";
    }
    out << "</table>\n</body>\n</html>\n";
    WholeFile::Write(work / "topcat.htm", out.str());
    WholeFile::Write(book->GetTopCategoryFile(root, group), list.str());
    // Comes after all writing, so an exception thrown earlier never reaches it.
    swap.Commit();
    SectionPDF::PushTimeStampLine(progress, v5r::TimeStamp(), " Done");
}

}  // namespace Kv
