#pragma once
// Listings looked up by the parts of a telephone number: word i of a query is the beginning
// of part i (0 area code, 1 exchange, 2 line). Occurrence keys are the part number as one
// character, the part's digits, then a NUL and the position; an occurrence's text is the
// whole number, 10 digits with the area code or 7 without.

#include <string>

#include "support/keyed/V5R_FreeTextIndex.h"

class V5R_PhoneIndex : public V5R_FreeTextIndex {
public:
    // Most occurrences of the rarest part that a search still lists.
    static constexpr int kMaxCount = 10000;

    V5R_PhoneIndex();
    ~V5R_PhoneIndex() override;

    // Area code, exchange, line and the listing's record, joined by '|'.
    std::string GetHitText(V5R_FreeTextHit& hit) override;
    void Evaluate(Words& words, Hits& hits, bool& allUsed, bool& tooMany) override;

    // Part 0, 1 or 2 of the hit's number; empty when the number has no such part.
    static std::string PhonePart(const V5R_FreeTextHit& hit, int part);
    // The key character of query word i.
    static char PartCharacter(std::size_t i);
};
