/*
 * Answers a query of telephone number parts by using the index for one part only and checking the
 * others on the text of the hits. Evaluate counts the occurrences of each nonempty word, collects
 * hits for the rarest, then drops those whose other parts, cut out by PhonePart, don't begin with
 * their words.
 */
#include "support/keyed/V5R_PhoneIndex.h"

#include <algorithm>
#include <map>

V5R_PhoneIndex::V5R_PhoneIndex() = default;
V5R_PhoneIndex::~V5R_PhoneIndex() = default;

char V5R_PhoneIndex::PartCharacter(std::size_t i) {
    return static_cast<char>(i <= 9 ? '0' + i : 'A' + (i - 10));
}

std::string V5R_PhoneIndex::PhonePart(const V5R_FreeTextHit& hit, int part) {
    const std::string& digits = hit.keyText;
    // Length alone decides the layout: 2125550123 gives 212, 555 and 0123, while 5550123 gives an
    // empty area code, 555 and 0123.
    const bool withArea = digits.size() >= 10;
    auto cut = [&digits](std::size_t at, std::size_t length) {
        return at < digits.size() ? digits.substr(at, length) : std::string();
    };
    switch (part) {
        case 0:
            return withArea ? cut(0, 3) : std::string();
        case 1:
            return withArea ? cut(3, 3) : cut(0, 3);
        case 2:
            return withArea ? cut(6, 4) : cut(3, 4);
        default:
            return {};
    }
}

std::string V5R_PhoneIndex::GetHitText(V5R_FreeTextHit& hit) {
    return PhonePart(hit, 0) + "|" + PhonePart(hit, 1) + "|" + PhonePart(hit, 2) + "|" +
           V5R_FreeTextIndex::GetHitText(hit);
}

void V5R_PhoneIndex::Evaluate(Words& words, Hits& hits, bool& allUsed, bool& tooMany) {
    allUsed = true;
    tooMany = false;
    hits.clear();
    if (words.empty()) return;
    BeginAccess();
    // Pairs EndAccess with BeginAccess on every return below.
    struct EndOnExit {
        V5R_PhoneIndex* self;
        ~EndOnExit() { self->EndAccess(); }
    } end{this};

    // Ordered by count, so the first entry is the rarest word and bounds the hits to collect.
    std::multimap<int, std::size_t> counts;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i].empty()) continue;
        const int count = CountOf(PartCharacter(i) + words[i]);
        // A word without occurrences rules out every number, so hits stays empty.
        if (count == 0) return;
        counts.emplace(count, i);
    }
    if (counts.empty()) return;
    if (counts.begin()->first > kMaxCount) {
        tooMany = true;
        return;
    }
    Hits found;
    const std::size_t rarest = counts.begin()->second;
    CollectHits(PartCharacter(rarest) + words[rarest], static_cast<int>(rarest), found, tooMany);
    std::stable_sort(found.begin(), found.end());
    if (rarest != 0) SpreadRects(found, words.size(), rarest);
    for (auto it = std::next(counts.begin()); it != counts.end(); ++it) {
        const std::size_t i = it->second;
        const std::string& word = words[i];
        std::erase_if(found, [&](const V5R_FreeTextHit& hit) {
            return !PhonePart(hit, static_cast<int>(i)).starts_with(word);
        });
        for (V5R_FreeTextHit& hit : found) {
            // The filtered words were never looked up, so their slots get a default rectangle.
            if (hit.rects.size() <= i) hit.rects.resize(std::max(words.size(), i + 1));
            hit.rects[i] = v5r::Rect();
        }
    }
    // Being stable, this keeps the earlier hit order among listings with the same number.
    std::stable_sort(
        found.begin(), found.end(),
        [](const V5R_FreeTextHit& a, const V5R_FreeTextHit& b) { return a.keyText < b.keyText; });
    hits = std::move(found);
}
