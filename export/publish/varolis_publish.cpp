// varolis-publish: publishes a range of a PDF section's pages as a web edition.
//
//   varolis-publish --pdf FILE [--out FOLDER --kind 1..7] [--preview]
//                   [--first N] [--last N] [--zoom DIMENSION:PIXELS]... [--templates FOLDER]
//                   [--converter PROGRAM] [--webshot PROGRAM] [--section-name NAME]
//                   [--layout W,H,Q,ALT,BW,BH,TW,TH,WEB] [--overlay R,G,B] [--group N]
//                   [--section-text ROOT --key1 TEXT --key2 TEXT] [--force]
//                   [--popular-headings ROOT --heading-file FILE]
//
// Kinds: 1 and 7 HTML pages of image pieces, 2 Flash 1.x, 3 Flash 2.x, 4 Flash 2.x then 3.x from its files, 5 Flash 3.x from the
// files of an earlier 2.x run, 6 Flash 3.x. Progress and warnings are printed as the export
// frame's lines. --section-text writes the section's text files and its indexes' text exports
// into ROOT (a folder; the files' names start with the group type), for the layout of --kind;
// --popular-headings turns the fragment FILE into the popular-headings page and list under ROOT.
// Relative paths are taken from the current folder. Exit status 0 when every page was published, 1 when a page failed, 2 for a
// bad command line or a section that cannot be opened.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "book/Book.h"
#include "book/sections/SectionPDF.h"
#include "export/PopularHeadingsExport.h"
#include "export/SectionTextExport.h"
#include "export/WebEditionExport.h"
#include "indexes/Libraries.h"
#include "pdf/content/page/PdfPageExport.h"
#include "support/core/TaskProgress.h"
#include "support/core/V5R_Exception.h"

namespace {

struct Command {
    std::string pdf;
    std::string out;
    std::int32_t kind = -1;
    std::int32_t first = 0;
    std::int32_t last = -1;
    ZoomSizes zoom;
    std::string converter;
    std::string sectionName = "Section";
    std::vector<std::int32_t> overlay;
    std::int32_t group = 0;
    std::string textRoot;
    std::string firstKey;
    std::string secondKey;
    bool force = false;
    std::string headingsRoot;
    std::string headingFile;
    Kv::WebEditionExport::Options options;
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::int32_t Integer(const std::string& text) {
    std::size_t used = 0;
    long value = 0;
    try {
        value = std::stol(text, &used);
    } catch (const std::exception&) {
        throw UsageError("not a number: " + text);
    }
    if (used != text.size() || value < -1 || value > 1000000) throw UsageError("bad number: " + text);
    return static_cast<std::int32_t>(value);
}

std::vector<std::int32_t> Integers(const std::string& text, char separator) {
    std::vector<std::int32_t> values;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);) values.push_back(Integer(part));
    return values;
}

PdfDevice_SWF_3x::Layout Layout(const std::string& text) {
    const std::vector<std::int32_t> v = Integers(text, ',');
    if (v.size() != 9 || v[0] <= 0 || v[1] <= 0 || v[2] <= 0 || v[2] > 100)
        throw UsageError("--layout takes nine numbers W,H,Q,ALT,BW,BH,TW,TH,WEB");
    return {v[0], v[1], v[2], v[3] != 0, v[4], v[5], v[6], v[7], v[8] != 0};
}

