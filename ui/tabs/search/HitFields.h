#pragma once
// The fields of a hit's display text as the panes read them: split at '|' and carriage
// return, a field the text does not have reading as empty text; and the texts the panes'
// owner-drawn trees show, with every '&' doubled so that one ampersand shows.

#include <cstddef>
#include <string>

#include "support/core/FieldList.h"

namespace Kv {
class Index;
class IndexHit;
}

namespace Tabs {

class HitFields {
public:
    explicit HitFields(const std::string& text);
    // The index's display text of the hit.
    HitFields(Kv::Index& index, const Kv::IndexHit& hit);

    // Field i, empty when the text has fewer fields.
    const std::string& operator[](std::size_t i) const;
    std::size_t size() const { return fields_.size(); }

private:
    v5r::FieldList fields_;
};

std::string DoubleAmpersands(const std::string& text);

}  // namespace Tabs
