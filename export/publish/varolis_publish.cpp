// varolis-publish: publishes a range of a PDF section's pages as a web edition, and the
// section's text and popular headings for the web site.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "book/Archive.h"
#include "book/Book.h"
#include "book/BookFactory.h"
#include "book/sections/SectionPDF.h"
#include "export/PublishFailure.h"
#include "export/SectionExports.h"
#include "indexes/Libraries.h"
#include "pdf/content/page/PdfPageExport.h"
#include "support/core/Ascii.h"
#include "support/core/FileFault.h"
#include "support/core/FileRead.h"
#include "support/core/TaskProgress.h"
#include "support/streams/Log.h"

namespace {

// The defaults and ranges told here are set in Parse, Check and the exports, so a change there has
// to be repeated in this text.
const char* const kUsage =
    R"(usage: varolis-publish (--pdf FILE | --catalogue FILE --book TITLE --section NAME)
                       [--out FOLDER --kind 1..7] [--preview] [--first N] [--last N]
                       [--zoom DIMENSION:PIXELS]... [--templates FOLDER]
                       [--converter PROGRAM] [--time-limit SECONDS] [--webshot PROGRAM]
                       [--layout W,H,Q,ALT,BW,BH,TW,TH,WEB] [--page-layout N]
                       [--link-colour R,G,B]
                       [--section-text ROOT --key1 TEXT --key2 TEXT] [--force]
                       [--popular-headings ROOT]
  with --pdf only:     [--section-name NAME] [--overlay R,G,B] [--group N]
                       [--heading-file FILE]

Publishes a section of a book (--catalogue, --book and --section: the book's settings and
indexes go with it) or a bare PDF file (--pdf) as a web edition under --out: kinds 1 and 7
HTML pages of image pieces (1 gives Flash 2.x for group types 2, 3, 9 and 10), 2 Flash 1.x,
3 Flash 2.x, 4 Flash 2.x then 3.x from its files, 5 Flash 3.x from the files of an earlier 2.x
run, 6 Flash 3.x. Pages --first to --last are indexes from 0 (-1: the last page); --zoom
(default 0:800) asks for one rendition a size, 0 for a width in pixels, 1 for a height.
--section-text writes the section's text files and its indexes' text exports into ROOT, for
the layout of --kind; --popular-headings turns the section's popular-heading file (with --pdf,
the fragment FILE) into the popular-headings page and list under ROOT. --page-layout sets the
book's Flash page layout that the section text gives kinds 3 to 5 (default 2); --link-colour
has the HTML edition draw the text on web links in that colour. --time-limit (default 600)
is how long one run of the converter may take; it is then stopped with every process it
started, and the page fails. Runs that write into or replace one folder (an export root, an
edition, the folder that holds an edition) take turns, and so do a run that replaces a folder
and the runs inside it: by lock files of the user's own in the user's cache folder
(varolis-publish), and by ".varolis-publish.lock" in the folder where that file is the user's.
Progress and warnings are printed as the export's lines, each as it happens, with the page the
export has reached ("N of M Pages"). Relative paths are taken from the current folder. Exit
status 0 when every page was published, 1 when a page failed, 2 for a bad command line or a
section that cannot be opened.
)";

// The options as Parse leaves them, before a file is opened. An empty string or list and an unset
// optional mean that the option was not given, so a 0, as in "--group 0", still counts as given;
// Check relies on this.
struct Command {
    bool help = false;
    std::string pdf;
    std::string catalogue;
    std::string bookTitle;
    std::string sectionName;
    std::string out;
    // -1 stands for no --kind; Check refuses it only together with --out.
    std::int32_t kind = -1;
    std::int32_t first = 0;
    std::int32_t last = -1;
    Kv::Section::ZoomSizeList zoom;
    std::string converter;
    std::optional<std::int32_t> timeLimit;
    std::string bareName;
    std::vector<std::int32_t> overlay;
    std::optional<std::int32_t> group;
    std::optional<std::int32_t> pageLayout;
    std::vector<std::int32_t> linkColour;
    std::string textRoot;
    std::string firstKey;
    std::string secondKey;
    bool force = false;
    std::string headingsRoot;
    std::string headingFile;
    Kv::WebEditionExport::Options options;
};

