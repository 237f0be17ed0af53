// The RGB buffer of an image: reading the samples, resampling them to a size with the colour
// key, placing the result in device space (mirrored, turned by shears or plotted into a
// parallelogram) and mapping it to a palette.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <typeinfo>

#include "pdf/content/image/CRotateByShear.h"
#include "pdf/content/color/PdfColorSpace.h"
#include "pdf/content/engine/PdfDevice.h"
#include "pdf/content/color/PdfDeviceColorSpaces.h"
#include "pdf/content/image/PdfImage.h"
#include "pdf/content/image/PdfImageReduction.h"
#include "support/core/V5R_Exception.h"

// Builds the RGB picture of an image from its samples, or from the picture already built, and fits
// it to the device. Transform drives this: an upright matrix needs Build alone, any other goes
// through TransformTurned, which calls Build and then RotateToCorners, ending in shears or in
// PlotSkewed. Resampling, shearing and plotting each store their result through SetRGB, so it
// becomes the source of the next step. Build scales the origin, edge and second offsets and
// RotateToCorners then sets them anew, so the order of these calls matters. Palette mapping comes
// last and works in place on rgb_.
struct PdfImage::Corners {
    v5r::Point c[4];
};

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
// Device sizes and positions beyond this many pixels are refused rather than converted.
constexpr double kMaxPixels = 1 << 30;

using Block = PdfImageReduction::Block;

std::int32_t ToPixels(double value) {
    if (!std::isfinite(value) || std::fabs(value) > kMaxPixels)
        throw V5R_EXCEPTION("PdfImage::Transform");
    return static_cast<std::int32_t>(value);
}

bool InRange(PdfRGB pixel, PdfRGB low, PdfRGB high) {
    return pixel.red >= low.red && pixel.red <= high.red && pixel.green >= low.green &&
           pixel.green <= high.green && pixel.blue >= low.blue && pixel.blue <= high.blue;
}

// The angle in degrees of the edge from a to b, counterclockwise as seen on a y-down device.
double EdgeAngle(v5r::Point a, v5r::Point b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    // A vertical edge would divide by zero below. Two equal points also land here and give 90.
    if (dx == 0) return dy > 0 ? -90.0 : 90.0;
    // The quotient loses the direction of the edge: (10, -10) and (-10, 10) both give 45.
    // RotateToCorners makes up for this with its flip flags.
    return -std::atan(dy / dx) * kDegreesPerRadian;
}

// Swaps rows pairwise in place. With 5 rows, 0 swaps with 4 and 1 with 3, while row 2 stays; a
// single row or none is left alone.
void MirrorRows(std::vector<std::uint8_t>& rgb, std::int32_t width, std::int32_t height) {
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    for (std::int32_t y = 0; y < height / 2; ++y) {
        std::swap_ranges(rgb.begin() + static_cast<std::ptrdiff_t>(y * stride),
                         rgb.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride),
                         rgb.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * stride));
    }
}

void MirrorColumns(std::vector<std::uint8_t>& rgb, std::int32_t width, std::int32_t height) {
    for (std::int32_t y = 0; y < height; ++y) {
        std::uint8_t* row =
            rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3;
        // Whole three-byte pixels are exchanged, so the order of red, green and blue inside a
        // pixel survives. The middle pixel of an odd width stays put.
        for (std::int32_t x = 0; x < width / 2; ++x) {
            std::swap_ranges(row + x * 3, row + x * 3 + 3, row + (width - 1 - x) * 3);
        }
    }
}

// Returns a zero-filled, hence black, buffer of three bytes per pixel. The limit is divided by the
// height instead of multiplying all three factors, so the size test cannot overflow; zero and
// negative sizes are refused before that division.
std::vector<std::uint8_t> NewPicture(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0 ||
        static_cast<std::uint64_t>(width) * 3 >
            PdfImage::kMaxRGBBytes / static_cast<std::uint64_t>(height)) {
        throw V5R_EXCEPTION("PdfImage::MakeRGB() - Image too large");
    }
    return std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 3));
}

void Put(std::vector<std::uint8_t>& rgb, std::size_t at, PdfRGB colour) {
    rgb[at] = colour.red;
    rgb[at + 1] = colour.green;
    rgb[at + 2] = colour.blue;
}

// The colour sums of one block of source pixels.
struct BlockSum {
    std::uint64_t red = 0;
    std::uint64_t green = 0;
    std::uint64_t blue = 0;
    std::uint64_t counted = 0;
    // Includes the skipped pixels, so that Colour can tell what share of the block is keyed.
    std::uint64_t total = 0;

