/*
 * Decodes a baseline JPEG with one interleaved scan, one row of MCUs at a time. Start reads the
 * segments up to the scan header and fixes the geometry; GetByte and Read then draw samples, and
 * RowReady decodes the next MCU row when the held rows are used up. Each block goes through
 * Huffman decoding, dequantisation, the inverse DCT and enlargement into its component's plane,
 * and colours are converted in place once the whole MCU row is there. The header parser and the
 * bit reader share pos_, so the scan data must be read in order.
 */
#include "pdf/document/JpegDecoder.h"

#include <algorithm>
#include <cstring>

namespace {

// Zig-zag position to natural (row-major) position of a coefficient.
constexpr std::array<std::uint8_t, 64> kZigzag = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Second bytes of the markers, after the 0xFF. Restart markers run from kRST0 to kRST7 and then
// start over.
constexpr int kSOI = 0xD8;
constexpr int kSOF0 = 0xC0;
constexpr int kDHT = 0xC4;
constexpr int kDQT = 0xDB;
constexpr int kDRI = 0xDD;
constexpr int kSOS = 0xDA;
constexpr int kAPP14 = 0xEE;
constexpr int kRST0 = 0xD0;
constexpr int kRST7 = 0xD7;

// Constants of the inverse DCT in 13-bit fixed point, rounded to nearest. The names give the
// real factors; they are the cosine sums of the Loeffler-Ligtenberg-Moschytz factorisation in
// its variant with 12 multiplications per 8 points.
constexpr int kConstBits = 13;
// The factors are positive, so adding one half rounds to nearest (std::lround is not constexpr).
constexpr std::int64_t Fix(double factor) {
    // Fix(0.541196100) is 4433.48 + 0.5 cut to 4433.
    return static_cast<std::int64_t>(factor * (1 << kConstBits) +
                                     0.5);  // NOLINT(bugprone-incorrect-roundings)
}
constexpr std::int64_t k0298631336 = Fix(0.298631336);
constexpr std::int64_t k0390180644 = Fix(0.390180644);
constexpr std::int64_t k0541196100 = Fix(0.541196100);
constexpr std::int64_t k0765366865 = Fix(0.765366865);
constexpr std::int64_t k0899976223 = Fix(0.899976223);
constexpr std::int64_t k1175875602 = Fix(1.175875602);
constexpr std::int64_t k1501321110 = Fix(1.501321110);
constexpr std::int64_t k1847759065 = Fix(1.847759065);
constexpr std::int64_t k1961570560 = Fix(1.961570560);
constexpr std::int64_t k2053119869 = Fix(2.053119869);
constexpr std::int64_t k2562915447 = Fix(2.562915447);
constexpr std::int64_t k3072711026 = Fix(3.072711026);

// The first pass keeps two fractional bits more than the coefficients carry; the second
// removes them with the 13 bits of the constants and the factor 8 that two passes of the
// factorisation (sqrt 8 each) leave in the result.
constexpr int kPassBits = 2;
// The first pass shifts by 11 and the second by 18; together with the scale of the factors that
// leaves whole sample values.
constexpr int kFirstShift = kConstBits - kPassBits;
constexpr int kSecondShift = kConstBits + kPassBits + 3;

// Adding half the divisor rounds to nearest with halves going up: a shift of 1 turns 3 into 2 and
// -3 into -1. The shift must be at least 1.
constexpr std::int64_t Descale(std::int64_t value, int shift) {
    return (value + (std::int64_t{1} << (shift - 1))) >> shift;
}

// One 8-point inverse DCT, results in natural order and not yet descaled. Integer sums are
// exact, so the only rounding is the caller's descaling; that keeps the samples identical to
// those of libjpeg's accurate integer method, which rounds at the same two places.
void Idct8(const std::int64_t* in, int stride, std::array<std::int64_t, 8>& out) {
    // Even part: inputs 0, 2, 4 and 6 through a rotation by 3pi/8.
    const std::int64_t x2 = in[2 * stride];
    const std::int64_t x6 = in[6 * stride];
    // The shared product saves a multiplication: even2 becomes 0.541 x2 - 1.307 x6 and even3
    // becomes 1.307 x2 + 0.541 x6.
    const std::int64_t rotated = (x2 + x6) * k0541196100;
    const std::int64_t even2 = rotated - x6 * k1847759065;
    const std::int64_t even3 = rotated + x2 * k0765366865;
    // These two terms have no factor, so they are scaled by 8192 to match the products they are
    // added to.
    const std::int64_t even0 = (in[0] + in[4 * stride]) * (std::int64_t{1} << kConstBits);
    const std::int64_t even1 = (in[0] - in[4 * stride]) * (std::int64_t{1} << kConstBits);
    const std::int64_t e10 = even0 + even3;
    const std::int64_t e13 = even0 - even3;
    const std::int64_t e11 = even1 + even2;
    const std::int64_t e12 = even1 - even2;

    // Odd part: inputs 7, 5, 3 and 1 through the butterflies and the shared rotation.
    std::int64_t o0 = in[7 * stride];
    std::int64_t o1 = in[5 * stride];
    std::int64_t o2 = in[3 * stride];
    std::int64_t o3 = in[stride];
    // The four sums need the unscaled inputs, so they must be formed before o0 to o3 are
    // multiplied in place.
    std::int64_t z1 = o0 + o3;
    std::int64_t z2 = o1 + o2;
    std::int64_t z3 = o0 + o2;
    std::int64_t z4 = o1 + o3;
    const std::int64_t z5 = (z3 + z4) * k1175875602;
    o0 *= k0298631336;
    o1 *= k2053119869;
    o2 *= k3072711026;
    o3 *= k1501321110;
    z1 *= -k0899976223;
    z2 *= -k2562915447;
    z3 = z3 * -k1961570560 + z5;
    z4 = z4 * -k0390180644 + z5;
    o0 += z1 + z3;
    o1 += z2 + z4;
    o2 += z2 + z3;
    o3 += z1 + z4;

    // Outputs k and 7 - k use the same even term and differ only in the sign of the odd one.
    out = {e10 + o3, e11 + o2, e12 + o1, e13 + o0, e13 - o0, e12 - o1, e11 - o2, e10 - o3};
}

// Columns first, then rows: the rounding between the passes makes the order visible in the
// samples, and this is libjpeg's order. A dequantised coefficient is at most 16 bits, so
// 64-bit sums cannot overflow whatever the data.
void InverseDct(const std::array<std::int32_t, 64>& coefficients,
                std::array<std::uint8_t, 64>& samples) {
    std::array<std::int64_t, 64> in;
    std::copy(coefficients.begin(), coefficients.end(), in.begin());
    std::array<std::int64_t, 64> work;
    std::array<std::int64_t, 8> out;
    for (int c = 0; c < 8; ++c) {
        // Column c starts at element c and its values lie 8 apart; in the second pass a row's
        // values are adjacent.
        Idct8(&in[c], 8, out);
        for (int r = 0; r < 8; ++r) work[r * 8 + c] = Descale(out[r], kFirstShift);
    }
    for (int r = 0; r < 8; ++r) {
        Idct8(&work[r * 8], 1, out);
        for (int c = 0; c < 8; ++c) {
            // Adding 128 undoes the level shift of the encoder. A block with only a first
            // coefficient of 80 gives 320 after the column pass, 10 after the row pass, and so 138
            // in all 64 samples.
            const std::int64_t value = Descale(out[c], kSecondShift) + 128;
            samples[r * 8 + c] = static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 255));
        }
    }
}

