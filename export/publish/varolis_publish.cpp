// varolis-publish: publishes a range of a PDF section's pages as a web edition.
//
//   varolis-publish --pdf FILE --out FOLDER --kind 1..7 [--preview]
//                   [--first N] [--last N] [--zoom DIMENSION:PIXELS]... [--templates FOLDER]
//                   [--converter PROGRAM] [--webshot PROGRAM] [--section-name NAME]
//                   [--layout W,H,Q,ALT,BW,BH,TW,TH,WEB] [--overlay R,G,B]
//
// Kinds: 1 and 7 HTML pages of image pieces, 2 Flash 1.x, 3 Flash 2.x, 4 Flash 2.x then 3.x from its files, 5 Flash 3.x from the
// files of an earlier 2.x run, 6 Flash 3.x. Progress and warnings are printed as the export
// frame's lines. Exit status 0 when every page was published, 1 when a page failed, 2 for a
// bad command line or a section that cannot be opened.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "book/Book.h"
#include "book/sections/SectionPDF.h"
#include "export/WebEditionExport.h"
#include "indexes/Libraries.h"
#include "pdf/content/PdfPageExport.h"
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
        else if (name == "--zoom") {
            const std::vector<std::int32_t> pair = Integers(value, ':');
            if (pair.size() != 2 || pair[1] <= 0) throw UsageError("--zoom takes DIMENSION:PIXELS");
            command.zoom.emplace_back(pair[0], pair[1]);
        } else {
            throw UsageError("unknown option " + name);
        }
    }
    if (command.pdf.empty() || command.out.empty()) throw UsageError("--pdf and --out are required");
    if (command.kind < 1 || command.kind > 7) throw UsageError("--kind is one of 1 to 7");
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
    std::string folder = command.pdf;
    const std::size_t slash = folder.find_last_of('/');
    folder = slash == std::string::npos ? "." : folder.substr(0, slash);
    Kv::Book book(command.sectionName, folder, true);
    Kv::SectionPDF section(command.sectionName, 4, &book, command.pdf,
                           command.pdf.substr(slash == std::string::npos ? 0 : slash + 1), 0, false);
    if (command.overlay.size() == 3)
        section.SetOverlayRGB(static_cast<std::uint8_t>(command.overlay[0]),
                              static_cast<std::uint8_t>(command.overlay[1]),
                              static_cast<std::uint8_t>(command.overlay[2]));
    auto progress = std::make_shared<v5r::TaskProgress>();
    progress->SetRunning(true);
    Kv::WebEditionExport exporter(section, command.options);
    try {
        const bool done = exporter.ExportWebEdition(command.out, command.kind, command.zoom,
                                                    command.first, command.last, progress);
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