    // A pixel inside the key ranges (skip) counts toward the block's size only.
    void Add(PdfRGB pixel, bool skip) {
        ++total;
        if (skip) return;
        red += pixel.red;
        green += pixel.green;
        blue += pixel.blue;
        ++counted;
    }

    // The average of the pixels counted; the key colour when none were, or, with keys, when
    // fewer than half were. A light grey of a one-bit picture becomes white.
    PdfRGB Colour(bool useKeys, bool oneBit, PdfRGB key) const {
        // With keys, a block of 4 pixels of which 1 was counted gives 2 < 4 and becomes the key
        // colour; with 2 counted, 4 < 4 fails and the average of those two is used. The test for
        // zero also guards the divisions below.
        if (counted == 0 || (useKeys && counted * 2 < total)) return key;
        PdfRGB colour{static_cast<std::uint8_t>(red / counted),
                      static_cast<std::uint8_t>(green / counted),
                      static_cast<std::uint8_t>(blue / counted)};
        if (oneBit && colour.red == colour.green && colour.green == colour.blue &&
            colour.red > 224) {
            colour = {255, 255, 255};
        }
        return colour;
    }
};

// Paints the target pixels of a row block and a column block in one colour.
void FillBlock(std::vector<std::uint8_t>& out, std::int32_t width, const Block& rows,
               const Block& columns, PdfRGB colour) {
    // One source pixel can cover several target pixels when the picture is enlarged, hence the
    // loops over target counts. Both blocks must lie inside the buffer, as nothing is checked
    // here.
    for (std::int32_t y = rows.target; y < rows.target + rows.targetCount; ++y) {
        for (std::int32_t x = columns.target; x < columns.target + columns.targetCount; ++x) {
            Put(out,
                (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(x)) *
                    3,
                colour);
        }
    }
}

}  // namespace

// A negative size mirrors that axis and a zero size is taken as 1; Build does both.
void PdfImage::MakeRGB(std::int32_t width, std::int32_t height) { Build(width, height, false); }

// Hands the sample buffer over as the RGB picture when its bytes already are what Build would
// produce, which avoids a second buffer of the same size. Otherwise it builds a copy at the
// image's own size. On the short path the offsets need no scaling, since the size does not change.
void PdfImage::MakeRGBFromOwnSamples() {
    if (!HasOwnPlainRGBSamples()) {
        MakeRGB(width_, height_);
        return;
    }
    keyColor_ = kDefaultKey;
    // The buffer has to be moved out before FreeSamples runs. From here on the picture exists only
    // in rgb_.
    std::vector<std::uint8_t> rgb = std::move(ownedSamples_);
    FreeSamples();
    SetRGB(std::move(rgb), width_, height_);
}

// Answers true only if the owned samples can serve unchanged as RGB bytes: no picture built yet,
// no mask or colour key, one byte per component, identity decode tables and a size of exactly
// width * height * 3.
bool PdfImage::HasOwnPlainRGBSamples() const {
    if (!rgb_.empty() || !ownsSamples_ || imageMask_ || colorKey_ || !colorSpace_) return false;
    const PdfColorSpace& space = *colorSpace_;
    // The exact type is compared, because a class derived from the RGB space could convert its
    // colours differently.
    if (typeid(space) != typeid(PdfColorSpace_RGB) || GetComponentCount() != 3) return false;
    if (bitsPerComponent_ != 8 && bitsPerComponent_ != 24) return false;
    if (width_ <= 0 || height_ <= 0) return false;
    const std::size_t bytes =
        static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3;
    return ownedSamples_.size() == bytes && samples_ == ownedSamples_.data() && HasPlainDecode();
}

// True when each table maps all 256 values to themselves, so decoding would change nothing. No
// tables at all counts as not plain.
bool PdfImage::HasPlainDecode() const {
    if (decode_.empty()) return false;
    for (const auto& table : decode_) {
        if (table.size() < 256) return false;
        for (std::size_t v = 0; v < 256; ++v)
            if (table[v] != v) return false;
    }
    return true;
}

// Passes ownership of the picture to the caller. The image then has no RGB buffer, and a later
// GetPixel would have to build one from the samples again.
std::vector<std::uint8_t> PdfImage::TakeRGB() {
    std::vector<std::uint8_t> rgb = std::move(rgb_);
    ReleaseRGB();
    return rgb;
}

