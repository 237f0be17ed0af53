#pragma once
// The abstract page of a section: what the book model, the sections and the page controls ask of
// every kind of page (a PDF page, a two-page spread, a page description). It carries no data.

#include <cstdint>
#include <string>

#include "pdf/document/PdfMatrix.h"
#include "support/core/Rect.h"

class PdfNote;

namespace Kv {

class Page {
public:
    Page() = default;
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;
    virtual ~Page() = 0;

    virtual v5r::Rect GetPageRect() = 0;
    virtual std::int32_t GetPageIndex() = 0;
    virtual v5r::Rect GetCropBox() { return GetPageRect(); }
    virtual bool IsDoubleTruck() { return false; }
    virtual bool IsOddPage() { return GetPageIndex() % 2 != 0; }
    virtual bool IsEvenPage() { return !IsOddPage(); }
    virtual PdfMatrix GetRotationMatrix() { return PdfMatrix(); }
    // The reading-position key of a page point; empty when the page has none.
    virtual std::string GetPageKey(v5r::Point) { return {}; }
    virtual std::int32_t CountNotes(std::string) { return 0; }
    virtual PdfNote* GetNote(std::int32_t, std::string) { return nullptr; }
};

inline Page::~Page() = default;

}  // namespace Kv