// Turns the extra bits of a coefficient into a signed value; the lower half of the range stands
// for negative numbers. In category 3 the bits 0 to 3 mean -7 to -4, and 4 to 7 mean themselves.
int Extend(int value, int category) {
    // Category 0 carries no bits, and the shift below would be by -1.
    if (category == 0) return 0;
    return value < (1 << (category - 1)) ? value - (1 << category) + 1 : value;
}

// Holds a dequantised value to 16 bits, the bound that InverseDct counts on.
std::int32_t ClampCoefficient(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, -32768, 32767));
}

std::uint8_t ClampSample(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

}  // namespace

// Every table and position is reset, so one object can decode several images in turn. The data is
// not copied here and must stay alive while samples are drawn.
void JpegDecoder::Start(const std::uint8_t* data, std::size_t length) {
    data_ = data;
    pos_ = 0;
    end_ = data ? length : 0;
    width_ = height_ = 0;
    frameSeen_ = false;
    components_.clear();
    scanOrder_.clear();
    quant_ = {};
    dcTables_ = {};
    acTables_ = {};
    restartInterval_ = 0;
    // -1 means that no Adobe segment has been seen, which SetUpGeometry tells apart from an
    // explicit 0.
    adobeTransform_ = -1;
    colourTransform_ = 0;
    bitBuffer_ = 0;
    bitCount_ = 0;
    markerHit_ = false;
    delivered_ = 0;
    done_ = false;
    if (!ReadHeaders()) Finish();
}

