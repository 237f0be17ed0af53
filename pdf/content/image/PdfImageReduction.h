#pragma once
// Resampling of an RGB picture to another size, one source row at a time: source rows and
// columns are dealt out to target rows and columns in blocks, each target pixel is the average
// of its block of source pixels (a shrink) or a copy of its source pixel (an enlargement).
// Rows go in top first and the picture grows in target row order, so no buffer of the source
// size is ever needed.

#include <cstdint>
#include <vector>

class PdfImageReduction {
public:
    // One run of source pixels that gives one colour to one run of target pixels.
    struct Block {
        std::int32_t source = 0;
        std::int32_t sourceCount = 0;
        std::int32_t target = 0;
        std::int32_t targetCount = 0;
    };

    // Deals source rows (or columns) out to target rows with an error accumulator: when
    // shrinking each target row takes the next run of source rows, when enlarging each source
    // row gives the next run of target rows. Either way the blocks cover the source and the
    // target in order, each row once.
    static std::vector<Block> Deal(std::int32_t source, std::int32_t target);

    // The order of the three bytes of a source pixel; the picture is red-green-blue.
    enum class Order { kRGB, kBGR };

    // A picture of width × height pixels made from sourceWidth × sourceHeight; with oneBit a
    // light grey average becomes white. Throws "PdfImage::MakeRGB() - Image too large" for a
    // picture past the RGB cap and "PdfImage::MakeRGB() - No image" for an empty source.
    PdfImageReduction(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t width,
                      std::int32_t height, bool oneBit, Order order = Order::kRGB);

    // Keeps a finished picture's buffer for the next reduction of this thread, which writes its
    // picture into that memory instead of memory touched for the first time.
    static void KeepBuffer(std::vector<std::uint8_t> buffer);

    // Takes the next source row, top first: sourceWidth pixels in the source order.
    void AddRow(const std::uint8_t* rgb);
    // The same for a row that is white outside pixels [begin, end): only those are read.
    void AddRow(const std::uint8_t* rgb, std::int32_t begin, std::int32_t end);
    // The picture, rows top first, 3 bytes a pixel, once every source row has been added.
    // Throws "PdfImage::MakeRGB() - No image" before that.
    std::vector<std::uint8_t> Take();

private:
    // Adds the column blocks of the rows gathered in columnInk_ to ink_ and clears them.
    void FoldRows();
    // Appends the target rows of a finished block of source rows.
    void Emit(const Block& rows);

    bool oneBit_;
    // Where the red sum of a pixel lies: 0, or 2 in blue-green-red order.
    std::size_t red_;
    std::vector<Block> rows_;
    std::vector<Block> columns_;
    // The next source row to come and the row block it belongs to.
    std::int32_t nextRow_ = 0;
    std::size_t rowBlock_ = 0;
    // Red, green and blue ink (255 less the value, summed) of each column block over the
    // current row block: white adds nothing, so the white parts of rows are never read.
    std::vector<std::uint64_t> ink_;
    // Each source byte's ink summed down the rows gathered since the last fold: a row is one
    // pass over contiguous bytes, and the column blocks are summed once per block of rows.
    std::vector<std::uint16_t> columnInk_;
    std::int32_t gathered_ = 0;
    // The pixels [begin, end) that carry ink in columnInk_, and the column blocks
    // [begin, end) that carry ink in ink_.
    std::int32_t inkBegin_ = 0;
    std::int32_t inkEnd_ = 0;
    std::size_t blockBegin_ = 0;
    std::size_t blockEnd_ = 0;
    std::vector<std::uint8_t> line_;
    std::vector<std::uint8_t> picture_;
};