// Builds the picture at the image's own size on first use. The coordinates refer to the RGB
// picture, which may differ in size from the samples, and must lie inside it, since they are not
// checked.
PdfRGB PdfImage::GetPixel(std::int32_t x, std::int32_t y) {
    if (rgb_.empty()) MakeRGB(width_, height_);
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(rgbWidth_) +
                            static_cast<std::size_t>(x)) *
                           3;
    return {rgb_[at], rgb_[at + 1], rgb_[at + 2]};
}

void PdfImage::MirrorRGBRows() { MirrorRows(rgb_, rgbWidth_, rgbHeight_); }

// Writes one source row as RGB triples into out, which must already hold three bytes per source
// pixel. A picture that has been built takes precedence over the samples, and this is how a second
// Build resamples the result of the first.
void PdfImage::ReadSourceRow(std::int32_t row, std::vector<std::uint8_t>& out) {
    if (!rgb_.empty()) {
        const std::size_t stride = static_cast<std::size_t>(rgbWidth_) * 3;
        std::copy_n(rgb_.data() + static_cast<std::size_t>(row) * stride, stride, out.data());
        return;
    }
    const std::uint64_t rowBytes = GetRowBytes();
    // The size of the whole image is tested, not just this row, so a short buffer fails on the
    // first row read.
    if (!samples_ || sampleSize_ < rowBytes * static_cast<std::uint64_t>(height_)) {
        throw V5R_EXCEPTION("PdfImage::MakeRGB() - No samples");
    }
    const std::uint8_t* line =
        samples_ + static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(row);
    // A depth of 24 is treated as three components of 8 bits each.
    const std::int32_t bits = bitsPerComponent_ == 24 ? 8 : bitsPerComponent_;
    const auto sample = [&](std::size_t index) -> std::uint32_t {
        if (bits == 8) return line[index];
        if (bits == 16) return line[index * 2];  // the high byte
        // Smaller samples are packed from the high bit down. At 4 bits, index 3 starts at bit 12,
        // which is byte 1 with a shift of 8 - 4 - 4 = 0, so the low half of that byte is taken.
        const std::size_t bit = index * static_cast<std::size_t>(bits);
        const std::uint32_t shift =
            8u - static_cast<std::uint32_t>(bits) - static_cast<std::uint32_t>(bit & 7);
        return (line[bit >> 3] >> shift) & ((1u << bits) - 1);
    };
    const auto put = [&out](std::int32_t x, PdfRGB colour) {
        std::uint8_t* pixel = out.data() + static_cast<std::size_t>(x) * 3;
        pixel[0] = colour.red;
        pixel[1] = colour.green;
        pixel[2] = colour.blue;
    };
    // Masks are handled before anything touches colorSpace_ or decode_, because Build lets a mask
    // through without either.
    if (imageMask_) {
        for (std::int32_t x = 0; x < width_; ++x) {
            std::uint32_t value = sample(static_cast<std::size_t>(x));
            // A one-bit sample is stretched to the full range so that the inversion below turns 0
            // into 255 and 255 into 0.
            if (bits == 1) value = value ? 255 : 0;
            if (maskPolarity_) value = 255 - value;
            const auto grey = static_cast<std::uint8_t>(value);
            put(x, {grey, grey, grey});
        }
        return;
    }
    const auto components = static_cast<std::size_t>(GetComponentCount());
    // The fast path covers the common device spaces; when it declines, it has written nothing and
    // the general loop does the row.
    if (ReadDeviceRow(line, out)) return;
    // Room for what the space reads, should it count more components than the samples hold.
    const auto room = static_cast<std::size_t>(std::max(colorSpace_->GetComponentCount(), 4));
    std::vector<std::uint8_t> pixel(std::max(components, room));
    for (std::int32_t x = 0; x < width_; ++x) {
        for (std::size_t k = 0; k < components; ++k) {
            pixel[k] = decode_[k][sample(static_cast<std::size_t>(x) * components + k)];
        }
        put(x, colorSpace_->ToRGB(pixel.data()));
    }
}