// Skips to the next 0xFF and over repeated ones, and leaves pos_ just after the marker byte. A
// stuffed 0xFF 0x00 comes back as marker 0, which both callers refuse.
bool JpegDecoder::NextMarker(int& marker) {
    while (pos_ < end_ && data_[pos_] != 0xFF) ++pos_;
    while (pos_ < end_ && data_[pos_] == 0xFF) ++pos_;
    if (pos_ >= end_) return false;
    marker = data_[pos_++];
    return true;
}

// Reads a big-endian number and advances at only when both bytes are there.
bool JpegDecoder::Read16(std::size_t& at, int& value) const {
    if (at + 2 > end_) return false;
    value = (data_[at] << 8) | data_[at + 1];
    at += 2;
    return true;
}

// Walks the segments until a scan header, and answers true only if that header and the geometry
// are usable. Tables may come in any order before the scan, but the frame must precede it.
bool JpegDecoder::ReadHeaders() {
    for (;;) {
        int marker = 0;
        if (!NextMarker(marker)) return false;
        if (marker == kSOI) continue;
        const bool known =
            marker == kSOF0 || marker == kDHT || marker == kDQT || marker == kDRI || marker == kSOS;
        // Application and comment segments, from 0xE0 up, can be skipped by their length. Other
        // unlisted markers end decoding, among them the progressive and arithmetic-coded frames.
        if (!known && marker < 0xE0) return false;

        std::size_t at = pos_;
        int length = 0;
        if (!Read16(at, length)) return false;
        if (!known && length < 3) continue;
        // The length includes its own two bytes, so it is counted from pos_, while at already
        // stands on the contents.
        if (length < 2 || pos_ + static_cast<std::size_t>(length) > end_) return false;
        const std::size_t segmentEnd = pos_ + static_cast<std::size_t>(length);

        switch (marker) {
            case kSOF0:
                if (!ReadFrame(at, segmentEnd)) return false;
                break;
            case kDHT:
                if (!ReadHuffmanTables(at, segmentEnd)) return false;
                break;
            case kDQT:
                if (!ReadQuantTables(at, segmentEnd)) return false;
                break;
            case kDRI:
                if (length != 4 || !Read16(at, restartInterval_)) return false;
                break;
            case kAPP14:
                // A length of 14 leaves 12 bytes of contents, so the transform at offset 11 is the
                // last of them.
                if (length != 14 || std::memcmp(data_ + at, "Adobe", 5) != 0) return false;
                adobeTransform_ = data_[at + 11];
                break;
            case kSOS:
                // The coded data begins right after the scan header, and FillByte reads on from
                // pos_.
                pos_ = segmentEnd;
                return ReadScan(at, segmentEnd) && SetUpGeometry();
            default:
                break;
        }
        pos_ = segmentEnd;
    }
}

// Accepts 8-bit samples only. Height comes before width in the segment.
bool JpegDecoder::ReadFrame(std::size_t at, std::size_t end) {
    if (end - at < 6 || data_[at] != 8) return false;
    height_ = (data_[at + 1] << 8) | data_[at + 2];
    width_ = (data_[at + 3] << 8) | data_[at + 4];
    const int count = data_[at + 5];
    at += 6;
    // A height of 0 announces a DNL marker, which baseline decoding here does not read.
    if (width_ == 0 || height_ == 0 || count < 1 || count > 4) return false;
    if (end - at < static_cast<std::size_t>(3 * count)) return false;
    components_.assign(count, Component{});
    for (int i = 0; i < count; ++i, at += 3) {
        Component& c = components_[i];
        c.id = data_[at];
        c.h = data_[at + 1] >> 4;
        c.v = data_[at + 1] & 15;
        c.quant = data_[at + 2];
        // The limits matter later: the factors are divisors in SetUpGeometry, and quant selects
        // one of four tables.
        if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4 || c.quant > 3) return false;
        for (int j = 0; j < i; ++j) {
            // ReadScan finds components by their id, so two with the same id could not be told
            // apart.
            if (components_[j].id == c.id) return false;
        }
    }
    frameSeen_ = true;
    return true;
}

