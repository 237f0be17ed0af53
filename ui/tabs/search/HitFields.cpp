/*
 * Gives access to a hit's text by field number and escapes ampersands for display.
 */
#include "ui/tabs/search/HitFields.h"

#include "book/sections/Index.h"

namespace Tabs {

namespace {

// The index operator returns a reference, so the text for a missing field has to outlive the call.
const std::string kEmpty;

}  // namespace

HitFields::HitFields(const std::string& text) : fields_(text, "|\r") {}

HitFields::HitFields(Kv::Index& index, const Kv::IndexHit& hit) : HitFields(index.GetHitText(hit)) {}

const std::string& HitFields::operator[](std::size_t i) const {
    return i < fields_.size() ? fields_[i] : kEmpty;
}

std::string DoubleAmpersands(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '&') out += '&';
    }
    return out;
}

}  // namespace Tabs
