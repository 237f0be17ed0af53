/*
 * Reads the fields of a split record line as typed values. The typed getters go through Field, so
 * a missing field throws, while an empty or non-numeric one reads as zero.
 */
#include "support/core/FieldList.h"

#include <stdexcept>

#include "support/core/Ascii.h"
#include "support/core/NumberText.h"
#include "support/core/StringUtils.h"

namespace v5r {

FieldList::FieldList(const std::string& text, const std::string& separators)
    : std::vector<std::string>(Split(text, separators)) {}

const std::string& FieldList::Field(std::size_t i) const {
    if (i >= size()) throw std::out_of_range("invalid vector<T> subscript");
    return (*this)[i];
}

// The size test comes first, so a missing field is never indexed.
bool FieldList::IsEmpty(std::size_t i) const { return i >= size() || (*this)[i].empty(); }

std::string FieldList::GetUpper(std::size_t i) const { return AsciiUpperCopy(Field(i)); }

std::int32_t FieldList::GetInt(std::size_t i) const { return ParseLeadingInt(Field(i)); }

double FieldList::GetReal(std::size_t i) const { return ParseLeadingReal(Field(i)); }

// Any non-zero leading number is true: "1" and "-1" are, "0" and "yes" are not.
bool FieldList::GetFlag(std::size_t i) const { return ParseLeadingInt(Field(i)) != 0; }

Rect FieldList::GetRect(std::size_t i, std::size_t j, std::size_t k, std::size_t l) const {
    return Rect::FromCorners(GetReal(i), GetReal(j), GetReal(k), GetReal(l));
}

}  // namespace v5r
