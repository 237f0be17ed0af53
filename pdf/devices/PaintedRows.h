#pragma once
// Where a plane may differ from its clear value (white for a colour plane): for each stored
// row, one run of columns outside which the row is known to hold that value. Clearing the plane
// for the next render then touches only those runs, and a reader of a row may take the rest of
// it as clear without reading it.
//
// Rows are counted as the plane stores them, bottom row first, so what is known of them holds
// for any height of the plane while its width stays the same; a row never cleared, and every
// row after a change of width, counts as painted all along.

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

    // The plane is now width × height pixels.
    void Resize(std::int32_t width, std::int32_t height) {
        if (width != width_) rows_.clear();
        width_ = std::max(width, 0);
        height_ = std::max(height, 0);
    }
    // Nothing is known of the plane's pixels.
    void Forget() { rows_.clear(); }
    // The run of stored row r of the plane (0 ≤ r < height): all of it when unknown.
    Span Stored(std::int32_t r) const {
        return static_cast<std::size_t>(r) < rows_.size() ? rows_[static_cast<std::size_t>(r)]
                                                          : Span{0, width_};
    }
    // Every row of the plane holds the clear value now.
    void SetClear() {
        const auto height = static_cast<std::size_t>(height_);
        if (rows_.size() < height) rows_.resize(height);
        std::fill_n(rows_.begin(), height, Span{});
    }
    // Widens the runs of rows [y0, y1) (top row 0) to take in columns [x0, x1), cut to the
    // plane.
    void Mark(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
        x0 = std::max(x0, 0);
        x1 = std::min(x1, width_);
        y0 = std::max(y0, 0);
        y1 = std::min(y1, height_);
        if (x1 <= x0) return;
        for (std::int32_t y = y0; y < y1; ++y) {
            const auto r = static_cast<std::size_t>(height_ - 1 - y);
            if (r >= rows_.size()) continue;
            Span& span = rows_[r];
            if (span.Empty()) {
                span = {x0, x1};
                continue;
            }
            span.begin = std::min(span.begin, x0);
            span.end = std::max(span.end, x1);
        }
    }
    // Every pixel may be painted.
    void MarkAll() { Mark(0, 0, width_, height_); }
    // The run of row y (top row 0) of a plane of width × height pixels: all of it when the
    // plane is not of that size or the row is unknown.
    Span Row(std::int32_t y, std::int32_t width, std::int32_t height) const {
        if (width != width_ || height != height_ || y < 0 || y >= height_) return {0, width};
        return Stored(height_ - 1 - y);
    }

private:
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::vector<Span> rows_;
};