// Raised only for a faulty command line: main answers it with the usage text, which a failed
// export does not get.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Takes whole numbers from -1 to 1000000; -1 has a meaning for --last, so options with a narrower
// range test the result again.
std::int32_t Integer(const std::string& text) {
    std::size_t used = 0;
    long value = 0;
    try {
        // used is the number of characters read: "12x" stops at 2 of 3 and is refused below, while
        // an empty text or a number too large for long throws.
        value = std::stol(text, &used);
    } catch (const std::exception&) {
        throw UsageError("not a number: " + text);
    }
    if (used != text.size() || value < -1 || value > 1000000)
        throw UsageError("bad number: " + text);
    return static_cast<std::int32_t>(value);
}

// An empty part, as in "1,,2", fails in Integer. An empty text gives an empty list, which the
// callers refuse by its count.
std::vector<std::int32_t> Integers(const std::string& text, char separator) {
    std::vector<std::int32_t> values;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);) values.push_back(Integer(part));
    return values;
}

// The range matters later, when the values are narrowed to eight bits: 300 would turn into 44.
std::vector<std::int32_t> Colour(const std::string& option, const std::string& text) {
    const std::vector<std::int32_t> rgb = Integers(text, ',');
    if (rgb.size() != 3) throw UsageError(option + " takes R,G,B from 0 to 255");
    for (std::int32_t value : rgb) {
        if (value < 0 || value > 255) throw UsageError(option + " takes R,G,B from 0 to 255");
    }
    return rgb;
}

PdfDevice_SWF_3x::Layout Layout(const std::string& text) {
    const std::vector<std::int32_t> v = Integers(text, ',');
    if (v.size() != 9 || v[0] <= 0 || v[1] <= 0 || v[2] <= 0 || v[2] > 100)
        throw UsageError("--layout takes nine numbers W,H,Q,ALT,BW,BH,TW,TH,WEB");
    // Position decides the meaning, so this order has to stay that of the layout's members; two
    // sizes exchanged would still compile.
    return {v[0], v[1], v[2], v[3] != 0, v[4], v[5], v[6], v[7], v[8] != 0};
}

// Runs once the whole line is read, so the options it weighs against one another may come in any
// order.
void Check(const Command& command) {
    // Any one of the three counts as asking for a book, so a lone --book is told which options it
    // lacks.
    const bool book =
        !command.catalogue.empty() || !command.bookTitle.empty() || !command.sectionName.empty();
    // Equal sides mean that both sources were given or neither was. Exactly one gets past this
    // test, and Source relies on that.
    if (book == !command.pdf.empty())
        throw UsageError("either --pdf or --catalogue, --book and --section");
    if (book &&
        (command.catalogue.empty() || command.bookTitle.empty() || command.sectionName.empty()))
        throw UsageError("--catalogue, --book and --section go together");
    if (book && (!command.bareName.empty() || !command.overlay.empty() || command.group ||
                 !command.headingFile.empty()))
        throw UsageError(
            "--section-name, --overlay, --group and --heading-file are for --pdf; a book's "
            "section has its own");
    if (command.out.empty() && command.textRoot.empty() && command.headingsRoot.empty())
        throw UsageError("--out, --section-text or --popular-headings is required");
    if (!command.out.empty() && (command.kind < 1 || command.kind > 7))
        throw UsageError("--kind is one of 1 to 7");
    if (command.timeLimit && *command.timeLimit <= 0)
        throw UsageError("--time-limit takes a number of seconds above 0");
    // A bare PDF has no heading file unless this option names one; a book's section brings its
    // own.
    if (!book && !command.headingsRoot.empty() && command.headingFile.empty())
        throw UsageError("--popular-headings needs --heading-file with --pdf");
}

