#pragma once
// Exports of one page of a document: a one-page PDF file cropped to a region, and a Flash file
// made from such a PDF by the outside converter pdf2swf. Also the cleaning of page labels and
// titles into file names inside an export folder.
//
// Everything runs on the caller's thread, which is blocked while the converter runs.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "support/core/Rect.h"

class PdfColorSpace_Indexed;
class PdfDocument;

class PdfPageExport {
public:
    // The converter's default: pdf2swf looked up on PATH.
    static constexpr const char* kDefaultSwfConverter = "pdf2swf";

    // Writes page index of the document, cropped to region (page units; an empty rectangle is
    // the whole crop box, a larger one is cut to it), as a new one-page PDF file. With
    // resetRotation the page of the new file has /Rotate 0. Passes on the exceptions of the
    // document and the interpreter.
    static void ExportPagePdf(PdfDocument& document, const std::string& path, std::int32_t index,
                              v5r::Rect region, bool resetRotation = false);

    // Converts the region of the page to a Flash file through the converter. Quality 0 is
    // automatic: 75, then a second run at 25 whose file is kept when it is more than a quarter
    // and more than 50 bytes smaller. True when path holds the converter's new, non-empty file;
    // a failed run leaves an earlier file at path as it was. Throws nothing of its own: every
    // problem is a line in errors (when given), the temporary files are removed in every case.
    static bool ExportPageSwf(PdfDocument& document, const std::string& path, std::int32_t index,
                              v5r::Rect region, std::int32_t quality, bool resetRotation,
                              std::string* errors = nullptr);

    // The picture exports of the device layer (PdfPageImageExport::Install puts its own).
    // Process-wide, set at start-up.
    using JpegExport = void (*)(PdfDocument&, const std::string&, double, std::int32_t, v5r::Rect,
                                std::int32_t, std::int32_t);
    using GifExport = void (*)(PdfDocument&, const std::string&, double, std::int32_t, v5r::Rect,
                               PdfColorSpace_Indexed*, bool);
    static void SetImageExports(JpegExport jpeg, GifExport gif);
    // Through the installed exports; "PdfDocument::ExportPageJpeg()" and
    // "PdfDocument::ExportPageGif()" when none is installed.
    static void ExportPageJpeg(PdfDocument& document, const std::string& path, double zoom,
                               std::int32_t index, v5r::Rect region, std::int32_t resolution,
                               std::int32_t quality);
    static void ExportPageGif(PdfDocument& document, const std::string& path, double zoom,
                              std::int32_t index, v5r::Rect region, PdfColorSpace_Indexed* palette,
                              bool dither);

    // The converter program: a path, or a name looked up on PATH. Process-wide, set at start-up.
    static void SetSwfConverter(std::string program);
    static const std::string& GetSwfConverter();
    // How long one converter run may take before it is stopped, with every process it started,
    // and the page fails.
    static void SetSwfConverterTimeLimit(std::chrono::milliseconds limit);

    // A page label or title made into one file-name component: path separators, control
    // characters and characters that file systems or shells treat specially become '_',
    // leading dots and blanks are dropped, and the text is cut to a length every file system
    // takes. Never empty, never "." or "..".
    static std::string CleanFileName(std::string_view text);
    // The file for a label in the export folder: the cleaned label plus the extension (with
    // its dot). Always a direct child of folder.
    static std::filesystem::path ExportFilePath(const std::filesystem::path& folder,
                                                std::string_view label, std::string_view extension);
};
