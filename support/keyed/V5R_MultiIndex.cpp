/*
 * Answers a free-text query in several ways from one kept list of hits. SearchKind searches only
 * when the query differs from the last one; otherwise it works from the hits and result flags it
 * kept. For each hit it splits the listing text into fields, applies Accept and MatchesKind, and
 * builds a sort key that both orders the results and identifies duplicates. The running numbers
 * used in some keys are members, so SearchKind must reset them before each pass.
 */
#include "support/keyed/V5R_MultiIndex.h"

#include <cstdio>
#include <map>
#include <set>

#include "support/core/Ascii.h"
#include "support/core/StringUtils.h"

namespace {

// The result refers into the list or to one shared empty string, so the list must outlive it.
const std::string& FieldOrEmpty(const v5r::FieldList& fields, std::size_t i) {
    static const std::string empty;
    return i < fields.size() ? fields[i] : empty;
}

// A field the record lacks reads as empty: 0 as a number, as a flag false.
std::int32_t IntOrZero(const v5r::FieldList& fields, std::size_t i) {
    return fields.IsEmpty(i) ? 0 : fields.GetInt(i);
}

// The box with corners (field i, field i + 1) and (field i + 2, field i + 3); a missing
// corner field reads as 0.
v5r::Rect BoxAt(const v5r::FieldList& fields, std::size_t i) {
    // A list of its own gives GetRect indexes 0 to 3 that exist even when the record ends early.
    v5r::FieldList corners;
    for (std::size_t k = i; k < i + 4; ++k) corners.push_back(FieldOrEmpty(fields, k));
    return corners.GetRect(0, 1, 2, 3);
}

bool BeginsWithGuide(const std::string& field) {
    return v5r::CompareNoCaseN(field.c_str(), "** GUIDE", 8) == 0 && field.size() >= 8;
}

// Text begins with the query or holds it after a blank.
bool HoldsWord(const std::string& text, const std::string& query) {
    // Only the start of a word has to match: "GRAND HOTEL" holds "HOT" but not "OTEL". The
    // comparison is exact, so the query must already be in upper case like the normalized text.
    return text.starts_with(query) || text.find(" " + query) != std::string::npos;
}

// Zero padding makes text order agree with numeric order: 7 in width 4 gives "0007", which sorts
// before "0012". A longer number is not cut.
std::string Number(long value, int width) {
    char text[32];
    std::snprintf(text, sizeof text, "%0*ld", width, value);
    return text;
}

// Running numbers keep equal texts in hit order; ten digits outnumber any hit list.
constexpr int kCounterWidth = 10;

}  // namespace

V5R_MultiIndex::V5R_MultiIndex() = default;
V5R_MultiIndex::~V5R_MultiIndex() = default;

std::string V5R_MultiIndex::NormalizeField(const std::string& field) {
    std::string text = field;
    v5r::FontEncoding plain;
    plain.ToPlainText(text);
    v5r::ToAsciiUpper(text);
    return text;
}

bool V5R_MultiIndex::Accept(int b, const std::string& query, const v5r::FieldList& fields,
                            const V5R_FreeTextHit& hit) const {
    const int hb = HitByte(hit);
    switch (b) {
        case 0:
            if (fields.IsEmpty(0)) return false;
            if (hit.HasNoRect() && hb == 2) return true;
            return flag_ == 0 && HoldsWord(NormalizeField(fields[0]), query);
        case 1: {
            if (fields.IsEmpty(1)) return false;
            if (BeginsWithGuide(fields[1])) return false;
            if (hit.HasNoRect() && hb == 1) return true;
            return HoldsWord(NormalizeQuery(NormalizeField(fields[1])), query);
        }
        case 2:
        case 3:
        case 4:
            // Tests 2 to 4 pass only hits that already have a rectangle, so FillFromFields leaves
            // these unchanged.
            return !hit.HasNoRect() && (hb == 0 || hb == 3 || hb == 4);
        default:
            return false;
    }
}

bool V5R_MultiIndex::MatchesKind(int a, const v5r::FieldList& fields,
                                 const V5R_FreeTextHit& hit) const {
    const std::string& f0 = FieldOrEmpty(fields, 0);
    const std::string& f1 = FieldOrEmpty(fields, 1);
    switch (a) {
        case 0:
        case 4:
        case 5:
            return f0 != f1;
        case 1:
            return f0 == f1;
        case 2:
            if (f0 == f1) return true;
            if (!hit.HasNoRect()) return false;
            return IntOrZero(fields, 8) != 0;
        case 3:
            return IntOrZero(fields, 8) != 0;
        case 6:
            return f0 == f1 && BeginsWithGuide(f0);
        default:
            return false;
    }
}

