/*
 * Computes label positions and wrapped label text as plain numbers and strings. The column count
 * fixed at construction sets both the labels a page and the column width, and through that the
 * width text is wrapped to.
 */
#include "ui/listings/ListingLabels.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

constexpr std::int32_t kSmallestPoints = 8;
constexpr std::int32_t kLargestPoints = 12;
constexpr std::int32_t kTopAtNoPoints = 1800;
constexpr std::int32_t kTopStepAPoint = 100;

}  // namespace

ListingLabels::ListingLabels(std::int32_t columns, bool report, std::int32_t fontTenths)
    : columns_(report || columns != 3 ? 2 : 3), fontTenths_(fontTenths) {}

std::int32_t ListingLabels::PageCount(std::int32_t rows) const {
    // Rounds up: with two columns, 21 rows give (21 + 19) / 20 = 2 sheets, and 0 rows give none.
    return (std::max(rows, 0) + LabelsAPage() - 1) / LabelsAPage();
}

// Labels run down a column before the next one starts. With two columns, row 35 is label 15 of
// sheet 1: column 1, x = 180 + (6120 - 180) = 6120, five label heights below FirstTop.
ListingLabels::Place ListingLabels::PlaceOf(std::int32_t row) const {
    const std::int32_t onPage = row % LabelsAPage();
    const std::int32_t column = onPage / kLabelsAColumn;
    return {row / LabelsAPage(), kFirstLeft + column * (ColumnWidth() - kFirstLeft),
            FirstTop() + (onPage % kLabelsAColumn) * kLabelHeight};
}

std::int32_t ListingLabels::FirstTop() const {
    // A size of 95 tenths rounds to 10 points, which gives 1800 - 1000 = 800.
    const auto points = static_cast<std::int32_t>(std::lround(fontTenths_ / 10.0));
    return kTopAtNoPoints - kTopStepAPoint * std::clamp(points, kSmallestPoints, kLargestPoints);
}

std::string ListingLabels::LabelName(const std::string& name, bool lastNameFirst, const std::string& addressee) {
    std::string label = name;
    const std::size_t comma = name.find(',');
    // A name that starts with a comma has nothing to move behind the first name and stays as it
    // is.
    if (!lastNameFirst && comma != std::string::npos && comma > 0) {
        const std::size_t first = name.find_first_not_of(' ', comma + 1);
        label = (first == std::string::npos ? std::string() : name.substr(first)) + " " + name.substr(0, comma);
    }
    if (!addressee.empty()) label += " " + addressee;
    return label;
}

std::vector<ListingLabels::Line> ListingLabels::Wrap(const std::string& text, std::int32_t x,
                                                     const Measure& measure) const {
    const std::int32_t available = ColumnWidth() - kCellMargin;
    if (measure(text) <= available) return {{x, text}};
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    std::vector<Line> lines;
    const auto lineAt = [&](std::string line) {
        lines.push_back({lines.empty() ? x : x + kIndent, std::move(line)});
    };
    std::string line;
    for (std::size_t i = 0; i < words.size() && lines.size() < kMostLines;) {
        // The index moves on only when the word fits, so a word that does not is tried again on an
        // empty line. Each failed try adds a line, which ends the loop at kMostLines even for a
        // word that never fits.
        if (measure(line + words[i]) < available) {
            line += words[i++] + " ";
            continue;
        }
        // The word starts the next line; a word too wide for any line leaves them empty.
        lineAt(line);
        line.clear();
    }
    if (!line.empty() && lines.size() < kMostLines) lineAt(line);
    return lines;
}
