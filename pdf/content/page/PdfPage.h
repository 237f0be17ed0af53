#pragma once
// One page of an open PdfDocument: its annotation layer (PdfView), its page boxes, its
// rotation, its reading-position keys along the article beads, new annotations, and the beads
// of marker threads that lie on other pages.
//
// The document's page ring creates and owns pages and counts the callers that hold one. The
// page dictionary belongs to the document's table (or, on the plain road, is a copy the page
// owns that holds the inherited entries). On the linear roads the page object lacks what it
// inherits from its page-tree nodes; the ring hands those entries to Init beside it.

#include <cstdint>
#include <memory>
#include <string>

#include "pdf/content/page/Page.h"
#include "pdf/content/page/PdfView.h"
#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfMatrix.h"
#include "support/core/Rect.h"

class PdfColorSpace_Indexed;
class PdfDocument;

// The values of an annotation to add to a page. Every text is written as an escaped literal
// string, so no value can reach outside its own entry.
struct PdfNewAnnotation {
    // The /Subtype name without its slash: letters and digits only.
    std::string subtype = "Link";
    v5r::Rect rect;
    std::string title;
    std::string contents;
    // A /URI action when not empty.
    std::string uri;
};

class PdfPage : public PdfView, public Kv::Page {
public:
    enum class Form {
        kLoad,   // resolves and tags the page's objects and loads links, notes and beads
        kStore,  // only stores the objects; they are loaded on first use
    };

    PdfPage();
    ~PdfPage() override;

    // Initialises from the page dictionary; owned, when given, is that dictionary made for the
    // page. inherited holds the entries the dictionary inherits and lacks (a dictionary, or
    // null). Throws "PdfPage::Init()" when the page has no /Contents.
    void Init(Form form, std::unique_ptr<PdfDirectObj> owned, PdfDirectObj* dictionary,
              std::int32_t index, const PdfDirectObj& inherited = PdfDirectObj());
    // The store form for a page whose objects a background reader may still be loading.
    void InitFromDict(PdfDirectObj* dictionary, std::int32_t index,
                      const PdfDirectObj& inherited = PdfDirectObj());
    void Clear();

    // PdfView.
    void LoadBeads() override;

    // Kv::Page.
    v5r::Rect GetPageRect() override { return GetViewPageRect(); }
    std::int32_t GetPageIndex() override { return index_; }
    // Right-hand pages, as the document tells them by page labels and parity.
    bool IsOddPage() override;
    v5r::Rect GetCropBox() override;
    PdfMatrix GetRotationMatrix() override { return rotation_; }
    std::string GetPageKey(v5r::Point point) override;
    std::int32_t CountNotes(std::string author) override { return PdfView::CountNotes(author); }
    PdfNote* GetNote(std::int32_t index, std::string author) override {
        return PdfView::GetNote(index, author);
    }

    PdfDirectObj* GetPageDict() const { return dictionary_; }
    PdfDocument* GetDocument() const;
    v5r::Rect GetMediaBox();
    v5r::Rect GetTrimBox();
    double GetZoom();
    PdfMatrix GetInverseRotationMatrix() const { return inverseRotation_; }
    std::int32_t GetReaderCount() const;
    void SetPageIndex(std::int32_t index) { index_ = index; }
    // 8 bytes: the page index and the offset along the beads, big-endian; empty outside them.
    std::string GetBeadKey(v5r::Point point);

    // Adds an annotation built from the values to the page's /Annots, which is first moved into
    // a new indirect object; a link or note joins the loaded ones.
    virtual void AddAnnotation(const PdfNewAnnotation& values);
    // The annotation dictionary's text; throws "PdfPage::AddAnnotation()" for a subtype that is
    // not a plain name or a rectangle that is not finite.
    static std::string AnnotationText(const PdfNewAnnotation& values);

    // Edits of the page through its document, saved with it: the crop box (written with one
    // decimal) and /Rotate, which also turns the rotation matrices. The page rectangle keeps
    // its value until the page is read again.
    void SetCropBox(const v5r::Rect& box);
    void SetCropBox(double x, double y, double width, double height);
    void SetRotate(std::int32_t angle);

    // Exports of this page, as PdfPageExport and the installed image exports make them.
    void ExportPdf(const std::string& path, v5r::Rect region);
    bool ExportSwf(const std::string& path, v5r::Rect region, std::int32_t quality,
                   bool resetRotation);
    void ExportJpeg(const std::string& path, double zoom, v5r::Rect region,
                    std::int32_t resolution, std::int32_t quality);
    void ExportGif(const std::string& path, double zoom, v5r::Rect region,
                   PdfColorSpace_Indexed* palette, bool dither);

    void EnableThreadBeads();
    void DisableThreadBeads();
    void AddThreadBeads();
    void RemoveThreadBeads();

    // The dictionary's own entry, else the inherited one; null when neither has it.
    PdfDirectObj* Entry(std::string_view key) const;

private:
    v5r::Rect Box(std::string_view key);
    void SetRotation();
    // The offset of a point along the beads stacked in list order; false outside them.
    bool BeadOffset(v5r::Point point, std::int32_t& offset);
    PdfDirectObj* AnnotsForAppend(PdfXrefTable& table);
    void WritePageKey(PdfXrefTable& table, std::string_view key, const PdfDirectObj& value);
    PdfDocument& OwningDocument(const char* failure) const;
    void AddMarkerThreadBeads(const std::string& title);

    std::int32_t index_ = 0;
    PdfDirectObj* dictionary_ = nullptr;
    PdfDirectObj inherited_;
    PdfMatrix rotation_;
    PdfMatrix inverseRotation_;
    std::int32_t threadBeads_ = 0;
};