// Converts a row through the decode tables alone, without a virtual ToRGB call per pixel. It
// returns false with out untouched for packed samples and for other spaces. Sample bytes index the
// tables directly, so these need 256 entries.
bool PdfImage::ReadDeviceRow(const std::uint8_t* line, std::vector<std::uint8_t>& out) const {
    const std::int32_t bits = bitsPerComponent_ == 24 ? 8 : bitsPerComponent_;
    if (bits != 8 && bits != 16) return false;
    // A sample is its high byte at 16 bits.
    const std::size_t step = bits == 16 ? 2 : 1;
    const PdfColorSpace& space = *colorSpace_;
    const auto count = static_cast<std::size_t>(width_);
    std::uint8_t* target = out.data();
    // The exact type is required here too: a derived space must go through its own ToRGB.
    if (typeid(space) == typeid(PdfColorSpace_RGB) && GetComponentCount() == 3) {
        const std::uint8_t* red = decode_[0].data();
        const std::uint8_t* green = decode_[1].data();
        const std::uint8_t* blue = decode_[2].data();
        for (std::size_t x = 0; x < count; ++x, line += 3 * step, target += 3) {
            target[0] = red[line[0]];
            target[1] = green[line[step]];
            target[2] = blue[line[2 * step]];
        }
        return true;
    }
    if (typeid(space) == typeid(PdfColorSpace_Gray) && GetComponentCount() == 1) {
        const std::uint8_t* grey = decode_[0].data();
        for (std::size_t x = 0; x < count; ++x, line += step, target += 3)
            std::fill_n(target, 3, grey[*line]);
        return true;
    }
    return false;
}

// Resamples the current source to the given size and stores the result. The source is rgb_ if
// there is one, otherwise the samples, so repeated calls work on the last result and lose detail
// each time. The signs of the sizes ask for mirroring.
void PdfImage::Build(std::int32_t width, std::int32_t height, bool oneBit) {
    const bool fromRGB = !rgb_.empty();
    const std::int32_t sourceWidth = fromRGB ? rgbWidth_ : width_;
    const std::int32_t sourceHeight = fromRGB ? rgbHeight_ : height_;
    if (sourceWidth <= 0 || sourceHeight <= 0)
        throw V5R_EXCEPTION("PdfImage::MakeRGB() - No image");
    if (!fromRGB && !imageMask_ && (!colorSpace_ || decode_.empty()))
        throw V5R_EXCEPTION("PdfImage::MakeRGB() - No image");
    const bool mirrorX = width < 0;
    const bool mirrorY = height < 0;
    const std::int64_t targetWidth = width == 0 ? 1 : std::llabs(width);
    const std::int64_t targetHeight = height == 0 ? 1 : std::llabs(height);
    const auto W = static_cast<std::int32_t>(targetWidth);
    const auto H = static_cast<std::int32_t>(targetHeight);
    // Set before the reduction, because ReduceKeyed paints blocks that are mostly keyed in this
    // colour.
    keyColor_ = colorKey_ ? keyMin_ : kDefaultKey;
    // At the same size every pixel keeps its own colour; only blocks are averaged around keys.
    const bool useKeys = colorKey_ && !oneBit && !(W == sourceWidth && H == sourceHeight);
    std::vector<std::uint8_t> out =
        useKeys ? ReduceKeyed(sourceWidth, sourceHeight, W, H) : Reduce(W, H, oneBit);
    // The offsets are measured in source pixels and must follow the picture to its new size. A
    // source 200 wide built at 50 gives a ratio of 0.25, so an originX_ of 40 becomes 10.
    const double ratioX = static_cast<double>(W) / sourceWidth;
    const double ratioY = static_cast<double>(H) / sourceHeight;
    originX_ *= ratioX;
    edgeX_ *= ratioX;
    secondX_ *= ratioX;
    originY_ *= ratioY;
    edgeY_ *= ratioY;
    secondY_ *= ratioY;
    if (mirrorY) MirrorRows(out, W, H);
    if (mirrorX) MirrorColumns(out, W, H);
    // Must come last: the ratios and the reduction above still read the old picture and its size.
    SetRGB(std::move(out), W, H);
}

// Resamples without regard to colour keys. One source row is held at a time and handed to the
// reduction, so the source is never expanded as a whole.
std::vector<std::uint8_t> PdfImage::Reduce(std::int32_t width, std::int32_t height, bool oneBit) {
    const bool fromRGB = !rgb_.empty();
    const std::int32_t sourceWidth = fromRGB ? rgbWidth_ : width_;
    const std::int32_t sourceHeight = fromRGB ? rgbHeight_ : height_;
    std::vector<std::uint8_t> line(static_cast<std::size_t>(sourceWidth) * 3);
    if (width == sourceWidth && height == sourceHeight && !oneBit) {
        // At the same size each pixel keeps its own colour: the rows are only converted.
        std::vector<std::uint8_t> out = NewPicture(width, height);
        for (std::int32_t y = 0; y < sourceHeight; ++y) {
            ReadSourceRow(y, line);
            std::copy(line.begin(), line.end(),
                      out.begin() + static_cast<std::ptrdiff_t>(y) *
                                        static_cast<std::ptrdiff_t>(line.size()));
        }
        return out;
    }
    PdfImageReduction reduction(sourceWidth, sourceHeight, width, height, oneBit);
    // The reduction receives each source row once, from the first to the last, before its result
    // is taken.
    for (std::int32_t y = 0; y < sourceHeight; ++y) {
        ReadSourceRow(y, line);
        reduction.AddRow(line.data());
    }
    return reduction.Take();
}

