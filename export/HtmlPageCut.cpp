/*
 * Turns the article beads of a document into the image pieces of its pages and names those pieces.
 * Prepare must run first: it collects the full-page mode and the shared areas in page space, which
 * cutting, checking and the owner search then read without changing. Cutting maps areas and beads
 * to device pixels, snaps them to whole pixels inside the page box and trims beads where areas
 * overlap them. The owner search works on the same areas and beads in page space, so a link can be
 * led to the id of a piece without a cut being made.
 */
#include "export/HtmlPageCut.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <set>

#include "pdf/content/engine/PdfDevice.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfArticle.h"
#include "pdf/document/PdfArticleIndex.h"
#include "pdf/document/PdfBead.h"
#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfDocument.h"

namespace {

constexpr const char* kAllFull = "** ALL FULL **";
constexpr const char* kFull = "** FULL **";
constexpr const char* kException = "** EXCEPTION **";
constexpr const char* kDisplayAd = "** DISPLAY AD **";
constexpr const char* kFiller = "** FILLER **";
constexpr double kMinCoverage = 0.88;
constexpr double kTinyBead = 10;

// Marker threads whose beads never own a piece.
constexpr const char* kNoOwner[] = {"** HEADING OFFSET **", "** X-REF OFFSET **",
                                    "** COLUMN SPECS **",   "** WEB LINK ODD **",
                                    "** WEB LINK EVEN **",  "** BACKGROUND **",
                                    "** BACKGROUND2 **"};

std::string Title(PdfBead& bead) {
    std::string title;
    bead.GetArticleTitle(title, true);
    return title;
}

std::int32_t ObjectOf(const PdfBead& bead) {
    // A bead without an object gives 0, which also stands for no owner in allFullOwner_.
    return bead.GetObject() ? bead.GetObject()->GetObjectNumber() : 0;
}

// Calls visit for every bead of every thread titled title (upper case), each chain followed
// from its first bead until a bead comes round again.
template <typename Visit>
void ForEachThreadBead(PdfDocument& document, const std::string& title, Visit visit) {
    PdfArticleIndex articles(document);
    PdfArticle article;
    // The walk starts at the first thread of that title and stops at the first different one, so
    // it relies on threads of equal title being neighbours in the index.
    for (std::size_t at = articles.GetArticleByName(title);
         articles.ArticleFromIterator(at, article) && article.GetTitleUpper() == title; ++at) {
        std::set<std::int32_t> seen;
        // The insert fails on an object number already met, which ends a closed chain at its first
        // bead and also a chain that loops back into its middle.
        for (std::unique_ptr<PdfBead> bead = article.GetFirstBead();
             bead && seen.insert(ObjectOf(*bead)).second; bead = bead->GetNext())
            visit(*bead);
    }
}

bool PageHasBead(PdfPage& page, const char* title) {
    for (std::int32_t i = 0; i < page.GetBeadCount(); ++i) {
        if (PdfBead* bead = page.GetBead(i); bead && Title(*bead) == title) return true;
    }
    return false;
}

// The page box in device pixels, each value truncated.
v5r::Rect DeviceBox(PdfPage& page, PdfDevice& mapping) {
    const v5r::Rect box = mapping.PageToDeviceRect(page.GetPageRect());
    return {std::trunc(box.x), std::trunc(box.y), std::trunc(box.width), std::trunc(box.height)};
}

// The rectangle widened to whole pixels and cut to the box; all zeros outside it.
v5r::Rect Snap(const v5r::Rect& rect, const v5r::Rect& box) {
    // Edges are rounded outwards so that no partly covered pixel is lost: x 10.3 with width 5.2
    // runs from 10 to 16, a width of 6. Rounding the width by itself could miss the right edge.
    const double left = std::floor(rect.x), top = std::floor(rect.y);
    const double right = std::ceil(rect.x + rect.width), bottom = std::ceil(rect.y + rect.height);
    return v5r::Rect(left, top, right - left, bottom - top)
        .Intersect(box.x, box.y, box.width, box.height);
}

bool IsMarker(const std::string& title) { return !title.empty() && title[0] == '*'; }

void Log(PdfDevice& log, const char* format, double value, std::int32_t page) {
    char text[96];
    std::snprintf(text, sizeof text, format, value, static_cast<long>(page));
    log.LogMessage(text);
}

void Log(PdfDevice& log, const char* format, std::int32_t page) {
    char text[96];
    std::snprintf(text, sizeof text, format, static_cast<long>(page));
    log.LogMessage(text);
}

}  // namespace