// Walks the line once, flags without a value first, then pairs of name and value. A repeated
// option overwrites its earlier value, except --zoom, which adds a size.
Command Parse(int argc, char** argv) {
    Command command;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        // Returns before Check, so --help needs no other option; a faulty option ahead of it is
        // still reported.
        if (name == "--help") {
            command.help = true;
            return command;
        }
        if (name == "--preview") {
            command.options.publish = false;
            continue;
        }
        if (name == "--force") {
            command.force = true;
            continue;
        }
        // The flags without a value are dealt with above, so a --force at the end of the line does
        // not fail here.
        if (i + 1 >= argc) throw UsageError("no value after " + name);
        // Taken as it is, even when it begins with dashes: "--out --force" names a folder
        // "--force".
        const std::string value = argv[++i];
        if (name == "--pdf")
            command.pdf = value;
        else if (name == "--catalogue")
            command.catalogue = value;
        else if (name == "--book")
            command.bookTitle = value;
        else if (name == "--section")
            command.sectionName = value;
        else if (name == "--out")
            command.out = value;
        else if (name == "--kind")
            command.kind = Integer(value);
        else if (name == "--first")
            command.first = Integer(value);
        else if (name == "--last")
            command.last = Integer(value);
        else if (name == "--templates")
            command.options.templatesFolder = value;
        else if (name == "--converter")
            command.converter = value;
        else if (name == "--time-limit")
            command.timeLimit = Integer(value);
        else if (name == "--webshot")
            command.options.webshotProgram = value;
        else if (name == "--section-name")
            command.bareName = value;
        else if (name == "--layout")
            command.options.layout = Layout(value);
        else if (name == "--page-layout")
            command.pageLayout = Integer(value);
        else if (name == "--link-colour")
            command.linkColour = Colour(name, value);
        else if (name == "--overlay")
            command.overlay = Colour(name, value);
        else if (name == "--group")
            command.group = Integer(value);
        else if (name == "--section-text")
            command.textRoot = value;
        else if (name == "--key1")
            command.firstKey = value;
        else if (name == "--key2")
            command.secondKey = value;
        else if (name == "--popular-headings")
            command.headingsRoot = value;
        else if (name == "--heading-file")
            command.headingFile = value;
        else if (name == "--zoom") {
            // "0:800" gives 0 and 800. Sizes of 0 pixels or less are refused here, before
            // ZoomSteps::Compute would throw for them.
            const std::vector<std::int32_t> pair = Integers(value, ':');
            if (pair.size() != 2 || pair[1] <= 0) throw UsageError("--zoom takes DIMENSION:PIXELS");
            command.zoom.emplace_back(pair[0], pair[1]);
        } else {
            throw UsageError("unknown option " + name);
        }
    }
    Check(command);
    // Filled in only after parsing, so a given --zoom replaces the default instead of joining it.
    if (command.zoom.empty()) command.zoom = {{0, 800}};
    return command;
}

// The converter given, else pdf2swf when one is installed, else the installed stand-in, else,
// for a program run from its build tree, the stand-in of the checkout.
std::string Converter(const std::string& given) {
    // A given program is returned without a look at the disk.
    if (!given.empty()) return given;
    std::error_code error;
    // Tried in order of preference. The error code makes a path that cannot be examined count as
    // absent instead of throwing.
    for (const char* candidate :
         {"/usr/bin/pdf2swf", "/usr/local/bin/pdf2swf", VAROLIS_SWF_STANDIN}) {
        if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    }
    // The last resort, returned without a test that it exists.
    return VAROLIS_SWF_STANDIN_CHECKOUT;
}

// Prints each line of the export as it comes, so a long run shows where it is and a killed
// one what it did: the messages, and the page reached. The steps of an index's export (one
// per entry) are left out.
void PrintLines(v5r::TaskProgress& progress) {
    progress.SetLineSink([](v5r::TaskProgress::Line kind, const std::string& text) {
        // Among the status lines only the page counter is printed, known by its ending: "3 of 12
        // Pages" passes. Other wording there would silence it.
        if (kind == v5r::TaskProgress::Line::kStatus && !text.ends_with(" Pages")) return;
        // std::endl flushes; a plain newline could wait in the buffer when the output goes to a
        // file or pipe.
        std::cout << text << std::endl;
    });
}