std::vector<std::uint8_t> PdfImage::ReduceKeyed(std::int32_t sourceWidth, std::int32_t sourceHeight,
                                                std::int32_t width, std::int32_t height) {
    std::vector<std::uint8_t> out = NewPicture(width, height);
    // Rows and columns are dealt into blocks separately, and each pair of a row block and a column
    // block shares one colour.
    const std::vector<Block> rows = PdfImageReduction::Deal(sourceHeight, height);
    const std::vector<Block> columns = PdfImageReduction::Deal(sourceWidth, width);
    std::vector<BlockSum> sums(columns.size());
    std::vector<std::uint8_t> line(static_cast<std::size_t>(sourceWidth) * 3);
    for (const Block& row : rows) {
        // The sums belong to a single row block; without the reset, colours would carry over from
        // the block above.
        std::fill(sums.begin(), sums.end(), BlockSum{});
        for (std::int32_t y = row.source; y < row.source + row.sourceCount; ++y) {
            ReadSourceRow(y, line);
            for (std::size_t c = 0; c < columns.size(); ++c) {
                for (std::int32_t x = columns[c].source;
                     x < columns[c].source + columns[c].sourceCount; ++x) {
                    const std::uint8_t* at = line.data() + static_cast<std::size_t>(x) * 3;
                    const PdfRGB pixel{at[0], at[1], at[2]};
                    sums[c].Add(pixel, InRange(pixel, keyMin_, keyMax_));
                }
            }
        }
        for (std::size_t c = 0; c < columns.size(); ++c) {
            FillBlock(out, width, row, columns[c], sums[c].Colour(true, false, keyColor_));
        }
    }
    return out;
}

// Takes over the buffer as the current picture. The caller must supply width * height * 3 bytes,
// since readers index by these sizes. The RGB space is created once and kept across later calls;
// without a device it gets no engine.
void PdfImage::SetRGB(std::vector<std::uint8_t> rgb, std::int32_t width, std::int32_t height) {
    rgb_ = std::move(rgb);
    rgbWidth_ = width;
    rgbHeight_ = height;
    if (!rgbSpace_) {
        rgbSpace_ = std::make_unique<PdfColorSpace_RGB>();
        rgbSpace_->Init(device_ ? device_->GetEngine() : nullptr, nullptr);
    }
}

// Sizes the picture for the device, turns it if the matrix asks for that, and finally maps it to
// the palette of a device whose default space is indexed.
void PdfImage::Transform(double width, double height, const PdfMatrix& matrix) {
    placement_ = matrix;
    PdfColorSpace* output = device_ ? device_->GetDefaultColorSpace() : nullptr;
    const bool turned =
        matrix.IsFlippedX() || matrix.IsRotated() || matrix.IsSkewed() || matrix.IsDistorted();
    if (!turned) {
        v5r::Point c0 = matrix.TransformPoint({0, 0});
        v5r::Point c1 = matrix.TransformPoint({width, 0});
        v5r::Point c3 = matrix.TransformPoint({0, height});
        // Away from device bitmaps the corners are cut to whole pixels and 1 is added so that both
        // end pixels count: 10.7 and 110.2 become 10 and 110, giving 101 columns. For a device
        // bitmap the corners stay exact, and 0.25 only absorbs rounding: 99.9 + 0.25 truncates to
        // 100.
        const double unit = deviceBitmap_ ? 0.25 : 1.0;
        const double marginX = matrix.a() >= 0 ? unit : -unit;
        // The margin must have the sign of the difference it extends. With c0.y at 20 and c3.y at
        // 70 the height is -50 - 1 = -51, which Build reads as 51 rows, mirrored.
        const double marginY = matrix.d() > 0 ? -unit : unit;
        if (!deviceBitmap_) {
            for (v5r::Point* corner : {&c0, &c1, &c3}) {
                corner->x = ToPixels(corner->x);
                corner->y = ToPixels(corner->y);
            }
        }
        Build(ToPixels(c1.x - c0.x + marginX), ToPixels(c0.y - c3.y + marginY),
              imageMask_ && bitsPerComponent_ == 1);
    } else {
        TransformTurned(width, height, matrix, bitsPerComponent_ == 1);
    }
    if (!output || output->GetFamily() != PdfColorSpace::kIndexed) return;
    // A mask is mapped pixel by pixel and gets no dither; other pictures have their error spread.
    if (imageMask_)
        MapToPalette(*output);
    else
        DitherToPalette(*output);
}

