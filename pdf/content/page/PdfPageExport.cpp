#include "pdf/content/page/PdfPageExport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "pdf/content/engine/PdfBoundsDevice.h"
#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/content/page/PdfPageUse.h"
#include "pdf/document/PdfDocument.h"
#include "platform/shell/ProcessRunner.h"
#include "platform/shell/SiblingTemporary.h"
#include "support/core/FileSync.h"
#include "support/core/V5R_Exception.h"

namespace fs = std::filesystem;

namespace {

// Longest file name component, in bytes, with room for an extension.
constexpr std::size_t kMaxNameLength = 200;
constexpr std::int32_t kAutoFirstQuality = 75;
constexpr std::int32_t kAutoSecondQuality = 25;
const std::string kLaunchFailure = "Failed to launch ";

std::string& Converter() {
    static std::string program = PdfPageExport::kDefaultSwfConverter;
    return program;
}

// A page takes the converter seconds; a run that goes on for minutes hangs.
std::chrono::milliseconds& ConverterTimeLimit() {
    static std::chrono::milliseconds limit = std::chrono::minutes(10);
    return limit;
}

std::string BoxText(const v5r::Rect& box) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << "[" << box.x << " " << box.y << " " << box.x + box.width << " " << box.y + box.height
         << "]";
    return text.str();
}

