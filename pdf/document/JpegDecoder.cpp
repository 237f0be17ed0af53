#include "pdf/document/JpegDecoder.h"

#include <algorithm>
#include <cstring>

namespace {

// Zig-zag position to natural (row-major) position of a coefficient.
constexpr std::array<std::uint8_t, 64> kZigzag = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

constexpr int kSOI = 0xD8;
constexpr int kSOF0 = 0xC0;
constexpr int kDHT = 0xC4;
constexpr int kDQT = 0xDB;
constexpr int kDRI = 0xDD;
constexpr int kSOS = 0xDA;
constexpr int kAPP14 = 0xEE;
constexpr int kRST0 = 0xD0;
constexpr int kRST7 = 0xD7;

// Cosines and sines scaled by 4096.
constexpr std::int64_t kC1 = 4017;  // cos(pi/16)
constexpr std::int64_t kS1 = 799;   // sin(pi/16)
constexpr std::int64_t kC3 = 3406;  // cos(3pi/16)
constexpr std::int64_t kS3 = 2276;  // sin(3pi/16)
constexpr std::int64_t kC2 = 3784;  // cos(pi/8)
constexpr std::int64_t kS2 = 1567;  // sin(pi/8)
constexpr std::int64_t kC4 = 2896;  // cos(pi/4)

// One-dimensional 8-point inverse DCT, even and odd halves apart. Every product carries the
// factor 4096 of the constants; one rounding shift at the end keeps the error below a level.
void Idct8(const std::int64_t* in, int inStride, std::int64_t* out, int outStride, int shift) {
    const std::int64_t x0 = in[0], x1 = in[inStride], x2 = in[2 * inStride], x3 = in[3 * inStride],
                       x4 = in[4 * inStride], x5 = in[5 * inStride], x6 = in[6 * inStride],
                       x7 = in[7 * inStride];
    const std::int64_t e0 = kC4 * (x0 + x4), e1 = kC4 * (x0 - x4);
    const std::int64_t f0 = kC2 * x2 + kS2 * x6, f1 = kS2 * x2 - kC2 * x6;
    const std::int64_t even[4] = {e0 + f0, e1 + f1, e1 - f1, e0 - f0};
    const std::int64_t odd[4] = {
        kC1 * x1 + kC3 * x3 + kS3 * x5 + kS1 * x7,
        kC3 * x1 - kS1 * x3 - kC1 * x5 - kS3 * x7,
        kS3 * x1 - kC1 * x3 + kS1 * x5 + kC3 * x7,
        kS1 * x1 - kS3 * x3 + kC3 * x5 - kC1 * x7,
    };
    const std::int64_t round = std::int64_t{1} << (shift - 1);
    for (int n = 0; n < 4; ++n) {
        out[n * outStride] = (even[n] + odd[n] + round) >> shift;
        out[(7 - n) * outStride] = (even[n] - odd[n] + round) >> shift;
    }
}

// Rows keep four fractional bits (factor 16); columns bring the 2-D result to 16 times the
// sample, so that each result x gives the sample ((x + 8) >> 4) + 128.
void InverseDct(const std::array<std::int32_t, 64>& coefficients,
                std::array<std::uint8_t, 64>& samples) {
    std::array<std::int64_t, 64> in;
    std::copy(coefficients.begin(), coefficients.end(), in.begin());
    std::array<std::int64_t, 64> rows;
    for (int r = 0; r < 8; ++r) Idct8(&in[r * 8], 1, &rows[r * 8], 1, 8);
    std::array<std::int64_t, 64> out;
    for (int c = 0; c < 8; ++c) Idct8(&rows[c], 8, &out[c], 8, 14);
    for (int i = 0; i < 64; ++i) {
        samples[i] =
            static_cast<std::uint8_t>(std::clamp<std::int64_t>(((out[i] + 8) >> 4) + 128, 0, 255));
    }
}

int Extend(int value, int category) {
    if (category == 0) return 0;
    return value < (1 << (category - 1)) ? value - (1 << category) + 1 : value;
}

std::int32_t ClampCoefficient(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, -32768, 32767));
}

std::uint8_t ClampSample(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

}  // namespace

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
    adobeTransform_ = -1;
    colourTransform_ = 0;
    bitBuffer_ = 0;
    bitCount_ = 0;
    markerHit_ = false;
    delivered_ = 0;
    done_ = false;
    if (!ReadHeaders()) Finish();
}