void PdfImage::TransformTurned(double width, double height, const PdfMatrix& matrix, bool oneBit) {
    if (matrix.IsDistorted()) throw V5R_EXCEPTION("PdfImage::Transform");
    const auto cornersOf = [&](double w, double h) {
        // The order runs around the parallelogram: origin, end of the width edge, opposite corner,
        // end of the height edge. The outline, RotateToCorners and PlotSkewed all index by it.
        return Corners{{matrix.TransformPoint({0, 0}), matrix.TransformPoint({w, 0}),
                        matrix.TransformPoint({w, h}), matrix.TransformPoint({0, h})}};
    };
    Corners corners = cornersOf(width, height);
    const auto length = [](v5r::Point a, v5r::Point b) { return std::hypot(a.x - b.x, a.y - b.y); };
    double edge1 = length(corners.c[0], corners.c[1]);
    double edge2 = length(corners.c[0], corners.c[3]);
    const double unit = deviceBitmap_ ? 0.25 : 1.0;
    // Taken from the corners before any scaling below, so it describes the true place on the
    // device, rounded to whole pixels.
    PdfImageOutline outline;
    for (int i = 0; i < 4; ++i) {
        const std::int32_t x = ToPixels(corners.c[i].x + 0.5);
        const std::int32_t y = ToPixels(corners.c[i].y + 0.5);
        if (i == 0)
            outline.MoveTo(x, y);
        else
            outline.LineTo(x, y);
    }
    outline.Close();
    double scaleX = 1;
    double scaleY = 1;
    // A device bitmap is turned at its own resolution. If 300 samples fall on an edge of 150
    // pixels, scaleX is 2 and the edge becomes 300, so Build, given 300.25, keeps the 300 columns.
    // The length tests prevent division by zero.
    if (deviceBitmap_ && edge1 > 0 && edge2 > 0) {
        scaleX = width_ / edge1;
        scaleY = height_ / edge2;
        corners = cornersOf(width * scaleX, height * scaleY);
        edge1 = length(corners.c[0], corners.c[1]);
        edge2 = length(corners.c[0], corners.c[3]);
    }
    Build(ToPixels(edge1 + unit), ToPixels(edge2 + unit), oneBit);
    // Uses the offsets as Build has just scaled them, so it has to follow that call. Subtracting
    // the transformed zero point removes the translation and leaves a pure displacement.
    const v5r::Point origin = matrix.TransformPoint({-originX_ * scaleX, originY_ * scaleY});
    const v5r::Point zero = matrix.TransformPoint({0, 0});
    RotateToCorners(corners, origin.x - zero.x, origin.y - zero.y, matrix.IsFlippedX(),
                    matrix.IsFlippedY());
    if (!imageMask_ && !maskByPosition_) outline_ = std::make_unique<PdfImageOutline>(outline);
}

// Makes the default key colour transparent, so that the area around a turned picture does not
// show. An existing key is kept, because replacing it would make its pixels opaque; masks need
// none.
void PdfImage::MarkKeyedBackground() {
    if (imageMask_ || colorKey_) return;
    colorKey_ = true;
    keyColor_ = keyMin_ = keyMax_ = kDefaultKey;
}