// One segment may define several tables, and a later definition replaces an earlier one with the
// same class and index.
bool JpegDecoder::ReadHuffmanTables(std::size_t at, std::size_t end) {
    while (at < end) {
        const int classAndIndex = data_[at++];
        const int tableClass = classAndIndex >> 4;
        const int index = classAndIndex & 15;
        if (tableClass > 1 || index > 3 || end - at < 16) return false;
        HuffmanTable& table = tableClass ? acTables_[index] : dcTables_[index];
        // Clearing the table first keeps symbols of an earlier definition from surviving a shorter
        // new one.
        table = HuffmanTable{};
        int total = 0;
        for (int len = 1; len <= 16; ++len) {
            table.count[len] = data_[at + len - 1];
            total += table.count[len];
        }
        at += 16;
        if (total > 256 || end - at < static_cast<std::size_t>(total)) return false;
        std::copy_n(data_ + at, total, table.values.begin());
        at += total;

        // Canonical codes are numbered upwards within a length and doubled on the way to the next.
        // With one code of length 2 and five of length 3, length 2 starts at 0 and length 3 at 2,
        // using 2 to 6; length 4 then starts at 14.
        int code = 0;
        int index0 = 0;
        for (int len = 1; len <= 16; ++len) {
            table.firstCode[len] = code;
            table.firstIndex[len] = index0;
            code += table.count[len];
            index0 += table.count[len];
            // More codes than len bits can tell apart mean a damaged table.
            if (code > (1 << len)) return false;
            code <<= 1;
        }
    }
    return true;
}

bool JpegDecoder::ReadQuantTables(std::size_t at, std::size_t end) {
    while (at < end) {
        const int precisionAndIndex = data_[at++];
        // The high four bits give the precision, so a value above 3 is either a 16-bit table or an
        // index out of range.
        if (precisionAndIndex > 3 || end - at < 64) return false;
        // The factors arrive in zig-zag order and are stored in natural order, the order in which
        // DecodeBlock looks them up.
        for (int k = 0; k < 64; ++k) quant_[precisionAndIndex][kZigzag[k]] = data_[at + k];
        at += 64;
    }
    return true;
}

bool JpegDecoder::ReadScan(std::size_t at, std::size_t end) {
    if (!frameSeen_ || end - at < 1) return false;
    const int count = data_[at++];
    // One interleaved scan over every frame component is all this decoder reads; a scan of
    // some components only belongs to a multi-scan file and would decode to garbage.
    if (count != static_cast<int>(components_.size())) return false;
    // Two bytes per component, then three closing bytes whose values are not used.
    if (end - at != static_cast<std::size_t>(2 * count + 3)) return false;
    scanOrder_.clear();
    for (int i = 0; i < count; ++i, at += 2) {
        const auto found = std::find_if(components_.begin(), components_.end(),
                                        [&](const Component& c) { return c.id == data_[at]; });
        if (found == components_.end()) return false;
        const int index = static_cast<int>(found - components_.begin());
        // A component listed twice would leave another one without data, since the counts are
        // equal.
        if (std::find(scanOrder_.begin(), scanOrder_.end(), index) != scanOrder_.end())
            return false;
        found->dcTable = data_[at + 1] >> 4;
        found->acTable = data_[at + 1] & 15;
        if (found->dcTable > 3 || found->acTable > 3) return false;
        // Blocks are decoded in the order of the scan, while samples are delivered in the order of
        // the frame.
        scanOrder_.push_back(index);
    }
    return true;
}