// The section to publish: a section of a book of the catalogue, or a bare PDF file in a book of
// its folder. Throws PublishFailure naming what was not found, and the catalogue's fault when it
// cannot be read.
class Source {
public:
    // Check has made sure that just one source is given, so an empty pdf means a book.
    explicit Source(const Command& command) {
        if (command.pdf.empty()) {
            OpenBook(command);
        } else {
            OpenFile(command);
        }
    }

    Kv::Section& GetSection() const { return *section_; }
    Kv::Book& GetBook() const { return *book_; }

private:
    void OpenBook(const Command& command) {
        // Made absolute so that the fault for an unreadable catalogue is given the full path.
        const std::string catalogue = std::filesystem::absolute(command.catalogue).string();
        archive_ = std::make_unique<Kv::Archive>(catalogue, false);
        v5r::ReadFile([this] { archive_->LoadArchiveFile(); },
                      [&catalogue] { return v5r::FileFault::NotRead(catalogue); });
        // The index is used only when this flag is set, so the test comes before GetBook.
        bool found = false;
        const std::size_t index = archive_->FindBookByName(command.bookTitle, found);
        if (!found)
            throw PublishFailure("no book " + command.bookTitle + " in " + command.catalogue);
        book_ = archive_->GetBook(index);
        if (!book_->Load()) throw PublishFailure("cannot read the book " + command.bookTitle);
        const std::string wanted = v5r::AsciiUpperCopy(command.sectionName);
        // Names are compared in upper case, so "index" finds "INDEX". The first match ends the
        // loop, and entries that are not a Kv::Section are passed over.
        for (std::size_t i = 0; i < book_->GetSectionCount() && !section_; ++i) {
            auto* section = dynamic_cast<Kv::Section*>(book_->GetSection(i));
            if (section && v5r::AsciiUpperCopy(section->GetName()) == wanted) section_ = section;
        }
        if (!section_)
            throw PublishFailure("no section " + command.sectionName + " in " + command.bookTitle);
        // Tested after the search, so that a section of another type is told apart from a name
        // that was not found.
        if (!dynamic_cast<Kv::SectionPDF*>(section_))
            throw PublishFailure("the section " + section_->GetName() +
                                 " has no PDF pages to publish");
    }

    void OpenFile(const Command& command) {
        // The converter runs in a work folder of its own: every path it is given is absolute.
        const std::filesystem::path pdf = std::filesystem::absolute(command.pdf);
        const std::string name = command.bareName.empty() ? "Section" : command.bareName;
        ownBook_ = std::make_unique<Kv::Book>(name, pdf.parent_path().string(), true);
        book_ = ownBook_.get();
        ownSection_ = std::make_unique<Kv::SectionPDF>(name, 4, book_, pdf.string(),
                                                       pdf.filename().string(), 0, false);
        // Without --group the type is 0, which leaves kind 1 as the HTML edition.
        ownSection_->SetGroupType(command.group.value_or(0));
        if (!command.headingFile.empty())
            ownSection_->SetPopularHeading(std::filesystem::absolute(command.headingFile).string(),
                                           "");
        // Colour lets only three values from 0 to 255 through, so the list is empty or complete
        // and the casts lose nothing.
        if (command.overlay.size() == 3)
            ownSection_->SetOverlayRGB(static_cast<std::uint8_t>(command.overlay[0]),
                                       static_cast<std::uint8_t>(command.overlay[1]),
                                       static_cast<std::uint8_t>(command.overlay[2]));
        section_ = ownSection_.get();
    }

    // Members are destroyed in reverse order, so the section goes before the book it was built
    // with. book_ and section_ own nothing: they point at what the archive handed out, or at the
    // two owned objects for a bare PDF.
    std::unique_ptr<Kv::Archive> archive_;
    std::unique_ptr<Kv::Book> ownBook_;
    std::unique_ptr<Kv::SectionPDF> ownSection_;
    Kv::Book* book_ = nullptr;
    Kv::Section* section_ = nullptr;
};