void PdfImage::RotateToCorners(const Corners& corners, double tx, double ty, bool flipX,
                               bool flipY) {
    const v5r::Point* c = corners.c;
    const double left = std::min({c[0].x, c[1].x, c[2].x, c[3].x});
    const double top = std::min({c[0].y, c[1].y, c[2].y, c[3].y});
    // The distance from the fourth corner to the upper left of the bounding box, never positive.
    // PlotSkewed starts its first row from these two values.
    secondX_ = left - c[3].x;
    secondY_ = top - c[3].y;
    originX_ = left - tx;
    originY_ = top - ty;
    edgeX_ = c[1].x - c[0].x;
    edgeY_ = c[1].y - c[0].y;
    const double angle = EdgeAngle(c[0], c[1]);
    const double second = EdgeAngle(c[0], c[3]);
    // Shears serve only a rectangle, within one degree. Edges at 30 and -60 differ by 90 and pass;
    // edges at 30 and 45 differ by 15 and are plotted. An angle of exactly 0 is plotted as well.
    if (angle == 0 || std::fabs(std::fabs(second - angle) - 90) > 1) {
        PlotSkewed(corners);
        return;
    }
    // Build received edge lengths, which carry no sign, so the flips are applied here. The plotted
    // path above skips them, because its signed steps follow the corners themselves.
    if (flipX) MirrorColumns(rgb_, rgbWidth_, rgbHeight_);
    if (flipY) MirrorRows(rgb_, rgbWidth_, rgbHeight_);
    // Below a tenth of a degree the picture stays as it is, without the extra margin a rotation
    // would bring.
    if (std::fabs(angle) < 0.1) return;
    std::uint32_t background = 0xffffff;
    std::uint32_t marker = PackRGB(kDefaultKey);
    // The key must be marked before its colour is read, so that the corners left open by the
    // rotation fall inside the key range. A mask gets white around it.
    if (!imageMask_) {
        MarkKeyedBackground();
        background = marker = PackRGB(keyColor_);
    }
    CRotateByShear rotation;
    std::int32_t turnedWidth = 0;
    std::int32_t turnedHeight = 0;
    std::optional<CRotateByShear::Picture> turned = rotation.Rotate(
        rgb_, rgbWidth_, rgbHeight_, angle, background, marker, turnedWidth, turnedHeight);
    if (!turned) throw V5R_EXCEPTION("PdfImage::Transform");
    SetRGB(std::move(*turned), turnedWidth, turnedHeight);
}

// Draws each source pixel at its place in the parallelogram, walking both edges with integer
// accumulators. It reads secondX_ and secondY_, so RotateToCorners must have set them. The source
// stays in rgb_ until the new picture is complete.
void PdfImage::PlotSkewed(const Corners& corners) {
    const v5r::Point* c = corners.c;
    const double left = std::min({c[0].x, c[1].x, c[2].x, c[3].x});
    const double right = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    const double top = std::min({c[0].y, c[1].y, c[2].y, c[3].y});
    const double bottom = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    const std::int32_t W = std::max(1, ToPixels(right - left + 0.5));
    const std::int32_t H = std::max(1, ToPixels(bottom - top + 0.5));
    std::vector<std::uint8_t> target = NewPicture(W, H);
    MarkKeyedBackground();
    const PdfRGB fill = imageMask_ ? PdfRGB{255, 255, 255} : keyColor_;
    for (std::size_t at = 0; at < target.size(); at += 3) Put(target, at, fill);

    // Edges are kept in hundredths of a pixel, so fractions count without floating point in the
    // loops. The second edge runs from corner 3 to corner 0, as the first source row lies at
    // corner 3.
    const std::int64_t dx1 = ToPixels((c[1].x - c[0].x) * 100);
    const std::int64_t dy1 = ToPixels((c[1].y - c[0].y) * 100);
    const std::int64_t dx2 = ToPixels((c[0].x - c[3].x) * 100);
    const std::int64_t dy2 = ToPixels((c[0].y - c[3].y) * 100);
    const int stepX1 = dx1 >= 0 ? 1 : -1;
    const int stepY1 = dy1 >= 0 ? 1 : -1;
    const int stepX2 = dx2 >= 0 ? 1 : -1;
    const int stepY2 = dy2 >= 0 ? 1 : -1;
    const std::int64_t sourceWidth = rgbWidth_;
    const std::int64_t sourceHeight = rgbHeight_;
    const std::int64_t rowLimit = sourceWidth * 100;
    const std::int64_t columnLimit = sourceHeight * 100;
    std::int64_t startX = -static_cast<std::int64_t>(ToPixels(secondX_));
    std::int64_t startY = -static_cast<std::int64_t>(ToPixels(secondY_ + 0.01));
    // Starting at half a step centres the rounding instead of letting the position lag behind.
    std::int64_t rowAccX = std::llabs(dx2) / 2;
    std::int64_t rowAccY = std::llabs(dy2) / 2;
    const auto inside = [&](std::int64_t x, std::int64_t y) {
        return x >= 0 && x < W && y >= 0 && y < H;
    };
    for (std::int64_t row = 0; row < sourceHeight; ++row) {
        std::int64_t accX = std::llabs(dx1) / 2;
        std::int64_t accY = std::llabs(dy1) / 2;
        std::int64_t px = startX;
        std::int64_t py = startY;
        for (std::int64_t x = 0; x < sourceWidth; ++x) {
            const std::size_t from = static_cast<std::size_t>((row * sourceWidth + x) * 3);
            const PdfRGB pixel{rgb_[from], rgb_[from + 1], rgb_[from + 2]};
            if (inside(px, py)) {
                Put(target, static_cast<std::size_t>((py * W + px) * 3), pixel);
                // The pixel is repeated one line further in the direction of the rows, which
                // closes holes between slanted rows. The following rows may paint over it.
                if (inside(px, py + stepY2))
                    Put(target, static_cast<std::size_t>(((py + stepY2) * W + px) * 3), pixel);
            }
            accY += std::llabs(dy1);
            accX += std::llabs(dx1);
            // With 100 columns and an edge 80 pixels wide, the limit is 10000 and each column adds
            // 8000. Starting at 4000, the first column reaches 12000, steps one pixel and keeps
            // 2000; the whole row makes 80 steps.
            for (; accY >= rowLimit; accY -= rowLimit) py += stepY1;
            for (; accX >= rowLimit; accX -= rowLimit) px += stepX1;
        }
        rowAccY += std::llabs(dy2);
        rowAccX += std::llabs(dx2);
        // The start of the next row moves along the second edge in the same way, measured against
        // the number of rows.
        for (; rowAccY >= columnLimit; rowAccY -= columnLimit) startY += stepY2;
        for (; rowAccX >= columnLimit; rowAccX -= columnLimit) startX += stepX2;
    }
    SetRGB(std::move(target), W, H);
}

