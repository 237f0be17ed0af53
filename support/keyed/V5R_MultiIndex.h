#pragma once
// One free-text search filtered, ordered and de-duplicated in thirteen ways. Each way reads
// the fields of the listing records that the hits point to ('|'-separated): fields 0 and 1
// as texts, 2 and 10 as numbers, 3-6 and 11-14 as rectangles, 8 as a flag and 9 as a number.
// The hits of the last query are kept, so the thirteen kinds of one query search once.

#include <string>

#include "support/core/FieldList.h"
#include "support/keyed/V5R_FreeTextIndex.h"

class V5R_MultiIndex : public V5R_FreeTextIndex {
public:
    V5R_MultiIndex();
    ~V5R_MultiIndex() override;

    virtual void QueryKind1(std::string& q, Hits& h, bool& u, bool& t) {
        SearchKind(q, h, u, t, 0, 0);
    }
    virtual void QueryKind2(std::string& q, Hits& h, bool& u, bool& t) {
        SearchKind(q, h, u, t, 0, 1);
    }
    virtual void QueryKind3(std::string& q, Hits& h, bool& u, bool& t) {
        SearchKind(q, h, u, t, 0, 2);
    }
    virtual void QueryKind4(std::string& q, Hits& h, bool& u, bool& t) {
        SearchKind(q, h, u, t, 1, 0);
    }
    virtual void QueryKind5(std::string& q, Hits& h, bool& u, bool& t) {
        SearchKind(q, h, u, t, 1, 1);
    }
    virtual void QueryKind6(std::string& q, Hits& h, bool& u, bool& t) {
        SearchKind(q, h, u, t, 1, 2);
    }
    virtual void QueryKind7(std::string& q, Hits& h, bool& u, bool& t) {
        SearchKind(q, h, u, t, 3, 0);
    }
    virtual void QueryKind8(std::string& q, Hits& h, bool& u, bool& t) {
        SearchKind(q, h, u, t, 3, 1);
    }
    virtual void QueryKind9(std::string& q, Hits& h, bool& u, bool& t) {
        SearchKind(q, h, u, t, 3, 2);
    }
    virtual void QueryKind10(std::string& q, Hits& h, bool& u, bool& t) {
        SearchKind(q, h, u, t, 6, 4);
    }
    virtual void QueryKind11(std::string& q, Hits& h, bool& u, bool& t) {
        SearchKind(q, h, u, t, 4, 2);
    }
    virtual void QueryKind12(std::string& q, Hits& h, bool& u, bool& t) {
        SearchKind(q, h, u, t, 5, 3);
    }
    virtual void QueryKind13(std::string& q, Hits& h, bool& u, bool& t) {
        SearchKind(q, h, u, t, 2, 1);
    }
    // Hits of the query accepted by test b and kind a, in the order of their sort keys.
    virtual void SearchKind(std::string& query, Hits& hits, bool& allUsed, bool& tooMany, int a,
                            int b);

    bool Accept(int b, const std::string& query, const v5r::FieldList& fields,
                const V5R_FreeTextHit& hit) const;
    bool MatchesKind(int a, const v5r::FieldList& fields, const V5R_FreeTextHit& hit) const;
    // Running numbers restart with every SearchKind and are wide enough for any hit count.
    std::string SortKey(int b, const v5r::FieldList& fields, const V5R_FreeTextHit& hit);
    static void FillFromFields(int a, const v5r::FieldList& fields, V5R_FreeTextHit& hit);
    static std::string NormalizeField(const std::string& field);

private:
    Hits kept_;
    std::string lastQuery_;
    bool lastAllUsed_ = true;
    bool lastTooMany_ = false;
    bool searched_ = false;
    long counters_[3] = {0, 0, 0};
};