std::string V5R_MultiIndex::SortKey(int b, const v5r::FieldList& fields,
                                    const V5R_FreeTextHit& hit) {
    const std::string s = NormalizeField(FieldOrEmpty(fields, 0));
    const std::string r = NormalizeField(FieldOrEmpty(fields, 1));
    const long n = HitNumber(hit);
    const int hb = HitByte(hit);
    auto ranked = [&](const char* group) {
        // Field 9 is subtracted from 200 so that larger values sort first: 150 gives "050", ahead
        // of "180" for 20.
        return r + group + Number(IntOrZero(fields, 10), 4) + "|" + Number(200 - IntOrZero(fields, 9), 3) +
               "|" + s;
    };
    auto numbered = [&](long& counter) {
        // The counter makes each key unique, so hits numbered this way are never merged as
        // duplicates.
        return r + "  |" + Number(n, 5) + "|" + Number(counter++, kCounterWidth);
    };
    switch (b) {
        case 0:
        case 3:
            // The blanks before the bar sort below letters, which puts "AB" ahead of "ABC"; a bar
            // alone would sort after them.
            return s + "  |" + r;
        case 1:
            // The key leaves out the rest of the record, so all hits with equal fields and the
            // same text collapse into the first.
            if (FieldOrEmpty(fields, 0) == FieldOrEmpty(fields, 1)) return r + "  |0|";
            return ranked("  |1|");
        case 2:
            if (flag_ == 0) return numbered(counters_[0]);
            if (hb == 4) return ranked("  |0|");
            if (hb == 3 && fields.size() < 9) return numbered(counters_[1]);
            if (hb == 3) return r + "  |1|" + s;
            return {};
        case 4:
            return numbered(counters_[2]);
        default:
            return {};
    }
}

void V5R_MultiIndex::FillFromFields(int a, const v5r::FieldList& fields, V5R_FreeTextHit& hit) {
    if (!hit.HasNoRect()) return;
    const bool flagged = IntOrZero(fields, 8) != 0;
    // Of the kinds in use, 2 to 5 take the second place, number 10 and box 11 to 14, when field 8
    // is set.
    if ((a < 0 || a > 1) && a != 6 && flagged) {
        hit.SetPlace(static_cast<std::uint32_t>(IntOrZero(fields, 10)), BoxAt(fields, 11));
    } else {
        hit.SetPlace(static_cast<std::uint32_t>(IntOrZero(fields, 2)), BoxAt(fields, 3));
    }
}

void V5R_MultiIndex::SearchKind(std::string& query, Hits& hits, bool& allUsed, bool& tooMany, int a,
                                int b) {
    hits.clear();
    if (!searched_ || query != lastQuery_) {
        BeginAccess();
        // Damaged data throws out of the search; the files must still close when idle.
        struct EndOnExit {
            V5R_MultiIndex* self;
            ~EndOnExit() { self->EndAccess(); }
        } end{this};
        kept_.clear();
        Search(query, kept_, lastAllUsed_, lastTooMany_);
        PrefetchAll(kept_);
        lastQuery_ = query;
        searched_ = true;
    }
    allUsed = lastAllUsed_;
    tooMany = lastTooMany_;
    for (long& counter : counters_) counter = 0;

    std::multimap<std::string, V5R_FreeTextHit> ordered;
    std::set<std::string> seen;
    for (V5R_FreeTextHit& hit : kept_) {
        const v5r::FieldList fields(GetHitText(hit), "|\r");
        if (!Accept(b, query, fields, hit) || !MatchesKind(a, fields, hit)) continue;
        std::string key = SortKey(b, fields, hit);
        // The place is filled in on a copy, because another kind of the same query may need
        // different fields for the kept hit.
        V5R_FreeTextHit copy = hit;
        FillFromFields(a, fields, copy);
        if (seen.insert(key).second) {
            ordered.emplace(std::move(key), std::move(copy));
        } else if (b == 2) {
            // Each key enters the map once, so find returns the one earlier hit, which gains these
            // rectangles.
            ordered.find(key)->second.AppendRects(copy);
        }
    }
    for (auto& [key, hit] : ordered) hits.push_back(std::move(hit));
}