bool JpegDecoder::NextMarker(int& marker) {
    while (pos_ < end_ && data_[pos_] != 0xFF) ++pos_;
    while (pos_ < end_ && data_[pos_] == 0xFF) ++pos_;
    if (pos_ >= end_) return false;
    marker = data_[pos_++];
    return true;
}

bool JpegDecoder::Read16(std::size_t& at, int& value) const {
    if (at + 2 > end_) return false;
    value = (data_[at] << 8) | data_[at + 1];
    at += 2;
    return true;
}

bool JpegDecoder::ReadHeaders() {
    for (;;) {
        int marker = 0;
        if (!NextMarker(marker)) return false;
        if (marker == kSOI) continue;
        const bool known =
            marker == kSOF0 || marker == kDHT || marker == kDQT || marker == kDRI || marker == kSOS;
        if (!known && marker < 0xE0) return false;

        std::size_t at = pos_;
        int length = 0;
        if (!Read16(at, length)) return false;
        if (!known && length < 3) continue;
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
                if (length != 14 || std::memcmp(data_ + at, "Adobe", 5) != 0) return false;
                adobeTransform_ = data_[at + 11];
                break;
            case kSOS:
                pos_ = segmentEnd;
                return ReadScan(at, segmentEnd) && SetUpGeometry();
            default:
                break;
        }
        pos_ = segmentEnd;
    }
}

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
        if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4 || c.quant > 3) return false;
        for (int j = 0; j < i; ++j) {
            if (components_[j].id == c.id) return false;
        }
    }
    frameSeen_ = true;
    return true;
}

bool JpegDecoder::ReadHuffmanTables(std::size_t at, std::size_t end) {
    while (at < end) {
        const int classAndIndex = data_[at++];
        const int tableClass = classAndIndex >> 4;
        const int index = classAndIndex & 15;
        if (tableClass > 1 || index > 3 || end - at < 16) return false;
        HuffmanTable& table = tableClass ? acTables_[index] : dcTables_[index];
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

        int code = 0;
        int index0 = 0;
        for (int len = 1; len <= 16; ++len) {
            table.firstCode[len] = code;
            table.firstIndex[len] = index0;
            code += table.count[len];
            index0 += table.count[len];
            if (code > (1 << len)) return false;
            code <<= 1;
        }
    }
    return true;
}

