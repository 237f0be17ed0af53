#pragma once
// How the HTML edition cuts a page into image pieces. The document's article threads carry
// the rules: ordinary articles give one piece per bead; marker threads ("** FULL **",
// "** ALL **", "** EVEN **", "** ODD **", "** EXCEPTION **", "** DISPLAY AD **",
// "** FILLER **", "** ALL FULL **") make a page one piece, add areas shared by all, left-hand
// or right-hand pages, or switch those off for a page. Every piece belongs to a bead (or an
// area), whose object number and page make the piece's id, so the piece has the same file name
// at every zoom.
//
// Bead chains are walked with a record of the beads met, so a chain that never comes back to
// its first bead ends; overlapping and nested beads only give overlapping pieces.
//
// Used by the one thread of the export run.

#include <cstdint>
#include <string>
#include <vector>

#include "support/core/Rect.h"

class PdfDevice;
class PdfDocument;
class PdfPage;

struct PieceArea {
    // Page space.
    v5r::Rect rect;
    // The bead dictionary's object number.
    std::int32_t object = 0;
};

class HtmlPageCut {
public:
    struct Piece {
        // Device pixels of the mapping device, whole pixels inside the page box.
        v5r::Rect rect;
        // The whole page in one piece.
        bool fullPage = false;
        // The bead or area the piece was cut from: its object number and marker kind.
        std::int32_t source = 0;
        bool displayAd = false;
        bool filler = false;
    };

    // Reads the full-page mode and the area lists of the document.
    void Prepare(PdfDocument& document);
    bool IsFullPageMode() const { return fullPageMode_; }
    const std::vector<PieceArea>& LeftAreas() const { return left_; }
    const std::vector<PieceArea>& RightAreas() const { return right_; }

    // The pieces of a single page, in the device pixels of the mapping device (attached to
    // the page at the zoom of the pass), in drawing order.
    std::vector<Piece> Cut(PdfPage& page, bool rightPage, PdfDevice& mapping) const;
    // Removes from a bead piece the strips that an area of the page's list covers.
    void Trim(bool rightPage, v5r::Rect& piece, PdfDevice& mapping) const;
    // Logs the tiny-bead, nested-bead and coverage warnings of the page through the device.
    void CheckBeads(PdfPage& page, bool rightPage, PdfDevice& log) const;
    // The id of the piece whose centre is the page-space point; empty when nothing owns it.
    std::string FindOwner(PdfPage& page, bool rightPage, v5r::Point point, bool rotated) const;
    // Three base-36 digits of 2 × page + rotation, five of the object number.
    static std::string MakePieceId(std::int32_t page, std::int32_t object, bool rotated);
    // The first three characters of every id of the page.
    static std::string PiecePrefix(std::int32_t page, bool rotated);

private:
    const std::vector<PieceArea>& Areas(bool rightPage) const { return rightPage ? right_ : left_; }

    bool fullPageMode_ = false;
    std::int32_t allFullOwner_ = 0;
    std::vector<PieceArea> left_;
    std::vector<PieceArea> right_;
    // The rectangles of every "** ALL **" bead, for the owner search.
    std::vector<PieceArea> all_;
};
