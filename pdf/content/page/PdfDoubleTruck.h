#pragma once
// Two facing pages shown as one page: the left page as it is and the right page placed to its
// right, scaled to the left page's size.
//
// The spread never changes its two pages. It builds a page of its own out of new objects of
// the document's table: a page dictionary, a contents array of two clip streams around the
// left page's content and a copy of the right page's content whose resource names carry the
// suffix "-Right", resources merged from both pages, and copies of both pages' annotations
// and beads with the right page's rectangles moved into the spread. Clear frees those objects
// again. Whoever builds a spread keeps both pages alive for as long as it lives, unless the
// spread is made to own them.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "pdf/content/page/PdfPage.h"

class PdfXrefTable;

class PdfDoubleTruck : public PdfPage {
public:
    PdfDoubleTruck();
    ~PdfDoubleTruck() override;

    // Builds the spread over two initialised pages of one document. Throws
    // "PdfDoubleTruck::Init()" when the right page's crop box is empty, and passes on the
    // failures of reading either page; a failed build leaves no new object behind.
    void Init(PdfPage* left, PdfPage* right, bool ownsPages);
    // Frees the objects the spread made, and deletes both pages when it owns them.
    void Clear();

    // An annotation whose lower left corner lies on the left page goes to the left page as it
    // is, any other to the right page moved into its coordinates; the spread shows it too.
    void AddAnnotation(const PdfNewAnnotation& values) override;

    // Kv::Page.
    // The beads of the two pages as each page lists them, the right page's moved into the
    // spread; a spread adds no thread beads of other pages and removes none of its pages'.
    void LoadBeads() override;
    void OrderBeads() override;

    bool IsDoubleTruck() override { return true; }
    bool IsOddPage() override { return false; }
    bool IsEvenPage() override { return false; }

    PdfPage* GetLeftPage() const { return left_; }
    PdfPage* GetRightPage() const { return right_; }
    // From the right page's coordinates into the spread's, and back.
    const PdfMatrix& GetRightMatrix() const { return rightMatrix_; }
    v5r::Point RightToSpreadPoint(double x, double y) const;
    v5r::Rect RightToSpreadRect(const v5r::Rect& rect) const;
    v5r::Point SpreadToRightPoint(double x, double y) const;
    v5r::Rect SpreadToRightRect(const v5r::Rect& rect) const;
    // By x alone: points at or right of the left page's right edge lie on the right page.
    bool IsOnRightPage(double x, double y) const;
    bool IsOnLeftPage(double x, double y) const { return !IsOnRightPage(x, y); }

    // The objects the spread made in the document's table, in the order made.
    const std::vector<std::int32_t>& GetCreatedObjects() const { return created_; }

private:
    // A new object of the table, noted for Clear, set to the text.
    PdfDirectObj* NewObject(PdfXrefTable& table, std::string_view text);
    void FreeCreated();
    void Build(const v5r::Rect& left, const v5r::Rect& right);
    PdfDirectObj* RewriteRightContent(PdfXrefTable& table);
    PdfDirectObj* BuildContents(PdfXrefTable& table, const v5r::Rect& left, const v5r::Rect& right);
    PdfDirectObj* MergeResources(PdfXrefTable& table);
    PdfDirectObj* CopyRectangles(PdfXrefTable& table, PdfDirectObj* leftArray,
                                 PdfDirectObj* rightArray, std::string_view key);
    // The keys of the spread's own objects in its page dictionary, with their reference texts.
    using SpreadObjects = std::vector<std::pair<const char*, std::string>>;
    PdfDirectObj* BuildPageDict(PdfXrefTable& table, const SpreadObjects& spread);

    std::int32_t ownsPages_ = 0;
    PdfPage* left_ = nullptr;
    PdfPage* right_ = nullptr;
    PdfMatrix rightMatrix_;
    PdfMatrix inverseRightMatrix_;
    // The table the created objects live in.
    PdfXrefTable* table_ = nullptr;
    std::vector<std::int32_t> created_;
};