bool JpegDecoder::ReadQuantTables(std::size_t at, std::size_t end) {
    while (at < end) {
        const int precisionAndIndex = data_[at++];
        if (precisionAndIndex > 3 || end - at < 64) return false;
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
    if (end - at != static_cast<std::size_t>(2 * count + 3)) return false;
    scanOrder_.clear();
    for (int i = 0; i < count; ++i, at += 2) {
        const auto found = std::find_if(components_.begin(), components_.end(),
                                        [&](const Component& c) { return c.id == data_[at]; });
        if (found == components_.end()) return false;
        const int index = static_cast<int>(found - components_.begin());
        if (std::find(scanOrder_.begin(), scanOrder_.end(), index) != scanOrder_.end())
            return false;
        found->dcTable = data_[at + 1] >> 4;
        found->acTable = data_[at + 1] & 15;
        if (found->dcTable > 3 || found->acTable > 3) return false;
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
        if (hmax % c.h != 0 || vmax % c.v != 0) return false;
        c.repX = hmax / c.h;
        c.repY = vmax / c.v;
        c.prediction = 0;
    }
    mcuWidth_ = 8 * hmax;
    mcuHeight_ = 8 * vmax;
    mcusAcross_ = (width_ + mcuWidth_ - 1) / mcuWidth_;
    rowStride_ = mcusAcross_ * mcuWidth_;
    for (Component& c : components_) {
        c.rows.assign(static_cast<std::size_t>(rowStride_) * mcuHeight_, 0);
    }

    if (adobeTransform_ >= 0) {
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

int JpegDecoder::GetByte() {
    if (done_) return -1;
    if (delivered_ >= outputLimit_) {
        Finish();
        return -1;
    }
    if (rowInMcu_ >= rowsHeld_) {
        if (row_ >= height_ || !DecodeMcuRow()) {
            Finish();
            return -1;
        }
        rowsHeld_ = std::min(mcuHeight_, height_ - row_);
        row_ += mcuHeight_;
        rowInMcu_ = 0;
    }
    const Component& c = components_[component_];
    const int sample = c.rows[static_cast<std::size_t>(rowInMcu_) * rowStride_ + column_];
    if (++component_ == static_cast<int>(components_.size())) {
        component_ = 0;
        if (++column_ == width_) {
            column_ = 0;
            ++rowInMcu_;
        }
    }
    ++delivered_;
    return sample;
}

bool JpegDecoder::DecodeMcuRow() {
    std::array<std::int32_t, 64> coefficients;
    for (int mx = 0; mx < mcusAcross_; ++mx) {
        if (restartInterval_ > 0) {
            if (restartCountdown_ == 0 && !Restart()) return false;
            --restartCountdown_;
        }
        for (int index : scanOrder_) {
            Component& c = components_[index];
            for (int by = 0; by < c.v; ++by) {
                for (int bx = 0; bx < c.h; ++bx) {
                    if (!DecodeBlock(c, coefficients)) return false;
                    PlaceBlock(c, coefficients, mx * mcuWidth_ + bx * 8 * c.repX, by * 8 * c.repY);
                }
            }
        }
    }
    if (colourTransform_ != 0) TransformColours();
    return true;
}

bool JpegDecoder::Restart() {
    bitBuffer_ = 0;
    bitCount_ = 0;
    markerHit_ = false;
    int marker = 0;
    if (!NextMarker(marker) || marker != expectedRestart_) return false;
    expectedRestart_ = expectedRestart_ == kRST7 ? kRST0 : expectedRestart_ + 1;
    restartCountdown_ = restartInterval_;
    for (Component& c : components_) c.prediction = 0;
    return true;
}

bool JpegDecoder::DecodeBlock(Component& c, std::array<std::int32_t, 64>& coefficients) {
    coefficients.fill(0);
    const std::array<std::uint8_t, 64>& q = quant_[c.quant];
    int category = 0;
    int bits = 0;
    if (!DecodeHuffman(dcTables_[c.dcTable], category) || category > 15) return false;
    if (!ReadBits(category, bits)) return false;
    c.prediction = std::clamp(c.prediction + Extend(bits, category), -32768, 32767);
    coefficients[0] = ClampCoefficient(std::int64_t{c.prediction} * q[0]);

    const HuffmanTable& ac = acTables_[c.acTable];
    for (int k = 1; k < 64;) {
        int symbol = 0;
        if (!DecodeHuffman(ac, symbol)) return false;
        const int run = symbol >> 4;
        category = symbol & 15;
        if (category == 0) {
            if (run != 15) break;
            k += 16;
            continue;
        }
        k += run;
        if (k > 63 || !ReadBits(category, bits)) return false;
        const int natural = kZigzag[k];
        coefficients[natural] = ClampCoefficient(std::int64_t{Extend(bits, category)} * q[natural]);
        ++k;
    }
    return true;
}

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
    if (components_.size() < 3) return;
    const bool ycck = components_.size() == 4;
    std::uint8_t* y = components_[0].rows.data();
    std::uint8_t* cb = components_[1].rows.data();
    std::uint8_t* cr = components_[2].rows.data();
    const std::size_t count = components_[0].rows.size();
    for (std::size_t i = 0; i < count; ++i) {
        const int luma = y[i];
        const int blue = cb[i] - 128;
        const int red = cr[i] - 128;
        int r = ClampSample(luma + ((91881 * red + 32768) >> 16));
        int g = ClampSample(luma + ((-22553 * blue - 46802 * red + 32768) >> 16));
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

bool JpegDecoder::FillByte() {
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
        if (next == 0x00) {
            pos_ += 2;
            bitBuffer_ = (bitBuffer_ << 8) | 0xFF;
            bitCount_ += 8;
            return true;
        }
        if (next != 0xFF) {
            markerHit_ = true;
            return false;
        }
        ++pos_;  // fill byte before a marker
    }
}

int JpegDecoder::ReadBit() {
    if (bitCount_ == 0 && !FillByte()) return -1;
    --bitCount_;
    return static_cast<int>((bitBuffer_ >> bitCount_) & 1);
}

bool JpegDecoder::ReadBits(int count, int& value) {
    value = 0;
    for (int i = 0; i < count; ++i) {
        const int bit = ReadBit();
        if (bit < 0) return false;
        value = (value << 1) | bit;
    }
    return true;
}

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
    return false;
}
