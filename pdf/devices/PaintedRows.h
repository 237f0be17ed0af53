#pragma once
// Where a plane may differ from its clear value (white for a colour plane): for each row, one
// run of columns outside which the row is known to hold that value. Clearing the plane for the
// next render then touches only those runs, and a reader of a row may take the rest of it as
// clear without reading it.
//
// The knowledge holds for one plane geometry (width and height in pixels); a plane of any
// other geometry, or one whose history is unknown, counts as painted everywhere.

#include <algorithm>
#include <cstdint>
#include <vector>

class PaintedRows {
public:
    // Columns [begin, end) of one row.
    struct Span {
        std::int32_t begin = 0;
        std::int32_t end = 0;
        bool Empty() const { return end <= begin; }
    };

    // The plane of width × height pixels holds its clear value everywhere.
    void SetClear(std::int32_t width, std::int32_t height) {
        width_ = std::max(width, 0);
        rows_.assign(static_cast<std::size_t>(std::max(height, 0)), Span{});
        known_ = true;
    }
    // Nothing is known of the plane's pixels.
    void Forget() {
        known_ = false;
        width_ = 0;
        rows_.clear();
    }
    // True when the runs describe a plane of width × height pixels.
    bool Knows(std::int32_t width, std::int32_t height) const {
        return known_ && width_ == width && rows_.size() == static_cast<std::size_t>(height);
    }
    // Widens the runs of rows [y0, y1) to take in columns [x0, x1), cut to the plane.
    void Mark(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
        x0 = std::max(x0, 0);
        x1 = std::min(x1, width_);
        y0 = std::max(y0, 0);
        y1 = std::min(y1, static_cast<std::int32_t>(rows_.size()));
        if (x1 <= x0) return;
        for (std::int32_t y = y0; y < y1; ++y) {
            Span& span = rows_[static_cast<std::size_t>(y)];
            if (span.Empty()) {
                span = {x0, x1};
                continue;
            }
            span.begin = std::min(span.begin, x0);
            span.end = std::max(span.end, x1);
        }
    }
    // Every pixel may be painted.
    void MarkAll() { Mark(0, 0, width_, static_cast<std::int32_t>(rows_.size())); }
    // The run of row y (0 ≤ y < height) of a plane the runs describe.
    Span Row(std::int32_t y) const { return rows_[static_cast<std::size_t>(y)]; }

private:
    bool known_ = false;
    std::int32_t width_ = 0;
    std::vector<Span> rows_;
};