// Gives the form the section text asks for, a folder name that ends in '/': from the current
// folder /srv, "site" becomes "/srv/site/".
std::string Root(const std::string& folder) {
    std::error_code error;
    // A failure to create the folder is not reported here; it is left to the export that writes
    // into it.
    std::filesystem::create_directories(folder, error);
    std::string path = std::filesystem::absolute(folder).string();
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// What the tool tells of a failure that ends a run: its text when it is told in the program's
// words, else the program's own fault, whose words go to the support log.
std::string FailureText(const std::exception& failure) {
    std::string told = PublishFailure::Told(failure);
    if (!told.empty()) return told;
    v5r::Log(std::string("varolis-publish: ") + failure.what());
    return "Internal Application Error";
}

// Runs the requested exports one after another on one opened section. A failed page does not keep
// the text and headings from being written, it only makes the status 1; an export that throws ends
// the run, and main returns 2.
int Publish(const Command& command, const std::shared_ptr<v5r::TaskProgress>& shared) {
    // Has to outlive the references below, which lead to objects it holds.
    const Source source(command);
    Kv::Section& section = source.GetSection();
    Kv::Book& book = source.GetBook();
    // The book's settings are changed before the first export, because the exports read them from
    // the book: ExportHtmlPages asks it for the link colour.
    if (command.pageLayout) book.SetFlashPageLayout(*command.pageLayout);
    if (command.linkColour.size() == 3)
        book.SetHtmlLinkColour(true, {static_cast<std::uint8_t>(command.linkColour[0]),
                                      static_cast<std::uint8_t>(command.linkColour[1]),
                                      static_cast<std::uint8_t>(command.linkColour[2])});
    // A copy, since the command is const and the section's name is known only now.
    Kv::WebEditionExport::Options options = command.options;
    options.names.third = section.GetName();
    // The export calls below carry no options, so these are installed before the first of them.
    Kv::SectionExports::Install(options);
    // A run without --out has no edition pages to fail and ends with status 0.
    bool done = true;
    if (!command.out.empty())
        done = section.ExportWebEdition(command.out, command.kind, command.zoom, command.first,
                                        command.last, shared);
    if (!command.textRoot.empty())
        section.ExportSectionText(Root(command.textRoot), command.firstKey, command.secondKey,
                                  command.force, command.kind, shared);
    if (!command.headingsRoot.empty())
        section.ExportPopularHeadings(Root(command.headingsRoot), command.force, shared);
    return done ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Command command;
    // This block holds the parsing alone, so the usage text follows a bad command line and no
    // other failure.
    try {
        command = Parse(argc, argv);
    } catch (const UsageError& failure) {
        std::cerr << "varolis-publish: " << failure.what() << '\n' << kUsage;
        return 2;
    }
    // Answered before the libraries are started.
    if (command.help) {
        std::cout << kUsage;
        return 0;
    }
    // Held until main returns, so it outlasts the Source that Publish creates and destroys.
    const Kv::StartedLibraries libraries;
    // The book model asks the process's factory for the skin of the books it reads.
    const Kv::Factory_for_Windows bookModel;
    // Set before Publish, where the page conversions start.
    PdfPageExport::SetSwfConverter(Converter(command.converter));
    if (command.timeLimit)
        PdfPageExport::SetSwfConverterTimeLimit(std::chrono::seconds(*command.timeLimit));
    auto progress = std::make_shared<v5r::TaskProgress>();
    // The sink is in place before the task is marked as running, so that its first line is printed
    // too.
    PrintLines(*progress);
    progress->SetRunning(true);
    try {
        return Publish(command, progress);
    } catch (const std::exception& failure) {
        std::cerr << "varolis-publish: " << FailureText(failure) << '\n';
        // Failures that reach this handler give 2; 1 is kept for an edition that returned false.
        return 2;
    }
}
