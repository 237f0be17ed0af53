#pragma once
// Where the selected listings go on the printed sheets, in twips (1/1440 inch) from the sheet's
// top-left corner, y growing downwards: labels ten to a column in two or three columns, or the
// two-column report list; the name as the label prints it; the words of a text wrapped into at
// most four lines of the label's text cell. No toolkit here: the printout draws what this gives.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ListingLabels {
public:
    static constexpr std::int32_t kPageWidth = 12240;
    static constexpr std::int32_t kLabelHeight = 1440;
    static constexpr std::int32_t kFirstLeft = 180;
    static constexpr std::int32_t kCellMargin = 325;
    static constexpr std::int32_t kIndent = 70;
    static constexpr std::int32_t kLabelsAColumn = 10;
    static constexpr std::size_t kMostLines = 4;

    struct Place {
        std::int32_t page = 0;
        std::int32_t x = 0;
        std::int32_t top = 0;
    };
    struct Line {
        std::int32_t x = 0;
        std::string text;
    };
    // Width of a text in twips in the print font (a blank's width included).
    using Measure = std::function<std::int32_t(const std::string&)>;

    // columns: 2 or 3; the report list always has two. fontTenths: the print font's size in
    // tenths of a point.
    ListingLabels(std::int32_t columns, bool report, std::int32_t fontTenths);

    std::int32_t Columns() const { return columns_; }
    std::int32_t ColumnWidth() const { return kPageWidth / columns_; }
    std::int32_t LabelsAPage() const { return columns_ * kLabelsAColumn; }
    std::int32_t PageCount(std::int32_t rows) const;
    // The label of the row'th listing (from 0): its sheet (from 0), left edge and the y below
    // which its first line is drawn.
    Place PlaceOf(std::int32_t row) const;
    // The font's height in twips (20 a point) and the first label row's top below the sheet's
    // top (1000 for 8 points down to 600 for 12, sizes rounded to whole points within 8..12).
    std::int32_t FontHeight() const { return fontTenths_ * 2; }
    std::int32_t FirstTop() const;

    // The name as printed: unless lastNameFirst, "Baker, Tom" becomes "Tom Baker" (the blanks
    // after the comma dropped); a non-empty addressee text is appended after a blank.
    static std::string LabelName(const std::string& name, bool lastNameFirst, const std::string& addressee);
    // The lines of the text in a cell as wide as the column less the margin: one line at x when
    // it fits, else the words filled line by line, later lines indented; at most four lines,
    // words that do not fit in them dropped (a word wider than the cell leaves its lines empty).
    std::vector<Line> Wrap(const std::string& text, std::int32_t x, const Measure& measure) const;

private:
    std::int32_t columns_;
    std::int32_t fontTenths_;
};