// Pixels inside the key ranges stay as they are, so they stay transparent.
void PdfImage::MapToPalette(PdfColorSpace& space) {
    for (std::size_t at = 0; at + 2 < rgb_.size(); at += 3) {
        const PdfRGB pixel{rgb_[at], rgb_[at + 1], rgb_[at + 2]};
        if (colorKey_ && InRange(pixel, keyMin_, keyMax_)) continue;
        // The round trip through the space replaces the pixel by the colour of the palette entry
        // chosen for it.
        Put(rgb_, at, space.ColorToRGB(space.RGBToColor(PackRGB(pixel))));
    }
}

// Floyd-Steinberg: the error of each pixel goes 7/16 right, 3/16 below left, 5/16 below and
// 1/16 below right; pixels inside the key ranges stay as they are (still transparent) and
// neither take nor spread error.
void PdfImage::DitherToPalette(PdfColorSpace& space) {
    const std::int64_t width = rgbWidth_;
    const std::int64_t height = rgbHeight_;
    // Signed and wider than a byte, since added error can push a value below 0 or above 255. The
    // error comes from the clamped value, so it stays within 255 either way and the sums fit.
    std::vector<std::int16_t> work(rgb_.begin(), rgb_.end());
    // Tests rgb_, not work. Error only goes to pixels not yet visited, and those still hold their
    // original colour in rgb_.
    const auto isKey = [&](std::int64_t x, std::int64_t y) {
        const std::size_t at = static_cast<std::size_t>((y * width + x) * 3);
        return colorKey_ && InRange(PdfRGB{rgb_[at], rgb_[at + 1], rgb_[at + 2]}, keyMin_, keyMax_);
    };
    const auto spread = [&](std::int64_t x, std::int64_t y, const int error[3], int weight) {
        if (x < 0 || x >= width || y >= height || isKey(x, y)) return;
        const std::size_t at = static_cast<std::size_t>((y * width + x) * 3);
        for (int k = 0; k < 3; ++k) {
            // An error of 16 gives 7, 3, 5 and 1 to the four neighbours. For other values the
            // division truncates toward zero and the remainder is dropped.
            work[at + static_cast<std::size_t>(k)] = static_cast<std::int16_t>(
                work[at + static_cast<std::size_t>(k)] + error[k] * weight / 16);
        }
    };
    for (std::int64_t y = 0; y < height; ++y) {
        for (std::int64_t x = 0; x < width; ++x) {
            if (isKey(x, y)) continue;
            const std::size_t at = static_cast<std::size_t>((y * width + x) * 3);
            const PdfRGB wanted{static_cast<std::uint8_t>(std::clamp<int>(work[at], 0, 255)),
                                static_cast<std::uint8_t>(std::clamp<int>(work[at + 1], 0, 255)),
                                static_cast<std::uint8_t>(std::clamp<int>(work[at + 2], 0, 255))};
            const PdfRGB got = space.ColorToRGB(space.RGBToColor(PackRGB(wanted)));
            const int error[3] = {wanted.red - got.red, wanted.green - got.green,
                                  wanted.blue - got.blue};
            Put(rgb_, at, got);
            spread(x + 1, y, error, 7);
            spread(x - 1, y + 1, error, 3);
            spread(x, y + 1, error, 5);
            spread(x + 1, y + 1, error, 1);
        }
    }
}
