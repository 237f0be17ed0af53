#pragma once
// A light handle on one outline (bookmark) dictionary of a document: the outline root or any
// item below it. Walking the tree, reading titles and links, and editing the tree (new
// children, moves before or after siblings, unlinking) all go through it.
//
// The dictionary is a top-level object owned by the document's cross-reference table; the
// handle owns nothing and is copied freely. Constructing a handle tags the dictionary with the
// document-wide view, so outline objects stay loaded when pages are released.
//
// /Count follows the outline rules: the root's count is the number of visible items below
// it; an open item's count is the number of its visible descendants; a closed item's count is
// negative, minus the number its descendants would show when opened. Every edit keeps them.

#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/document/PdfLink.h"
#include "support/core/Rect.h"

class PdfDirectObj;

class PdfOutlineItem {
public:
    PdfOutlineItem() = default;
    explicit PdfOutlineItem(PdfDirectObj* dictionary);

    PdfDirectObj* GetObject() const { return dictionary_; }

    // Walking: a missing key gives a handle on a null value (and leaves a null entry).
    PdfOutlineItem GetFirstOrLast(bool first);
    PdfOutlineItem GetNext();
    bool IsLast() const;
    bool HasChildren() const;
    // True for a handle on a dictionary (not on a null value).
    bool IsValid() const;

    // The bytes of /Title.
    std::string GetTitle() const;
    // Stores the bytes as the title string as they are: they are never read as PDF syntax, and
    // the writer escapes what a literal string needs.
    void SetTitle(std::string_view text);
    PdfLink GetLink() const;
    // /Dest becomes [page /XYZ x y null] for the page object (its dictionary as read from the
    // table, or a copy that kept its object number). New items are marked modified already.
    void SetDestPoint(const PdfDirectObj& page, std::int32_t x, std::int32_t y);
    // The top left of the page whose rectangle is given.
    void SetDestPage(const PdfDirectObj& page, const v5r::Rect& pageRect);

    // Edits of the tree. The item must not be linked elsewhere: Remove it first to move it.
    void MakeChildOf(PdfOutlineItem& parent);
    void InsertAfter(PdfOutlineItem& item);
    void InsertBefore(PdfOutlineItem& item);
    void Remove();

private:
    PdfOutlineItem Neighbour(std::string_view key);
    // The visible entries this item adds where it is linked: itself and, when open, its
    // visible descendants.
    std::int32_t VisibleWeight() const;
    void LinkBeside(PdfOutlineItem& item, bool after);

    PdfDirectObj* dictionary_ = nullptr;
};