void HtmlPageCut::Prepare(PdfDocument& document) {
    left_.clear();
    right_.clear();
    all_.clear();
    fullPageMode_ = false;
    allFullOwner_ = 0;
    PdfArticleIndex articles(document);
    PdfArticle article;
    // This mode leaves the area lists empty, since a page is then one piece unless it carries an
    // exception bead. The thread's first bead supplies the object number for the ids of those
    // pages.
    if (articles.FindArticle(kAllFull, article)) {
        fullPageMode_ = true;
        if (std::unique_ptr<PdfBead> first = article.GetFirstBead()) allFullOwner_ = ObjectOf(*first);
        return;
    }
    // Shared areas enter both side lists before the even and odd ones, so they are cut first. The
    // separate list lets FindOwner try them ahead of the sided areas.
    ForEachThreadBead(document, "** ALL **", [&](PdfBead& bead) {
        const v5r::Rect rect = bead.GetRect();
        if (rect.width == 0 && rect.height == 0) return;
        left_.push_back({rect, ObjectOf(bead)});
        right_.push_back({rect, ObjectOf(bead)});
        all_.push_back({rect, ObjectOf(bead)});
    });
    const auto sided = [&](const char* title, std::vector<PieceArea>& list) {
        ForEachThreadBead(document, title, [&](PdfBead& bead) {
            v5r::Rect rect = bead.GetRect();
            rect.Normalize();
            if (!rect.IsEmpty()) list.push_back({rect, ObjectOf(bead)});
        });
    };
    sided("** EVEN **", left_);
    sided("** ODD **", right_);
}

std::vector<HtmlPageCut::Piece> HtmlPageCut::Cut(PdfPage& page, bool rightPage,
                                                   PdfDevice& mapping) const {
    const v5r::Rect box = DeviceBox(page, mapping);
    bool full = false;
    bool exception = false;
    std::int32_t fullOwner = allFullOwner_;
    for (std::int32_t i = 0; i < page.GetBeadCount() && !full; ++i) {
        PdfBead* bead = page.GetBead(i);
        if (!bead) continue;
        const std::string title = Title(*bead);
        full = title == kFull;
        if (full) fullOwner = ObjectOf(*bead);
        exception = exception || title == kException;
    }
    // A full-page bead on the page wins even over an exception bead, whereas the document-wide
    // mode yields to the exception. Without a full-page bead the owner is still allFullOwner_.
    if (full || (!exception && fullPageMode_)) return {{box, true, fullOwner}};
    std::vector<Piece> pieces;
    const auto add = [&](const v5r::Rect& rect, std::int32_t source, const std::string& title) {
        const v5r::Rect piece = Snap(rect, box);
        if (piece.width > 0 && piece.height > 0)
            pieces.push_back({piece, false, source, title == kDisplayAd, title == kFiller});
    };
    if (!exception) {
        for (const PieceArea& area : Areas(rightPage))
            add(mapping.PageToDeviceRect(area.rect), area.object, {});
    }
    const auto beads = [&](bool markers) {
        for (std::int32_t i = 0; i < page.GetBeadCount(); ++i) {
            PdfBead* bead = page.GetBead(i);
            if (!bead) continue;
            const std::string title = Title(*bead);
            const bool wanted = markers ? title == kDisplayAd || title == kFiller
                                        : !title.empty() && !IsMarker(title);
            if (!wanted) continue;
            v5r::Rect rect = Snap(mapping.PageToDeviceRect(bead->GetRect()), box);
            // Trimming compares against whole-pixel edges, so it comes after the snap. It can
            // leave fractional edges, which the second snap in add rounds outwards again.
            if (!exception) Trim(rightPage, rect, mapping);
            add(rect, ObjectOf(*bead), title);
        }
    };
    // Ordinary articles come before display ads and fillers, so the marker pieces end up last in
    // the drawing order. Beads with an empty title or another marker title give no piece here.
    beads(false);
    beads(true);
    return pieces;
}

void HtmlPageCut::Trim(bool rightPage, v5r::Rect& piece, PdfDevice& mapping) const {
    for (const PieceArea& area : Areas(rightPage)) {
        v5r::Rect grown = mapping.PageToDeviceRect(area.rect);
        grown.Inflate(1, 1);
        const v5r::Rect o = grown.Intersect(piece.x, piece.y, piece.width, piece.height);
        if (o.IsEmpty()) continue;
        // On a left-hand page a bead wholly under an area becomes an empty rectangle, which add in
        // Cut then drops for having no width.
        if (!rightPage && o == piece) {
            piece = v5r::Rect();
            return;
        }
        const double pieceBottom = piece.y + piece.height, overlapBottom = o.y + o.height;
        const double pieceRight = piece.x + piece.width, overlapRight = o.x + o.width;
        // The shape of the overlap picks the direction: a wide one shortens the piece at top or
        // bottom, any other at the left or right. A piece at y 50 with height 200 and an overlap
        // from 50 to 80 becomes y 80, height 170. An overlap touching neither edge, or both, in
        // that direction leaves the piece as it is.
        if (o.height < o.width) {
            if (o.y == piece.y && overlapBottom < pieceBottom) {
                piece.Set(piece.x, overlapBottom, piece.width, pieceBottom - overlapBottom);
            } else if (overlapBottom == pieceBottom && o.y > piece.y) {
                piece.Set(piece.x, piece.y, piece.width, o.y - piece.y);
            }
        } else if (o.x == piece.x && overlapRight < pieceRight) {
            piece.Set(overlapRight, piece.y, pieceRight - overlapRight, piece.height);
        } else if (overlapRight == pieceRight && o.x > piece.x) {
            piece.Set(piece.x, piece.y, o.x - piece.x, piece.height);
        }
    }
}