Command Parse(int argc, char** argv) {
    Command command;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--preview") {
            command.options.publish = false;
            continue;
        }
        if (name == "--force") {
            command.force = true;
            continue;
        }
        if (i + 1 >= argc) throw UsageError("no value after " + name);
        const std::string value = argv[++i];
        if (name == "--pdf") command.pdf = value;
        else if (name == "--out") command.out = value;
        else if (name == "--kind") command.kind = Integer(value);
        else if (name == "--first") command.first = Integer(value);
        else if (name == "--last") command.last = Integer(value);
        else if (name == "--templates") command.options.templatesFolder = value;
        else if (name == "--converter") command.converter = value;
        else if (name == "--webshot") command.options.webshotProgram = value;
        else if (name == "--section-name") command.sectionName = value;
        else if (name == "--layout") command.options.layout = Layout(value);
        else if (name == "--overlay") command.overlay = Integers(value, ',');
        else if (name == "--group") command.group = Integer(value);
        else if (name == "--section-text") command.textRoot = value;
        else if (name == "--key1") command.firstKey = value;
        else if (name == "--key2") command.secondKey = value;
        else if (name == "--popular-headings") command.headingsRoot = value;
        else if (name == "--heading-file") command.headingFile = value;
        else if (name == "--zoom") {
            const std::vector<std::int32_t> pair = Integers(value, ':');
            if (pair.size() != 2 || pair[1] <= 0) throw UsageError("--zoom takes DIMENSION:PIXELS");
            command.zoom.emplace_back(pair[0], pair[1]);
        } else {
            throw UsageError("unknown option " + name);
        }
    }
    if (command.pdf.empty()) throw UsageError("--pdf is required");
    if (command.out.empty() && command.textRoot.empty() && command.headingsRoot.empty())
        throw UsageError("--out, --section-text or --popular-headings is required");
    if (!command.out.empty() && (command.kind < 1 || command.kind > 7))
        throw UsageError("--kind is one of 1 to 7");
    if (!command.headingsRoot.empty() && command.headingFile.empty())
        throw UsageError("--popular-headings needs --heading-file");
    if (!command.overlay.empty() &&
        (command.overlay.size() != 3 || command.overlay[0] < 0 || command.overlay[0] > 255 ||
         command.overlay[1] < 0 || command.overlay[1] > 255 || command.overlay[2] < 0 ||
         command.overlay[2] > 255))
        throw UsageError("--overlay takes R,G,B from 0 to 255");
    if (command.zoom.empty()) command.zoom = {{0, 800}};
    command.options.names.third = command.sectionName;
    return command;
}

// The converter given, else pdf2swf when one is installed, else the stand-in.
std::string Converter(const std::string& given) {
    if (!given.empty()) return given;
    for (const char* folder : {"/usr/bin/", "/usr/local/bin/"}) {
        const std::string candidate = std::string(folder) + "pdf2swf";
        if (std::FILE* file = std::fopen(candidate.c_str(), "rb")) {
            std::fclose(file);
            return candidate;
        }
    }
    return VAROLIS_SWF_STANDIN;
}

void PrintMessages(v5r::TaskProgress& progress) {
    for (std::string line; progress.PopMessage(line);) std::cout << line << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    Command command;
    try {
        command = Parse(argc, argv);
    } catch (const UsageError& failure) {
        std::cerr << "varolis-publish: " << failure.what() << '\n';
        return 2;
    }
    const Kv::StartedLibraries libraries;
    PdfPageExport::SetSwfConverter(Converter(command.converter));
    // The converter runs in a work folder of its own: every path it is given is absolute.
    const std::filesystem::path pdf = std::filesystem::absolute(command.pdf);
    Kv::Book book(command.sectionName, pdf.parent_path().string(), true);
    Kv::SectionPDF section(command.sectionName, 4, &book, pdf.string(), pdf.filename().string(), 0, false);
    section.SetGroupType(command.group);
    if (!command.headingFile.empty())
        section.SetPopularHeading(std::filesystem::absolute(command.headingFile).string(), "");
    if (command.overlay.size() == 3)
        section.SetOverlayRGB(static_cast<std::uint8_t>(command.overlay[0]),
                              static_cast<std::uint8_t>(command.overlay[1]),
                              static_cast<std::uint8_t>(command.overlay[2]));
    auto progress = std::make_shared<v5r::TaskProgress>();
    progress->SetRunning(true);
    const auto root = [](const std::string& folder) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        std::string path = std::filesystem::absolute(folder).string();
        if (!path.empty() && path.back() != '/') path += '/';
        return path;
    };
    try {
        bool done = true;
        if (!command.out.empty()) {
            Kv::WebEditionExport exporter(section, command.options);
            done = exporter.ExportWebEdition(command.out, command.kind, command.zoom, command.first,
                                             command.last, progress);
        }
        if (!command.textRoot.empty())
            Kv::SectionTextExport(section).Export(root(command.textRoot), command.firstKey, command.secondKey,
                                                  command.force, command.kind, progress);
        if (!command.headingsRoot.empty())
            Kv::PopularHeadingsExport(section).Export(root(command.headingsRoot), command.force, progress);
        PrintMessages(*progress);
        return done ? 0 : 1;
    } catch (const V5R_EXCEPTION& failure) {
        PrintMessages(*progress);
        std::cerr << "varolis-publish: " << failure.what() << '\n';
        return 2;
    } catch (const std::exception& failure) {
        PrintMessages(*progress);
        std::cerr << "varolis-publish: " << failure.what() << '\n';
        return 2;
    }
}
