#pragma once
// The fields of one record line, split at separator characters ('|' in the program's text
// files and index records), read as text, integer, real, flag or rectangle.

#include <cstdint>
#include <string>
#include <vector>

#include "support/core/Rect.h"

namespace v5r {

class FieldList : public std::vector<std::string> {
public:
    FieldList() = default;
    FieldList(const std::string& text, const std::string& separators);

    // True when field i is missing or empty; never throws.
    bool IsEmpty(std::size_t i) const;

    // These throw std::out_of_range("invalid vector<T> subscript") for a missing field.
    std::string GetUpper(std::size_t i) const;
    // Leading digits as atol reads them; 0 when there are none.
    std::int32_t GetInt(std::size_t i) const;
    // As atof reads it in the "C" locale; 0 when there is no number.
    double GetReal(std::size_t i) const;
    bool GetFlag(std::size_t i) const;
    // The rectangle with corners (field i, field j) and (field k, field l).
    Rect GetRect(std::size_t i, std::size_t j, std::size_t k, std::size_t l) const;

private:
    const std::string& Field(std::size_t i) const;
};

}  // namespace v5r
