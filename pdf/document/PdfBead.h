#pragma once
// One bead of an article thread (/T thread, /N next, /V previous, /P page, /R rectangle), with
// its rectangle on the page and on the device and the marker tests on its thread's title.
//
// Marker threads, whose titles stand between two pairs of asterisks ("** DISPLAY AD **",
// "** FILLER **", "** ALL **" ...), tell the page and the export devices how to treat areas of
// pages; every other thread is an ordinary article.

#include <cstdint>
#include <memory>
#include <string>

#include "pdf/document/PdfArticle.h"
#include "pdf/document/PdfMatrix.h"
#include "support/core/Rect.h"

class PdfDirectObj;
class PdfPage;

class PdfBead {
public:
    PdfBead() = default;
    // Throws "PdfBead::PdfBead()" when the bead has no /R of four numbers.
    explicit PdfBead(PdfDirectObj* bead);

    PdfDirectObj* GetObject() const { return bead_; }
    const v5r::Rect& GetRect() const { return rect_; }
    // Shows the bead at another rectangle of the page it is listed on (a spread's right half).
    void SetRect(const v5r::Rect& rect) { rect_ = rect; }
    const v5r::Rect& GetDeviceRect() const { return deviceRect_; }
    void UpdateDeviceRect(const PdfMatrix& matrix) { deviceRect_ = matrix.TransformRect(rect_); }

    // The previous and next beads of the thread, null at its ends.
    std::unique_ptr<PdfBead> GetPrev() const;
    std::unique_ptr<PdfBead> GetNext() const;
    // The object number of /V as text; empty when /V is not a reference.
    std::string GetPrevRef() const;
    PdfDirectObj* GetPageObject() const;
    // The object number of /P as text; empty when /P is not a reference.
    std::string GetPageRef() const;
    // The index of the bead's page; -1 when /P names no page of the document.
    std::int32_t GetPageNumber() const;
    // The page of the bead from its document's page ring; null when /P names no page.
    PdfPage* GetPage() const;

    // The thread of the bead: /T, or that of the nearest earlier bead carrying /T.
    PdfArticle& GetArticle();
    void GetArticleTitle(std::string& out, bool upper);

    bool IsArticle();
    bool IsDisplayAd();
    bool IsAd();
    bool IsFiller();
    bool IsMarkerThread();
    // A marker thread, or an area that tells the web edition how to cut its page ("** FULL **",
    // "** FILLER **", "** BACKGROUND **"): no article to the reader.
    bool IsCutMarker();

private:
    void ResolveArticle();

    v5r::Rect rect_;
    v5r::Rect deviceRect_;
    PdfDirectObj* bead_ = nullptr;
    bool markerClassified_ = false;
    bool marker_ = false;
    bool articleResolved_ = false;
    PdfArticle article_;
};