bool JpegDecoder::SetUpGeometry() {
    int hmax = 1;
    int vmax = 1;
    // A scan of one component is not interleaved: its MCU is one block whatever its factors.
    if (components_.size() == 1) {
        components_[0].h = components_[0].v = 1;
    }
    for (const Component& c : components_) {
        hmax = std::max(hmax, c.h);
        vmax = std::max(vmax, c.v);
    }
    for (Component& c : components_) {
        // Enlargement repeats samples a whole number of times, so factors such as 2 beside 3 are
        // refused.
        if (hmax % c.h != 0 || vmax % c.v != 0) return false;
        // With a first component of 2x2 and others of 1x1, the others are repeated twice each way
        // and an MCU covers 16x16 pixels. A width of 100 then takes 7 MCUs and a stride of 112.
        c.repX = hmax / c.h;
        c.repY = vmax / c.v;
        c.prediction = 0;
    }
    mcuWidth_ = 8 * hmax;
    mcuHeight_ = 8 * vmax;
    mcusAcross_ = (width_ + mcuWidth_ - 1) / mcuWidth_;
    rowStride_ = mcusAcross_ * mcuWidth_;
    for (Component& c : components_) {
        // Each plane holds one MCU row at full image resolution, padding included, so all planes
        // share the same indexes.
        c.rows.assign(static_cast<std::size_t>(rowStride_) * mcuHeight_, 0);
    }

    if (adobeTransform_ >= 0) {
        // The Adobe value decides when present. Without it only three components numbered 1, 2 and
        // 3 are taken as YCbCr; four components are left as they are.
        colourTransform_ = adobeTransform_;
    } else {
        colourTransform_ = components_.size() == 3 && components_[0].id == 1 &&
                           components_[1].id == 2 && components_[2].id == 3;
    }
    restartCountdown_ = restartInterval_;
    expectedRestart_ = kRST0;
    component_ = 0;
    column_ = 0;
    row_ = 0;
    rowInMcu_ = 0;
    rowsHeld_ = 0;
    return true;
}

// Makes sure a row is held at rowInMcu_, decoding the next MCU row if needed. Both reading methods
// depend on it for the end of the image, errors and the output limit.
bool JpegDecoder::RowReady() {
    if (done_) return false;
    if (delivered_ >= outputLimit_) {
        Finish();
        return false;
    }
    if (rowInMcu_ < rowsHeld_) return true;
    // A failure inside an MCU row drops that whole row of MCUs; rows delivered before it stand.
    if (row_ >= height_ || !DecodeMcuRow()) {
        Finish();
        return false;
    }
    // The last MCU row may reach below the image: at height 100 with 16-pixel MCUs only 4 rows are
    // held from row 96. This has to be worked out before row_ moves on.
    rowsHeld_ = std::min(mcuHeight_, height_ - row_);
    row_ += mcuHeight_;
    rowInMcu_ = 0;
    return true;
}

// Delivers samples pixel by pixel, one per component.
int JpegDecoder::GetByte() {
    if (!RowReady()) return -1;
    const Component& c = components_[component_];
    const int sample = c.rows[static_cast<std::size_t>(rowInMcu_) * rowStride_ + column_];
    if (++component_ == static_cast<int>(components_.size())) {
        component_ = 0;
        // Columns stop at the image width, so the padding up to rowStride_ is never delivered.
        if (++column_ == width_) {
            column_ = 0;
            ++rowInMcu_;
        }
    }
    ++delivered_;
    return sample;
}

// Does the work of GetByte in bulk with the same position, so calls of both can be mixed. The
// answer is smaller than count only at the end of the output.
std::size_t JpegDecoder::Read(std::uint8_t* out, std::size_t count) {
    const int components = static_cast<int>(components_.size());
    std::size_t read = 0;
    while (read < count && RowReady()) {
        // RowReady has just made sure that delivered_ is below the limit, so the subtraction
        // cannot wrap.
        const std::size_t room = std::min(count - read, outputLimit_ - delivered_);
        const std::size_t base = static_cast<std::size_t>(rowInMcu_) * rowStride_;
        std::size_t taken = 0;
        // The loop may stop inside a pixel; component_ remembers where, and the next call goes on
        // from there.
        while (taken < room && column_ < width_) {
            out[read + taken++] = components_[component_].rows[base + column_];
            if (++component_ == components) {
                component_ = 0;
                ++column_;
            }
        }
        if (column_ == width_) {
            column_ = 0;
            ++rowInMcu_;
        }
        read += taken;
        delivered_ += taken;
    }
    return read;
}

