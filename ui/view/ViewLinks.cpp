// Web, mail and phone addresses go to the desktop through the platform's shell layer; files only
// when they lie inside the book's folder, are no program, and the user agreed; "app:" links move
// the view; an address of any other scheme is told as one the program does not open.
#include "ui/view/ViewLinks.h"

#include <strings.h>

#include <filesystem>
#include <optional>

#include "book/Archive.h"
#include "book/Book.h"
#include "book/BookFileLink.h"
#include "book/sections/LinkWrapper.h"
#include "book/sections/SectionPDF.h"
#include "platform/shell/OpenLink.h"
#include "support/core/Ascii.h"
#include "support/core/Version.h"
#include "ui/view/KvView.h"
#include "ui/view/ViewHost.h"

namespace {

// The index of the catalogue's book whose code is the text, compared without regard to case.
std::optional<std::size_t> BookWithCode(Kv::Archive& catalogue, const std::string& code) {
    const std::string wanted = v5r::AsciiUpperCopy(code);
    for (std::size_t i = 0; i < catalogue.GetBookCount(); ++i) {
        if (v5r::AsciiUpperCopy(catalogue.GetBook(i)->GetCode()) == wanted) return i;
    }
    return std::nullopt;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    const std::size_t length = std::char_traits<char>::length(prefix);
    return text.size() >= length && strncasecmp(text.c_str(), prefix, length) == 0;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The scheme an address begins with ("tel" of "tel:212"), empty for a path. One letter before
// the colon is a drive letter of a path written on Windows ("C:\Books").
std::string SchemeOf(const std::string& link) {
    const std::size_t colon = link.find(':');
    if (colon == std::string::npos || colon < 2) return {};
    if (!v5r::IsAsciiUpper(link[0]) && !v5r::IsAsciiLower(link[0])) return {};
    for (std::size_t i = 1; i < colon; ++i) {
        const char c = link[i];
        if (!v5r::IsAsciiAlnum(c) && c != '+' && c != '-' && c != '.') return {};
    }
    return link.substr(0, colon);
}

}  // namespace

bool ViewLinks::Open(const std::string& link, bool wrap) {
    if (StartsWithNoCase(link, "http:") || StartsWithNoCase(link, "https:")) {
        std::string target = link;
        Kv::Archive* catalogue = view_.GetDocumentCatalogue();
        if (wrap && catalogue && catalogue->IsUrlWrapping()) {
            target = Kv::LinkWrapper::Wrap(link, false, false);
        } else if (wrap) {
            target = Kv::LinkWrapper::EscapeBlanks(link);
        }
        return platform::shell::OpenOutsideLink(target);
    }
    if (StartsWithNoCase(link, "mailto:") || platform::shell::IsPhoneLink(link)) {
        return platform::shell::OpenOutsideLink(link);
    }
    if (StartsWithNoCase(link, "app:")) {
        view_.GoToAppLink(link);
        return true;
    }
    if (const std::string scheme = SchemeOf(link); !scheme.empty()) {
        view_.Tell("The program does not open links of the kind \"" + scheme + ":\":\n\n" + link);
        return false;
    }
    if (link.find('?') != std::string::npos) return OpenLocalLinkWithArgs(link);
    return OpenBookFile(link, std::string());
}

// The temporary page that set document.location from a script string built from the link is
// gone: the file part is checked like any file of the book and the browser gets the file's
// address with the query itself, never as script text.
bool ViewLinks::OpenLocalLinkWithArgs(const std::string& link) {
    const std::size_t question = link.find('?');
    return OpenBookFile(link.substr(0, question),
                        question == std::string::npos ? std::string() : link.substr(question + 1));
}

// A file a link names: refusals are told; a file the user declined to open is left alone.
bool ViewLinks::OpenBookFile(const std::string& file, const std::string& query) {
    Kv::Book* book = view_.GetCurrentBook();
    if (!book || !view_.GetSection()) return false;
    std::string path = file;
    if (auto* pdf = dynamic_cast<Kv::SectionPDF*>(view_.GetSection());
        pdf && !file.empty() && file[0] != '/') {
        path = pdf->ResolveRelativeLink(file);
    }
    std::string resolved;
    const Kv::BookFileLink::Verdict verdict =
        Kv::BookFileLink::Check(path, book->GetFolder(), resolved);
    if (verdict != Kv::BookFileLink::Verdict::kOpen) {
        view_.Tell(Kv::BookFileLink::Message(verdict));
        return false;
    }
    const bool agreed =
        askOpenFile_ ? askOpenFile_(resolved) : view_.AskYesNo("Open " + resolved + "?");
    if (!agreed) return false;
    if (platform::shell::OpenLocalFile(resolved, query)) return true;
    view_.Tell("The file could not be opened.");
    return false;
}

std::string ViewLinks::Resolve(const std::string& link) const {
    const std::string upper = v5r::AsciiUpperCopy(link);
    if (upper.starts_with("WWW.")) return "http://" + link;
    if (!upper.starts_with("SECTION:")) return link;
    std::size_t start = 8;
    if (link.compare(start, 2, "//") == 0) start += 2;
    const std::size_t htm = upper.find(".HTM?", start);
    std::string name = link.substr(start);
    std::string query;
    if (htm != std::string::npos) {
        name = link.substr(start, htm + 4 - start);
        query = link.substr(htm + 4);
    }
    auto* pdf = dynamic_cast<Kv::SectionPDF*>(view_.GetSection());
    const std::string folder = pdf ? FolderOf(pdf->GetPdfPath()) : std::string();
    return (std::filesystem::path(folder) / name).string() + query;
}

std::string ViewLinks::GetLinkParam(const std::string& query, const std::string& key) {
    const std::size_t at = query.find(key + "=");
    if (at == std::string::npos) return {};
    const std::size_t start = at + key.size() + 1;
    std::size_t end = query.find('&', start);
    const std::size_t spaced = query.find(" & ", at);
    if (end != std::string::npos && spaced != std::string::npos && end == spaced + 1) {
        end = query.find('&', end + 1);
    }
    return query.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

ViewLinks::AppBook ViewLinks::GoToAppBook(const std::string& code) {
    Kv::Archive* catalogue = view_.GetDocumentCatalogue();
    if (!catalogue) return AppBook::kNotFound;
    const std::string sectionName = view_.GetSection() ? view_.GetSection()->GetName() : "";
    if (const auto index = BookWithCode(*catalogue, code)) {
        view_.OpenBookSectionOrUpgrade(nullptr, static_cast<std::int32_t>(*index), sectionName,
                                       ViewIds::kBookCover);
        return AppBook::kFound;
    }
    const std::shared_ptr<Kv::Archive> parent = catalogue->GetParentArchive();
    if (!parent) return AppBook::kNotFound;
    std::optional<std::size_t> index;
    try {
        index = BookWithCode(*parent, code);
    } catch (...) {
        return AppBook::kUnreachable;
    }
    if (!index) return AppBook::kNotFound;
    const v5r::Version version = app_.GetProgramVersion();
    if (parent->IsNewerAppRequired(version)) {
        app_.RunUpgrade(parent.get());
        return AppBook::kFound;
    }
    view_.OpenBookSectionOrUpgrade(parent, static_cast<std::int32_t>(*index), sectionName,
                                   ViewIds::kBookCover);
    return AppBook::kFound;
}
