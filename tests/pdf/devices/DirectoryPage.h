#pragma once
// A three-column directory listing page for the text layer tests: each column is the one bead
// of its own article ("Plumbers", "Restaurants", "Taxis"), and holds listing lines of a name in
// 9-point Helvetica and a phone number in 9-point Courier shown by separate runs, 12 units
// apart from the top.

#include <string>
#include <vector>

#include "tests/pdf/devices/TextPageFixture.h"

namespace varolis::testing {

struct DirectoryColumn {
    std::string title;
    double left = 0;
    double right = 0;
    std::vector<std::string> names;
};

inline std::vector<DirectoryColumn> DirectoryColumns() {
    return {
        {"Plumbers", 36, 212, {"Acme Plumbing", "Best Pipes", "City Drains", "Dry Basements"}},
        {"Restaurants", 218, 394, {"Alpine Grill", "Blue Lagoon", "Curry House", "Dragon Wok"}},
        {"Taxis", 400, 576, {"Airport Cabs", "Budget Taxi", "City Cars"}},
    };
}

inline std::string DirectoryPhone(std::size_t column, std::size_t line) {
    return "555-0" + std::to_string(100 + 10 * column + line);
}

// The baseline of a listing line in page space.
inline double DirectoryBaseline(std::size_t line) { return 740 - 12.0 * static_cast<double>(line); }

inline TextPageSpec DirectoryPage() {
    TextPageSpec spec;
    const std::vector<DirectoryColumn> columns = DirectoryColumns();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const DirectoryColumn& column = columns[c];
        spec.beads.push_back({column.title, column.left, 36, column.right, 756});
        for (std::size_t line = 0; line < column.names.size(); ++line) {
            const std::string y = std::to_string(DirectoryBaseline(line));
            spec.content += "BT /F1 9 Tf " + std::to_string(column.left + 2) + " " + y + " Td (" +
                            column.names[line] + ") Tj ET\n";
            spec.content += "BT /F3 9 Tf " + std::to_string(column.right - 60) + " " + y + " Td (" +
                            DirectoryPhone(c, line) + ") Tj ET\n";
        }
    }
    return spec;
}

}  // namespace varolis::testing
