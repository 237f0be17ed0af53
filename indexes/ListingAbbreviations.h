#pragma once
// Brings listing texts and names to one uniform form, so that a query finds keys written with
// other punctuation, abbreviations, word orders or number words. Query and key go through the
// same operation; the same input always gives the same output. Texts are single-byte and are
// expected in upper case (as searches hand them over).

#include <string>

namespace Kv {

class ListingAbbreviations {
public:
    // A listing text: apostrophes and full stops removed, other punctuation made blanks,
    // street suffixes abbreviated (STREET becomes ST), ordinals and small numbers written as
    // words (1ST becomes FIRST, 3 becomes THREE), runs of blanks collapsed and trimmed, and
    // single letters at the start joined into one word (I B M becomes IBM). True when the
    // text changed.
    bool NormaliseListing(std::string& text) const;
    // A name as LAST, FIRST: split at the first comma, else at the first blank; the last name
    // keeps only letters and digits; the rest has punctuation made blanks, first-name
    // abbreviations written out (WM becomes WILLIAM), " AND " dropped, blanks collapsed and
    // trimmed. True when the text changed.
    bool NormaliseName(std::string& text) const;
};

}  // namespace Kv