bool JpegDecoder::DecodeMcuRow() {
    std::array<std::int32_t, 64> coefficients;
    for (int mx = 0; mx < mcusAcross_; ++mx) {
        if (restartInterval_ > 0) {
            // The marker is looked for only when another MCU follows, so none is required after
            // the last. The countdown carries over from one MCU row to the next.
            if (restartCountdown_ == 0 && !Restart()) return false;
            --restartCountdown_;
        }
        for (int index : scanOrder_) {
            Component& c = components_[index];
            for (int by = 0; by < c.v; ++by) {
                for (int bx = 0; bx < c.h; ++bx) {
                    if (!DecodeBlock(c, coefficients)) return false;
                    // The position counts in full-resolution pixels. With 16-pixel MCUs, the
                    // second block across in MCU 3 starts at 3 * 16 + 8 = 56 if it is not
                    // enlarged.
                    PlaceBlock(c, coefficients, mx * mcuWidth_ + bx * 8 * c.repX, by * 8 * c.repY);
                }
            }
        }
    }
    // Conversion mixes three planes pixel by pixel, so it has to wait until all of them are
    // filled.
    if (colourTransform_ != 0) TransformColours();
    return true;
}

bool JpegDecoder::Restart() {
    // The bits left over before a restart marker are padding and are dropped; clearing markerHit_
    // lets FillByte read again.
    bitBuffer_ = 0;
    bitCount_ = 0;
    markerHit_ = false;
    int marker = 0;
    // The markers must come in sequence; a different one means lost data, and decoding ends.
    if (!NextMarker(marker) || marker != expectedRestart_) return false;
    expectedRestart_ = expectedRestart_ == kRST7 ? kRST0 : expectedRestart_ + 1;
    restartCountdown_ = restartInterval_;
    // After a restart the first coefficients are coded as differences from 0 again.
    for (Component& c : components_) c.prediction = 0;
    return true;
}

// Reads one block and dequantises it in the same step, leaving the coefficients in natural order
// for InverseDct. The prediction in the component changes with each block, so blocks cannot be
// skipped or reordered.
bool JpegDecoder::DecodeBlock(Component& c, std::array<std::int32_t, 64>& coefficients) {
    coefficients.fill(0);
    const std::array<std::uint8_t, 64>& q = quant_[c.quant];
    int category = 0;
    int bits = 0;
    if (!DecodeHuffman(dcTables_[c.dcTable], category) || category > 15) return false;
    if (!ReadBits(category, bits)) return false;
    // The first coefficient is coded as the difference from the previous block of the same
    // component. The clamp stops damaged data from driving the sum out of range.
    c.prediction = std::clamp(c.prediction + Extend(bits, category), -32768, 32767);
    coefficients[0] = ClampCoefficient(std::int64_t{c.prediction} * q[0]);

    const HuffmanTable& ac = acTables_[c.acTable];
    for (int k = 1; k < 64;) {
        int symbol = 0;
        if (!DecodeHuffman(ac, symbol)) return false;
        const int run = symbol >> 4;
        category = symbol & 15;
        if (category == 0) {
            // A category of 0 with run 15 stands for 16 zeros; with another run it ends the block,
            // and the rest stays 0.
            if (run != 15) break;
            k += 16;
            continue;
        }
        // Symbol 0x23 at k = 1 skips two zeros and reads 3 bits for k = 3, which is natural
        // position 16.
        k += run;
        // A run can lead past the last coefficient, so k is tested before it is used as an index.
        if (k > 63 || !ReadBits(category, bits)) return false;
        const int natural = kZigzag[k];
        coefficients[natural] = ClampCoefficient(std::int64_t{Extend(bits, category)} * q[natural]);
        ++k;
    }
    return true;
}

// Writes the 64 samples with each one repeated repX times across and repY times down, without
// smoothing between neighbours.
void JpegDecoder::PlaceBlock(Component& c, const std::array<std::int32_t, 64>& coefficients, int x0,
                             int y0) {
    std::array<std::uint8_t, 64> samples;
    InverseDct(coefficients, samples);
    for (int y = 0; y < 8; ++y) {
        for (int ry = 0; ry < c.repY; ++ry) {
            std::uint8_t* out =
                &c.rows[static_cast<std::size_t>(y0 + y * c.repY + ry) * rowStride_ + x0];
            for (int x = 0; x < 8; ++x) {
                std::fill_n(out + x * c.repX, c.repX, samples[y * 8 + x]);
            }
        }
    }
}