// A program given by name is looked up on PATH; one given by path must be an executable file.
bool ProgramExists(const std::string& program) {
    if (program.empty()) return false;
    if (program.find('/') != std::string::npos)
        return access(program.c_str(), X_OK) == 0 && fs::is_regular_file(program);
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const fs::path candidate = fs::path(folder.empty() ? "." : folder) / program;
        std::error_code error;
        if (fs::is_regular_file(candidate, error) && access(candidate.c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

std::uintmax_t SizeOf(const fs::path& file) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    return error ? 0 : size;
}

// The converter's command line as shown in messages.
std::string CommandText(const std::vector<std::string>& argv) {
    return "\"" + argv[0] + "\" " + argv[1] + " " + argv[2] + " " + argv[3] + " \"" + argv[4] +
           "\" " + argv[5] + " \"" + argv[6] + "\"";
}

// One converter run into target, which is removed first so that only a new file counts.
// True when the converter ended with status 0 and wrote a non-empty target.
bool Convert(const fs::path& pdf, const fs::path& target, std::int32_t quality,
             const fs::path& folder, std::string& errors) {
    std::error_code error;
    fs::remove(target, error);
    const std::vector<std::string> argv = {
        Converter(),  "-z", "-s",           "jpegquality=" + std::to_string(quality),
        pdf.string(), "-o", target.string()};
    const platform::shell::ProcessOutcome outcome =
        platform::shell::RunProcessTree(argv, folder, ConverterTimeLimit());
    if (!outcome.started) {
        errors += kLaunchFailure + CommandText(argv) + "\n";
        return false;
    }
    if (outcome.timedOut) {
        errors += CommandText(argv) + " did not finish within " +
                  std::to_string(ConverterTimeLimit().count()) + " ms and was stopped.\n";
        fs::remove(target, error);
        return false;
    }
    if (outcome.exitStatus != 0) {
        errors +=
            CommandText(argv) + " ended with status " + std::to_string(outcome.exitStatus) + "\n";
        return false;
    }
    if (SizeOf(target) == 0) {
        errors += CommandText(argv) + " wrote no output.\n";
        return false;
    }
    return true;
}

void RemoveQuietly(const std::optional<fs::path>& file) {
    std::error_code error;
    if (file) fs::remove(*file, error);
}

// The temporary files of one Flash export, beside its target and removed when it ends, however
// it ends.
struct SwfWorkFiles {
    explicit SwfWorkFiles(fs::path target) : target(std::move(target)) {}

    // A new temporary of the target, locked while the export runs.
    fs::path Make() {
        held.push_back(std::make_unique<platform::shell::SiblingTemporary>(
            target, platform::shell::SiblingTemporary::Kind::kFile));
        return held.back()->path();
    }

    fs::path target;
    std::vector<std::unique_ptr<platform::shell::SiblingTemporary>> held;
    std::optional<fs::path> pdf;
    std::optional<fs::path> first;
    std::optional<fs::path> second;

    SwfWorkFiles(const SwfWorkFiles&) = delete;
    SwfWorkFiles& operator=(const SwfWorkFiles&) = delete;
    ~SwfWorkFiles() {
        RemoveQuietly(pdf);
        RemoveQuietly(first);
        RemoveQuietly(second);
    }
};

// The automatic second run at low quality: its file takes the first one's place when it is
// more than a quarter and more than 50 bytes smaller. Only a converter that cannot start
// counts against the export; a poor second run leaves the first file.
void TrySmaller(SwfWorkFiles& files, const fs::path& folder, std::string& lines) {
    files.second = files.Make();
    const std::uintmax_t large = SizeOf(*files.first);
    std::string failure;
    if (!Convert(*files.pdf, *files.second, kAutoSecondQuality, folder, failure)) {
        if (failure.rfind(kLaunchFailure, 0) == 0) lines += failure;
        return;
    }
    const std::uintmax_t small = SizeOf(*files.second);
    if (small * 4 < large * 3 && small + 50 < large) std::swap(files.first, files.second);
}

}  // namespace

namespace {

struct ImageExports {
    PdfPageExport::JpegExport jpeg = nullptr;
    PdfPageExport::GifExport gif = nullptr;
};

ImageExports& InstalledImageExports() {
    static ImageExports exports;
    return exports;
}

}  // namespace

void PdfPageExport::SetImageExports(JpegExport jpeg, GifExport gif) {
    InstalledImageExports() = {jpeg, gif};
}

void PdfPageExport::ExportPageJpeg(PdfDocument& document, const std::string& path, double zoom,
                                   std::int32_t index, v5r::Rect region, std::int32_t resolution,
                                   std::int32_t quality) {
    const JpegExport jpeg = InstalledImageExports().jpeg;
    if (!jpeg) throw V5R_EXCEPTION("PdfDocument::ExportPageJpeg()");
    jpeg(document, path, zoom, index, region, resolution, quality);
}

void PdfPageExport::ExportPageGif(PdfDocument& document, const std::string& path, double zoom,
                                  std::int32_t index, v5r::Rect region,
                                  PdfColorSpace_Indexed* palette, bool dither) {
    const GifExport gif = InstalledImageExports().gif;
    if (!gif) throw V5R_EXCEPTION("PdfDocument::ExportPageGif()");
    gif(document, path, zoom, index, region, palette, dither);
}

void PdfPageExport::SetSwfConverter(std::string program) { Converter() = std::move(program); }

void PdfPageExport::SetSwfConverterTimeLimit(std::chrono::milliseconds limit) {
    ConverterTimeLimit() = limit;
}

const std::string& PdfPageExport::GetSwfConverter() { return Converter(); }

namespace {

std::unique_ptr<PdfDocument> CroppedPage(PdfDocument& document, std::int32_t index,
                                         v5r::Rect region, bool resetRotation) {
    std::unique_ptr<PdfDocument> extracted = document.ExtractPage(index);
    {
        PdfPageUse page(*extracted, 0);
        const v5r::Rect crop = page.get()->GetCropBox();
        region =
            region.IsEmpty() ? crop : region.Intersect(crop.x, crop.y, crop.width, crop.height);
        extracted->UpdatePageKey(0, "/CropBox", BoxText(region));

        PdfBoundsDevice device;
        device.AttachPage(page.get());
        device.SetZoom(1);
        const v5r::Rect deviceRegion = device.PageToDeviceRect(region);
        device.Render(PdfEngine::kNoViewUpdate);
        PdfEngine::CmdList* list = device.GetCommands();
        if (!list) throw V5R_EXCEPTION("PdfDocument::ExportPagePdf()");
        PdfEngine::RemoveCommandsOutsideRect(*list, deviceRegion);
        PdfEngine::OptimizeCommands(*list);
        device.GetEngine()->PruneResources(*list);
        device.GetEngine()->WriteContents();
        device.DetachPage();
    }
    if (resetRotation) extracted->UpdatePageKeyInt(0, "/Rotate", 0);
    return extracted;
}

// Writes the cropped page as a PDF file into file, a temporary the caller made: straight into
// it, since a save through a temporary of its own would leave that one where no sweep of the
// caller's names looks when the run is killed.
void WriteCroppedPage(PdfDocument& document, const fs::path& file, std::int32_t index,
                      v5r::Rect region, bool resetRotation) {
    std::unique_ptr<PdfDocument> page = CroppedPage(document, index, region, resetRotation);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + file.string());
    page->WriteCopy(out);
    out.close();
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

void PdfPageExport::ExportPagePdf(PdfDocument& document, const std::string& path,
                                  std::int32_t index, v5r::Rect region, bool resetRotation) {
    CroppedPage(document, index, region, resetRotation)->SaveAs(path, false);
}

bool PdfPageExport::ExportPageSwf(PdfDocument& document, const std::string& path,
                                  std::int32_t index, v5r::Rect region, std::int32_t quality,
                                  bool resetRotation, std::string* errors) {
    std::string lines;
    const fs::path target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    try {
        if (!ProgramExists(Converter())) {
            lines += Converter() + " not found.\n";
        } else {
            SwfWorkFiles files(target);
            files.pdf = files.Make();
            files.first = files.Make();
            WriteCroppedPage(document, *files.pdf, index, region, resetRotation);
            if (Convert(*files.pdf, *files.first, quality == 0 ? kAutoFirstQuality : quality,
                        folder, lines)) {
                if (quality == 0) TrySmaller(files, folder, lines);
                // The converter's file is private; the page's takes the mode of the file
                // it replaces, or that of a new file under the umask.
                if (!v5r::TakeReplacedMode(files.first->string(), target.string()))
                    throw std::runtime_error("cannot set the mode of " + target.string());
                fs::rename(*files.first, target);
                files.first.reset();
            }
        }
    } catch (const std::exception& failure) {
        lines += std::string(failure.what()) + "\n";
    }
    if (errors) *errors = lines;
    std::error_code error;
    return lines.empty() && fs::exists(target, error);
}

std::string PdfPageExport::CleanFileName(std::string_view text) {
    std::string name;
    for (unsigned char c : text) {
        const bool special = c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':' ||
                             c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|';
        name += special ? '_' : static_cast<char>(c);
    }
    const std::size_t start = name.find_first_not_of(". ");
    name = start == std::string::npos ? std::string() : name.substr(start);
    if (name.size() > kMaxNameLength) {
        // Cut before a whole UTF-8 sequence, never inside one.
        std::size_t cut = kMaxNameLength;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
    return name.empty() ? "_" : name;
}

fs::path PdfPageExport::ExportFilePath(const fs::path& folder, std::string_view label,
                                       std::string_view extension) {
    const bool plainExtension =
        extension.empty() || (extension.front() == '.' && extension.size() > 1 &&
                              CleanFileName(extension.substr(1)) == extension.substr(1));
    return folder /
           (CleanFileName(label) + std::string(plainExtension ? extension : std::string_view()));
}
