#pragma once
// What a web edition makes of one link annotation: an outside address to open, a page of the
// section to go to, or nothing. Each format prints the kinds in its own way; the
// classification alone decides them and logs why a link became nothing.

#include <cstdint>

class PdfDevice;
class PdfDocument;
class PdfLink;

class ExportedLink {
public:
    enum class Kind { kNone, kAddress, kPage };

    // A URI link to an outside address (webtext::IsOutsideAddress) is an address; any other
    // address is nothing and logs "Link to a script, data or file address left out" for a
    // script, data or file address, else "Link to an address other than http, https, mailto
    // or tel left out". A
    // go-to link leads to the page its destination names; one that names no page of the
    // document is nothing and logs "Link with no destination encountered". Links of any other
    // action are nothing without a word.
    static ExportedLink Classify(PdfLink& link, PdfDocument& document, PdfDevice& log);

    Kind kind = Kind::kNone;
    // The index of the page a kPage link leads to.
    std::int32_t target = 0;
};