void JpegDecoder::TransformColours() {
    // One or two components carry no colour to convert, even if the Adobe value asks for it.
    if (components_.size() < 3) return;
    // With four components the converted values are inverted to give cyan, magenta and yellow, and
    // the fourth plane is left untouched.
    const bool ycck = components_.size() == 4;
    std::uint8_t* y = components_[0].rows.data();
    std::uint8_t* cb = components_[1].rows.data();
    std::uint8_t* cr = components_[2].rows.data();
    const std::size_t count = components_[0].rows.size();
    for (std::size_t i = 0; i < count; ++i) {
        const int luma = y[i];
        const int blue = cb[i] - 128;
        const int red = cr[i] - 128;
        // JFIF full-range factors 1.402, 0.34414, 0.71414 and 1.772 in 16-bit fixed point,
        // each rounded to nearest, with one rounding of the sum as libjpeg does.
        int r = ClampSample(luma + ((91881 * red + 32768) >> 16));
        int g = ClampSample(luma + ((-22554 * blue - 46802 * red + 32768) >> 16));
        // For blue = 100 the sum is 11645768, and shifting it by 16 gives 177.
        int b = ClampSample(luma + ((116130 * blue + 32768) >> 16));
        if (ycck) {
            r = 255 - r;
            g = 255 - g;
            b = 255 - b;
        }
        y[i] = static_cast<std::uint8_t>(r);
        cb[i] = static_cast<std::uint8_t>(g);
        cr[i] = static_cast<std::uint8_t>(b);
    }
}

// Adds one byte of coded data to the bit buffer, or answers false at a marker or the end of the
// data.
bool JpegDecoder::FillByte() {
    // Once a marker is met no further bits are supplied until Restart clears the flag.
    if (markerHit_) return false;
    for (;;) {
        if (pos_ >= end_) return false;
        const std::uint8_t byte = data_[pos_];
        if (byte != 0xFF) {
            ++pos_;
            bitBuffer_ = (bitBuffer_ << 8) | byte;
            bitCount_ += 8;
            return true;
        }
        if (pos_ + 1 >= end_) return false;
        const std::uint8_t next = data_[pos_ + 1];
        // Inside coded data a 0xFF byte is followed by a stuffed 0x00, which is dropped.
        if (next == 0x00) {
            pos_ += 2;
            bitBuffer_ = (bitBuffer_ << 8) | 0xFF;
            bitCount_ += 8;
            return true;
        }
        if (next != 0xFF) {
            // pos_ stays on the 0xFF so that NextMarker can find this marker.
            markerHit_ = true;
            return false;
        }
        ++pos_;  // fill byte before a marker
    }
}

// Gives the bits of each byte from the most significant down. Bits above bitCount_ are already
// used and are masked away, not cleared.
int JpegDecoder::ReadBit() {
    if (bitCount_ == 0 && !FillByte()) return -1;
    --bitCount_;
    return static_cast<int>((bitBuffer_ >> bitCount_) & 1);
}

// A count of 0 succeeds with value 0 and reads nothing.
bool JpegDecoder::ReadBits(int count, int& value) {
    value = 0;
    for (int i = 0; i < count; ++i) {
        const int bit = ReadBit();
        if (bit < 0) return false;
        value = (value << 1) | bit;
    }
    return true;
}

// Lengthens the code bit by bit until it falls among the codes of its length. If length 3 has five
// codes from 2 and its symbols start at index 1, the bits 100 give code 4, offset 2 and the symbol
// at index 3.
bool JpegDecoder::DecodeHuffman(const HuffmanTable& table, int& symbol) {
    int code = 0;
    for (int len = 1; len <= 16; ++len) {
        const int bit = ReadBit();
        if (bit < 0) return false;
        code = (code << 1) | bit;
        const int offset = code - table.firstCode[len];
        if (offset >= 0 && offset < table.count[len]) {
            symbol = table.values[table.firstIndex[len] + offset];
            return true;
        }
    }
    // No code has more than 16 bits, so the data does not fit the table; an empty table always
    // ends here or at the end of the bits.
    return false;
}
