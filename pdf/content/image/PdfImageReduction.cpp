#include "pdf/content/image/PdfImageReduction.h"

#include <algorithm>
#include <cstdint>

#include "pdf/content/image/PdfImage.h"
#include "support/core/V5R_Exception.h"

namespace {

// A block's sum over its pixel count, in 32 bits where both fit (a much quicker division).
std::uint8_t Average(std::uint64_t sum, std::uint64_t count) {
    constexpr std::uint64_t kNarrow = UINT32_MAX;
    if (sum <= kNarrow && count <= kNarrow)
        return static_cast<std::uint8_t>(static_cast<std::uint32_t>(sum) /
                                         static_cast<std::uint32_t>(count));
    return static_cast<std::uint8_t>(sum / count);
}

// A block's sum over its pixel count. Where every sum of the block is below 2^16 (its count
// times 255) the quotient is a multiplication by the count's reciprocal rounded up, which is
// exact there: the rounding adds less than 2^-16, less than the least distance 1/count from
// a quotient's fraction to the next whole number.
class Divider {
public:
    Divider() = default;
    explicit Divider(std::uint64_t count)
        : count(count), reciprocal_(count * 255 < 65536 ? ((1ull << 32) + count - 1) / count : 0) {}
    std::uint8_t Average(std::uint64_t sum) const {
        if (reciprocal_) return static_cast<std::uint8_t>((sum * reciprocal_) >> 32);
        return ::Average(sum, count);
    }
    std::uint64_t count = 0;

private:
    std::uint64_t reciprocal_ = 0;
};

// Adds each byte's ink (255 less the byte) to its sum. In runs of 16 through pointers that alias
// nothing else: the compilers' cheapest vectorisation (GCC's at -O2, the build users run) then
// takes the loop, which it leaves scalar when the count is open or the pointers may overlap.
void AddInk(std::uint16_t* __restrict ink, const std::uint8_t* __restrict rgb, std::size_t count) {
    constexpr std::size_t kRun = 16;
    std::size_t i = 0;
    for (; i + kRun <= count; i += kRun) {
        for (std::size_t k = 0; k < kRun; ++k)
            ink[i + k] = static_cast<std::uint16_t>(ink[i + k] + (255 - rgb[i + k]));
    }
    for (; i < count; ++i) ink[i] = static_cast<std::uint16_t>(ink[i] + (255 - rgb[i]));
}

// The rows gathered before a fold: their byte sums stay within 16 bits.
constexpr std::int32_t kMaxGathered = UINT16_MAX / 255;

// The buffer PdfImageReduction::KeepBuffer was given last on this thread.
thread_local std::vector<std::uint8_t> keptBuffer;

}  // namespace

std::vector<PdfImageReduction::Block> PdfImageReduction::Deal(std::int32_t source,
                                                              std::int32_t target) {
    std::vector<Block> blocks;
    if (source == target) {
        for (std::int32_t i = 0; i < source; ++i) blocks.push_back({i, 1, i, 1});
        return blocks;
    }
    std::int64_t accumulator = 0;
    if (target < source) {
        std::int32_t next = 0;
        for (std::int32_t i = 0; i < target; ++i) {
            std::int32_t count = 0;
            while (accumulator < source && next + count < source) {
                ++count;
                accumulator += target;
            }
            accumulator -= source;
            if (count == 0)
                blocks.push_back({source - 1, 1, i, 1});
            else
                blocks.push_back({next, count, i, 1});
            next += count;
        }
        return blocks;
    }
    // Each source row gives the whole share of target rows; the remainder gathers row by row
    // and gives one row more whenever it reaches a source row's worth.
    const std::int32_t share = target / source;
    const std::int32_t rest = target % source;
    std::int32_t next = 0;
    for (std::int32_t i = 0; i < source && next < target; ++i) {
        std::int32_t count = share;
        accumulator += rest;
        if (accumulator >= source) {
            accumulator -= source;
            ++count;
        }
        count = std::min(count, target - next);
        blocks.push_back({i, 1, next, count});
        next += count;
    }
    return blocks;
}

PdfImageReduction::PdfImageReduction(std::int32_t sourceWidth, std::int32_t sourceHeight,
                                     std::int32_t width, std::int32_t height, bool oneBit,
                                     Order order)
    : oneBit_(oneBit), red_(order == Order::kBGR ? 2 : 0) {
    if (width <= 0 || height <= 0 ||
        static_cast<std::uint64_t>(width) * 3 >
            PdfImage::kMaxRGBBytes / static_cast<std::uint64_t>(height)) {
        throw V5R_EXCEPTION("PdfImage::MakeRGB() - Image too large");
    }
    if (sourceWidth <= 0 || sourceHeight <= 0)
        throw V5R_EXCEPTION("PdfImage::MakeRGB() - No image");
    rows_ = Deal(sourceHeight, height);
    columns_ = Deal(sourceWidth, width);
    ink_.assign(columns_.size() * 3, 0);
    columnInk_.assign(static_cast<std::size_t>(sourceWidth) * 3, 0);
    inkBegin_ = sourceWidth;
    blockBegin_ = columns_.size();
    line_.resize(static_cast<std::size_t>(width) * 3);
    picture_ = std::move(keptBuffer);
    picture_.clear();
    picture_.reserve(line_.size() * static_cast<std::size_t>(height));
}

void PdfImageReduction::KeepBuffer(std::vector<std::uint8_t> buffer) {
    keptBuffer = std::move(buffer);
}