void HtmlPageCut::CheckBeads(PdfPage& page, bool rightPage, PdfDevice& log) const {
    page.DisableThreadBeads();
    const v5r::Rect box = page.GetPageRect();
    const double pageArea = box.width * box.height;
    const std::int32_t number = page.GetPageIndex() + 1;
    // Full-page mode starts with the whole page counted as covered, so a page with a real area
    // cannot fall below the coverage limit.
    double covered = fullPageMode_ ? pageArea : 0;
    bool tiny = false, nested = false, exception = false;
    for (std::int32_t i = 0; i < page.GetBeadCount(); ++i) {
        PdfBead* bead = page.GetBead(i);
        if (!bead) continue;
        const std::string title = Title(*bead);
        if (title == kException) exception = true;
        if (title == kFull) covered += pageArea;
        if (IsMarker(title) && title != kFiller && title != kDisplayAd) continue;
        const v5r::Rect rect = bead->GetRect();
        covered += rect.width * rect.height;
        // The flag keeps this warning to one per page however many beads are tiny; the nested
        // warning below works the same way.
        if (!tiny && (rect.width < kTinyBead || rect.height < kTinyBead)) {
            tiny = true;
            Log(log, "Tiny bead encountered on page %ld", number);
        }
        if (!nested && page.CountBeadsAt(rect.GetCenter()) >= 2) {
            nested = true;
            Log(log, "Nested bead encountered on page %ld", number);
        }
    }
    if (!exception) {
        for (const PieceArea& area : Areas(rightPage)) covered += area.rect.width * area.rect.height;
    }
    // Overlapping beads are counted more than once, so the share can exceed 1. On a 600 by 800
    // page, beads totalling 400000 give 0.83, which is below 0.88 and logs 83%. A page without
    // area counts as 0 and is logged too.
    const double coverage = pageArea > 0 ? covered / pageArea : 0;
    if (coverage < kMinCoverage)
        Log(log, "HTML bead coverage is only %1.0f%% on page %ld", coverage * 100, number);
    page.EnableThreadBeads();
}

std::string HtmlPageCut::FindOwner(PdfPage& page, bool rightPage, v5r::Point point,
                                    bool rotated) const {
    const std::int32_t index = page.GetPageIndex();
    const auto id = [&](std::int32_t object) { return MakePieceId(index, object, rotated); };
    // An exception bead switches off the full-page rules and the areas, as it does for the areas
    // in Cut, and leaves only the page's own beads to be searched.
    if (!PageHasBead(page, kException)) {
        if (fullPageMode_) return id(allFullOwner_);
        for (std::int32_t i = 0; i < page.GetBeadCount(); ++i) {
            if (PdfBead* bead = page.GetBead(i); bead && Title(*bead) == kFull) return id(ObjectOf(*bead));
        }
        // The first rectangle holding the point wins, so shared areas take precedence over sided
        // ones, and both over the beads below.
        for (const auto* list : {&all_, &Areas(rightPage)}) {
            for (const PieceArea& area : *list) {
                v5r::Rect rect = area.rect;
                rect.Normalize();
                if (rect.Contains(point.x, point.y)) return id(area.object);
            }
        }
    }
    for (std::int32_t i = 0; i < page.GetBeadCount(); ++i) {
        PdfBead* bead = page.GetBead(i);
        if (!bead) continue;
        v5r::Rect rect = bead->GetRect();
        rect.Normalize();
        if (!rect.Contains(point.x, point.y)) continue;
        const std::string title = Title(*bead);
        bool excluded = false;
        for (const char* name : kNoOwner) excluded = excluded || title == name;
        if (!excluded) return id(ObjectOf(*bead));
    }
    return {};
}

namespace {

void Base36(std::string& out, std::int64_t value, int digits) {
    // Digits are filled from the right and padded with zeros: 100 in five digits is 0002S. The
    // value must not be negative, and one too large for the width keeps just its low digits, so
    // three digits reach up to 46655.
    std::string part(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i) {
        const int digit = static_cast<int>(value % 36);
        part[static_cast<std::size_t>(i)] = static_cast<char>(digit < 10 ? '0' + digit : 'A' + digit - 10);
        value /= 36;
    }
    out += part;
}

}  // namespace

std::string HtmlPageCut::MakePieceId(std::int32_t page, std::int32_t object, bool rotated) {
    std::string id = PiecePrefix(page, rotated);
    Base36(id, object, 5);
    return id;
}

std::string HtmlPageCut::PiecePrefix(std::int32_t page, bool rotated) {
    std::string prefix;
    // Doubling the page index leaves the lowest bit for the rotation, so page 17 rotated gives 35,
    // or 00Z, and page 18 unrotated gives 36, or 010.
    Base36(prefix, 2 * static_cast<std::int64_t>(page) + (rotated ? 1 : 0), 3);
    return prefix;
}
