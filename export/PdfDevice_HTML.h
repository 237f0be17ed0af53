#pragma once
// The HTML edition device: every page (and every spread) becomes a page file of positioned
// image pieces that needs no plug-in. Per zoom size the page is rasterised once through the
// off-screen image device and cut into the pieces its beads and marker threads give
// (HtmlPageCut); each piece is stored as GIF or JPEG under its id in "images<zoom>/", and the
// page file at the main zoom lays the pieces and transparent link areas out.
//
// Before a page's pieces are written, every piece file of that page left by an earlier run is
// removed from all image folders, so a re-export leaves no stale piece.
//
// Used by the one thread of the export run.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "export/HtmlPageCut.h"
#include "export/PdfDevice_Convert.h"

class PdfArticle;
class PdfDevice_Null;

class PdfDevice_HTML : public PdfDevice_Convert {
public:
    PdfDevice_HTML();
    ~PdfDevice_HTML() override;

    // Converts the page, or the spread it belongs to, at every zoom; moves the index past the
    // pages converted. Throws "PdfDevice_HTML::ConvertPage - Possible missing image(s)" when a
    // piece has no owner, after all passes.
    void ConvertPage(std::int32_t& pageIndex, bool firstPage) override;

    // The piece files of one page at the main zoom, as its page file places them.
    struct Piece {
        std::string id;
        std::string file;
        // Device pixels of the main zoom.
        v5r::Rect rect;
    };

private:
    // One page of a pass: where it lies in the page file (a spread's right half to the right).
    struct Half {
        explicit Half(std::int32_t page) : index(page) {}
        std::int32_t index = 0;
        double offset = 0;
        // The page's own background and its colour; a spread shows its left page's.
        std::string backgroundFile;
        std::array<std::uint8_t, 3> background{255, 255, 255};
    };

    bool ConvertSpread(std::int32_t& pageIndex);
    // Converts the halves at every zoom and writes the page files of the halves and, when
    // there are two, of the spread.
    void Convert(std::vector<Half> halves, bool spread);
    void PrepareBackground(PdfPage& page);
    // Renders the first bead of a background thread (on its own page, or for a per-page
    // background the same area of this page) for its colour and its GIF.
    void TakeBackground(PdfPage& page, PdfArticle& article, bool perPage);
    // Cuts, rasterises and writes the pieces of one page at one zoom.
    std::vector<Piece> WritePieces(PdfPage& page, double zoom, std::int32_t zoomIndex);
    void WritePieceImage(const std::vector<std::uint8_t>& pixels, std::int32_t width,
                         std::int32_t height, const std::string& id, bool fullPage, bool choose,
                         const std::filesystem::path& folder, std::string& file);
    void WriteDisplayAdPage(PdfPage& page, PdfDevice_Null& mapping, const Piece& piece,
                            const std::filesystem::path& folder, double zoom);
    // Removes the piece files of the page that this conversion did not write, from every
    // images folder; called once the page's new files are all in place.
    void RemoveStalePieces(std::int32_t pageIndex) const;
    void WriteCommonFiles(std::int32_t zoomCount);
    void WritePageFile(const std::vector<Half>& halves, const std::vector<std::vector<Piece>>& pieces,
                       const std::string& fileLabel, const std::string& title);
    std::filesystem::path ImagesFolder(std::int32_t zoomIndex) const;
    bool IsRotated(PdfPage& page) const;

    HtmlPageCut cut_;
    std::vector<double> zooms_;
    std::vector<double> ratios_;
    std::int32_t mainZoom_ = 0;
    std::int32_t largestZoom_ = 0;
    std::int32_t missing_ = 0;
    // The format each piece id took at the main zoom of the current page: true for JPEG.
    std::map<std::string, bool> formats_;
    // The piece files the current page's conversion wrote.
    std::set<std::filesystem::path> writtenPieces_;
    std::string backgroundFile_;
    std::uint8_t background_[3] = {255, 255, 255};
    bool backgroundWritten_ = false;
};
