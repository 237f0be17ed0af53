/*
 * Wraps a bead dictionary: the constructor reads its rectangle, and links, page and thread are
 * looked up when asked for. The thread is found once by ResolveArticle and kept in article_, whose
 * upper-case title decides all the marker and advertisement tests except IsArticle. Neighbouring
 * beads are returned as new objects owned by the caller.
 */
#include "pdf/document/PdfBead.h"

#include <algorithm>
#include <array>
#include <set>
#include <string_view>

#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfFetch.h"
#include "pdf/document/PdfPageRef.h"
#include "support/core/V5R_Exception.h"

namespace {

constexpr std::int32_t kDocumentView = PdfDirectObj::kDocumentView;

// Compared for equality with the upper-case title, so entries must be in upper case and spaced
// exactly. Advertisement, filler, full-page and background titles are kept apart because
// IsMarkerThread must not match them.
constexpr std::array<std::string_view, 12> kMarkerTitles = {
    "** ALL **",
    "** EVEN **",
    "** ODD **",
    "** ALL FULL **",
    "** COLUMN SPECS **",
    "** HEADING OFFSET **",
    "** WEB LINK ODD **",
    "** WEB LINK EVEN **",
    "** X-REF OFFSET **",
    "** RASTERIZE EVERY **",
    "** RASTERIZE EVEN **",
    "** RASTERIZE ODD **",
};
constexpr std::string_view kDisplayAd = "** DISPLAY AD **";
constexpr std::string_view kInColumnAd = "** INCOLUMN AD **";
constexpr std::string_view kFiller = "** FILLER **";
constexpr std::string_view kFullPage = "** FULL **";
constexpr std::string_view kBackground = "** BACKGROUND **";

double CornerAt(PdfDirectObj& rect, int index) {
    // An element of /R may itself be a reference, so it is fetched before its type is tested.
    PdfDirectObj* value = PdfFetch(&rect[index], kDocumentView);
    if (!value || !value->IsNumber()) throw V5R_EXCEPTION("PdfBead::PdfBead()");
    return value->GetReal();
}

std::string RefNumberText(PdfDirectObj* value) {
    if (!value || value->GetKind() != PdfDirectObj::kRef) return {};
    return std::to_string(value->GetRefNum());
}

// A neighbour that is a dictionary but lacks a usable /R makes the constructor throw, so null
// means only that there is no such dictionary.
std::unique_ptr<PdfBead> BeadAt(PdfDirectObj* bead, std::string_view key) {
    PdfDirectObj* other = PdfFetchKey(bead, key, kDocumentView);
    if (!other || other->GetKind() != PdfDirectObj::kDict) return nullptr;
    return std::make_unique<PdfBead>(other);
}

}  // namespace

PdfBead::PdfBead(PdfDirectObj* bead) : bead_(PdfFetch(bead, kDocumentView)) {
    PdfDirectObj* rect = PdfFetchKey(bead_, "/R", kDocumentView);
    if (!rect || rect->GetKind() != PdfDirectObj::kArray || rect->GetElementCount() < 4) {
        throw V5R_EXCEPTION("PdfBead::PdfBead()");
    }
    rect_ = v5r::Rect::FromCorners(CornerAt(*rect, 0), CornerAt(*rect, 1), CornerAt(*rect, 2),
                                   CornerAt(*rect, 3));
    // Equals the page rectangle until UpdateDeviceRect is called; a later SetRect does not change
    // it.
    deviceRect_ = rect_;
}

std::unique_ptr<PdfBead> PdfBead::GetPrev() const { return BeadAt(bead_, "/V"); }
std::unique_ptr<PdfBead> PdfBead::GetNext() const { return BeadAt(bead_, "/N"); }

std::string PdfBead::GetPrevRef() const {
    return RefNumberText(bead_ ? bead_->Get("/V") : nullptr);
}

PdfDirectObj* PdfBead::GetPageObject() const { return PdfFetchKey(bead_, "/P", kDocumentView); }

std::string PdfBead::GetPageRef() const {
    return RefNumberText(bead_ ? bead_->Get("/P") : nullptr);
}

std::int32_t PdfBead::GetPageNumber() const {
    // The entry is passed unfetched, because the page is identified by its reference.
    return PdfPageIndexOfRef(bead_ ? bead_->Get("/P") : nullptr);
}

PdfPage* PdfBead::GetPage() const {
    const std::int32_t index = GetPageNumber();
    return index >= 0 ? bead_->GetDocument()->GetPage(index) : nullptr;
}

void PdfBead::ResolveArticle() {
    // Set before the search, so that a search finding no thread is not repeated either.
    articleResolved_ = true;
    // A bead without /T belongs to the thread of the nearest earlier bead that has one; a /V
    // chain that comes back to a bead already walked has no such bead.
    std::set<const PdfDirectObj*> seen;
    PdfDirectObj* bead = bead_;
    // insert reports false for a bead already in the set, which ends the walk on a circular chain.
    // If C and B lack /T and A has it, C goes through B and takes A's thread.
    while (bead && bead->GetKind() == PdfDirectObj::kDict && seen.insert(bead).second) {
        if (bead->Get("/T")) {
            article_.SetThread(PdfFetchKey(bead, "/T", kDocumentView));
            return;
        }
        bead = PdfFetchKey(bead, "/V", kDocumentView);
    }
    article_.SetThread(nullptr);
}

PdfArticle& PdfBead::GetArticle() {
    if (!articleResolved_) ResolveArticle();
    return article_;
}

void PdfBead::GetArticleTitle(std::string& out, bool upper) { GetArticle().GetTitle(out, upper); }

bool PdfBead::IsArticle() {
    std::string title;
    GetArticleTitle(title, false);
    // Wider than the marker table: a title starting with an asterisk is no article even if no
    // marker test knows it, while an untitled thread counts as one.
    return title.empty() || title[0] != '*';
}

bool PdfBead::IsDisplayAd() { return GetArticle().GetTitleUpper() == kDisplayAd; }

bool PdfBead::IsAd() {
    const std::string& title = GetArticle().GetTitleUpper();
    return title == kDisplayAd || title == kInColumnAd;
}

bool PdfBead::IsFiller() { return GetArticle().GetTitleUpper() == kFiller; }

bool PdfBead::IsCutMarker() {
    // Advertisements are not cut markers. "** ALL FULL **" is caught here through the table, "**
    // FULL **" by the comparison below.
    if (IsMarkerThread() || IsFiller()) return true;
    const std::string& title = GetArticle().GetTitleUpper();
    return title == kFullPage || title == kBackground;
}

bool PdfBead::IsMarkerThread() {
    // The table is searched once per bead and the answer kept, whether true or false.
    if (!markerClassified_) {
        const std::string& title = GetArticle().GetTitleUpper();
        marker_ =
            std::find(kMarkerTitles.begin(), kMarkerTitles.end(), title) != kMarkerTitles.end();
        markerClassified_ = true;
    }
    return marker_;
}