void PdfImageReduction::AddRow(const std::uint8_t* rgb) {
    AddRow(rgb, 0, static_cast<std::int32_t>(columnInk_.size() / 3));
}

void PdfImageReduction::AddRow(const std::uint8_t* rgb, std::int32_t begin, std::int32_t end) {
    const std::int32_t y = nextRow_++;
    if (rowBlock_ == rows_.size() || y < rows_[rowBlock_].source) return;
    begin = std::max(begin, 0);
    end = std::min(end, static_cast<std::int32_t>(columnInk_.size() / 3));
    if (begin < end) {
        const auto first = static_cast<std::size_t>(begin) * 3;
        AddInk(columnInk_.data() + first, rgb + first, static_cast<std::size_t>(end) * 3 - first);
        inkBegin_ = std::min(inkBegin_, begin);
        inkEnd_ = std::max(inkEnd_, end);
    }
    ++gathered_;
    const Block& rows = rows_[rowBlock_];
    const bool lastOfBlock = y + 1 >= rows.source + rows.sourceCount;
    if (lastOfBlock || gathered_ == kMaxGathered) FoldRows();
    if (!lastOfBlock) return;
    Emit(rows);
    ++rowBlock_;
    std::fill(ink_.begin() + static_cast<std::ptrdiff_t>(3 * blockBegin_),
              ink_.begin() + static_cast<std::ptrdiff_t>(3 * std::max(blockBegin_, blockEnd_)), 0);
    blockBegin_ = columns_.size();
    blockEnd_ = 0;
}

void PdfImageReduction::FoldRows() {
    gathered_ = 0;
    if (inkBegin_ >= inkEnd_) return;
    // The blocks are in column order: the first one reaching past inkBegin_ starts the run.
    const auto first = std::partition_point(
        columns_.begin(), columns_.end(),
        [this](const Block& b) { return b.source + b.sourceCount <= inkBegin_; });
    auto column = first;
    for (; column != columns_.end() && column->source < inkEnd_; ++column) {
        const std::uint16_t* pixel =
            columnInk_.data() + static_cast<std::size_t>(column->source) * 3;
        std::uint64_t* sum = ink_.data() + 3 * static_cast<std::size_t>(column - columns_.begin());
        // Pages are drawn at four times their size, so most blocks are four columns wide;
        // each value is below 2^16, so their sums fit 32 bits.
        if (column->sourceCount == 4) {
            sum[0] += std::uint32_t{pixel[0]} + pixel[3] + pixel[6] + pixel[9];
            sum[1] += std::uint32_t{pixel[1]} + pixel[4] + pixel[7] + pixel[10];
            sum[2] += std::uint32_t{pixel[2]} + pixel[5] + pixel[8] + pixel[11];
            continue;
        }
        std::uint64_t red = 0;
        std::uint64_t green = 0;
        std::uint64_t blue = 0;
        for (std::int32_t x = 0; x < column->sourceCount; ++x, pixel += 3) {
            red += pixel[0];
            green += pixel[1];
            blue += pixel[2];
        }
        sum[0] += red;
        sum[1] += green;
        sum[2] += blue;
    }
    if (column != first) {
        blockBegin_ = std::min(blockBegin_, static_cast<std::size_t>(first - columns_.begin()));
        blockEnd_ = std::max(blockEnd_, static_cast<std::size_t>(column - columns_.begin()));
    }
    std::fill(columnInk_.begin() + static_cast<std::ptrdiff_t>(inkBegin_) * 3,
              columnInk_.begin() + static_cast<std::ptrdiff_t>(inkEnd_) * 3, 0);
    inkBegin_ = static_cast<std::int32_t>(columnInk_.size() / 3);
    inkEnd_ = 0;
}

void PdfImageReduction::Emit(const Block& rows) {
    // Column blocks without ink are white: only those between the first and the last with ink
    // are worked out.
    std::fill(line_.begin(), line_.end(), 255);
    const std::uint64_t* ink = ink_.data() + 3 * blockBegin_;
    // Blocks mostly share a few sizes: a divider is made again only when the size changes.
    Divider divider;
    for (std::size_t index = blockBegin_; index < blockEnd_; ++index, ink += 3) {
        if ((ink[0] | ink[1] | ink[2]) == 0) continue;
        const Block& column = columns_[index];
        const auto count = static_cast<std::uint64_t>(column.sourceCount) *
                           static_cast<std::uint64_t>(rows.sourceCount);
        if (count != divider.count) divider = Divider(count);
        // The block's sum of values is its white sum less its ink.
        const std::uint64_t white = 255 * count;
        std::uint8_t red = divider.Average(white - ink[red_]);
        std::uint8_t green = divider.Average(white - ink[1]);
        std::uint8_t blue = divider.Average(white - ink[2 - red_]);
        if (oneBit_ && red == green && green == blue && red > 224) red = green = blue = 255;
        // Byte by byte from registers: a copy from a small array just written stalls on
        // reading its bytes back as one word.
        std::uint8_t* target = line_.data() + static_cast<std::size_t>(column.target) * 3;
        for (std::int32_t x = 0; x < column.targetCount; ++x, target += 3) {
            target[0] = red;
            target[1] = green;
            target[2] = blue;
        }
    }
    for (std::int32_t y = 0; y < rows.targetCount; ++y)
        picture_.insert(picture_.end(), line_.begin(), line_.end());
}

std::vector<std::uint8_t> PdfImageReduction::Take() {
    if (rowBlock_ != rows_.size()) throw V5R_EXCEPTION("PdfImage::MakeRGB() - No image");
    return std::move(picture_);
}
