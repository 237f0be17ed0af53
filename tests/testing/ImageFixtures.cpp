/*
 * Serves image tests: runs shell commands, cuts and repeats the scans of JPEG files, reads and
 * writes PNM pictures, draws pictures from formulas, and takes the single strip out of a TIFF
 * file. Whole files pass through ReadFile and WriteFile as Bytes. The PNM and drawing functions
 * agree on one layout in Pnm: rows from the top without gaps, with channels samples a pixel, or
 * packed bits when channels is 0. Drawn pictures depend only on their arguments, so a test can
 * draw the same one again.
 */
#include "tests/testing/ImageFixtures.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>

#include "support/core/Ascii.h"

namespace varolis::testing::images {

bool RunTool(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string Quote(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

Bytes ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

// FF DA is the JPEG start-of-scan marker. Within coded data an FF is followed by 00 or a restart
// marker, so the pair does not turn up there by chance. An index into the result is the scan
// number that ScansBefore takes.
std::vector<std::size_t> ScanStarts(const Bytes& jpeg) {
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at + 1 < jpeg.size(); ++at) {
        if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xDA) starts.push_back(at);
    }
    return starts;
}

Bytes ScansBefore(const Bytes& jpeg, std::size_t scan) {
    Bytes before(jpeg.begin(),
                 jpeg.begin() + static_cast<std::ptrdiff_t>(ScanStarts(jpeg).at(scan)));
    // FF D9 is the end-of-image marker, so the shortened file is still closed. Scan 1 keeps the
    // first scan and whatever stands before the second; a number not below the scan count makes
    // at() throw std::out_of_range.
    before.insert(before.end(), {0xFF, 0xD9});
    return before;
}

Bytes RepeatLastScan(Bytes jpeg, int scans) {
    const std::vector<std::size_t> starts = ScanStarts(jpeg);
    // Needs at least one scan and a file whose last two bytes are the end marker, which is left
    // out here. The copy is taken first because inserting into jpeg may move its bytes.
    const Bytes scan(jpeg.begin() + static_cast<std::ptrdiff_t>(starts.back()), jpeg.end() - 2);
    // With 3 scans and 10 asked for, 7 copies go in before the end marker; a file that has enough
    // comes back unchanged.
    for (auto have = static_cast<int>(starts.size()); have < scans; ++have) {
        jpeg.insert(jpeg.end() - 2, scan.begin(), scan.end());
    }
    return jpeg;
}

// Writes a cjpeg scan script: components, first and last coefficient, then two bit positions. One
// component gives 1 + 63 = 64 scans; three give 66, as the other two each take coefficients 1 to
// 63 in one scan.
std::string SingleCoefficientScans(int components) {
    std::string scans = components == 1 ? "0: 0-0, 0, 0;\n" : "0,1,2: 0-0, 0, 0;\n";
    for (int k = 1; k < 64; ++k) {
        scans += "0: " + std::to_string(k) + "-" + std::to_string(k) + ", 0, 0;\n";
    }
    return components == 1 ? scans : scans + "1: 1-63, 0, 0;\n2: 1-63, 0, 0;\n";
}

namespace {

// Reads the next decimal number of a PNM header, skipping white space and comments.
int HeaderNumber(const Bytes& bytes, std::size_t& at) {
    for (;;) {
        while (at < bytes.size() && v5r::IsAsciiSpace(static_cast<char>(bytes[at]))) ++at;
        if (at < bytes.size() && bytes[at] == '#') {
            while (at < bytes.size() && bytes[at] != '\n') ++at;
            continue;
        }
        break;
    }
    int value = 0;
    bool any = false;
    // Leaves at on the first byte after the digits, so that ReadPnm can step over the one
    // separator before the samples.
    while (at < bytes.size() && v5r::IsAsciiDigit(static_cast<char>(bytes[at]))) {
        value = value * 10 + (bytes[at++] - '0');
        any = true;
    }
    if (!any) throw std::runtime_error("bad PNM header");
    return value;
}

}  // namespace

Pnm ReadPnm(const std::filesystem::path& file) {
    const Bytes bytes = ReadFile(file);
    if (bytes.size() < 2 || bytes[0] != 'P') throw std::runtime_error("not a PNM file");
    Pnm picture;
    const char kind = static_cast<char>(bytes[1]);
    std::size_t at = 2;
    picture.width = HeaderNumber(bytes, at);
    picture.height = HeaderNumber(bytes, at);
    std::size_t rowBytes = 0;
    // P4 has no maximum value in its header and packs 8 pixels to a byte, with each row filled up
    // to a whole byte: a width of 10 takes 17 / 8 = 2 bytes.
    if (kind == '4') {
        picture.channels = 0;
        rowBytes = (picture.width + 7) / 8;
    } else if (kind == '5' || kind == '6') {
        picture.channels = kind == '5' ? 1 : 3;
        if (HeaderNumber(bytes, at) != 255) throw std::runtime_error("PNM is not 8-bit");
        rowBytes = static_cast<std::size_t>(picture.width) * picture.channels;
    } else {
        throw std::runtime_error("unsupported PNM kind");
    }
    ++at;  // the single white-space byte before the samples
    const std::size_t size = rowBytes * picture.height;
    if (bytes.size() < at + size) throw std::runtime_error("PNM file is short");
    picture.samples.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                           bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
    return picture;
}

void WritePnm(const std::filesystem::path& file, const Pnm& picture) {
    const char* magic = picture.channels == 0 ? "P4" : picture.channels == 1 ? "P5" : "P6";
    std::string header = std::string(magic) + "\n" + std::to_string(picture.width) + " " +
                         std::to_string(picture.height) + "\n";
    if (picture.channels != 0) header += "255\n";
    Bytes bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), picture.samples.begin(), picture.samples.end());
    WriteFile(file, bytes);
}

Pnm DrawPicture(int width, int height, int channels) {
    Pnm picture{width, height, channels, {}};
    picture.samples.reserve(static_cast<std::size_t>(width) * height * channels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool box = (x / 9 + y / 7) % 3 == 0;
            // max(1, ...) avoids a division by zero in a picture one pixel wide or high. The boxes
            // of 9 by 7 pixels put hard edges into the second value, beside the smooth ramp of the
            // first.
            const int values[3] = {
                (x * 255) / std::max(1, width - 1),
                box ? 230 : (y * 255) / std::max(1, height - 1),
                ((x * 37 + y * 11) % 64) * 4,
            };
            for (int c = 0; c < channels; ++c) {
                picture.samples.push_back(static_cast<std::uint8_t>(
                    channels == 1 ? (values[0] + values[1] + values[2]) / 3 : values[c]));
            }
        }
    }
    return picture;
}

Pnm FlatBlocks(int width, int height, int channels) {
    Pnm picture{width, height, channels, {}};
    picture.samples.reserve(static_cast<std::size_t>(width) * height * channels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                // Rounding down to a multiple of 8 keeps each 8 by 8 block, the size JPEG
                // transforms, at one value a channel. At height 64, y = 13 gives 8 * 255 / 64 = 31
                // in the first channel and 224 in the third.
                const int step = (c == 1 ? x : y) / 8 * 8;
                const int value = step * 255 / (c == 1 ? width : height);
                picture.samples.push_back(static_cast<std::uint8_t>(c == 2 ? 255 - value : value));
            }
        }
    }
    return picture;
}

Pnm DrawBilevel(int width, int height) {
    Pnm picture{width, height, 0, {}};
    const int rowBytes = (width + 7) / 8;
    picture.samples.assign(static_cast<std::size_t>(rowBytes) * height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool stroke = (x % 23 < 3 && y % 17 < 12) || (y % 17 == 5 && x % 41 < 30);
            const bool diagonal = (x + y) % 57 < 2;
            const bool solidRow = y % 50 == 49;
            const bool block = x > width / 2 && x < width / 2 + 200 && y % 40 < 20;
            if (stroke || diagonal || solidRow || block) {
                // The leftmost pixel is the highest bit: x = 10 goes to byte 1 with 0x80 >> 2 =
                // 0x20. Padding bits at the row's end stay 0.
                picture.samples[static_cast<std::size_t>(y) * rowBytes + x / 8] |=
                    static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
    }
    return picture;
}

namespace {

struct TiffReader {
    const Bytes& bytes;
    bool little = true;

    std::uint32_t Get(std::size_t at, int size) const {
        if (at + size > bytes.size()) throw std::runtime_error("TIFF file is short");
        std::uint32_t value = 0;
        for (int i = 0; i < size; ++i) {
            const std::uint32_t b = bytes[at + i];
            value |= little ? b << (8 * i) : b << (8 * (size - 1 - i));
        }
        return value;
    }
};

}  // namespace

Tiff ReadTiff(const std::filesystem::path& file) {
    const Bytes bytes = ReadFile(file);
    TiffReader reader{bytes};
    if (bytes.size() < 8) throw std::runtime_error("not a TIFF file");
    reader.little = bytes[0] == 'I';
    std::size_t ifd = reader.Get(4, 4);
    const std::uint32_t count = reader.Get(ifd, 2);
    Tiff tiff;
    std::uint32_t stripOffsetCount = 0;
    std::uint32_t stripOffset = 0;
    std::uint32_t stripBytes = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = ifd + 2 + 12 * i;
        const std::uint32_t tag = reader.Get(entry, 2);
        const std::uint32_t type = reader.Get(entry + 2, 2);
        const std::uint32_t values = reader.Get(entry + 4, 4);
        // Type 3 is a 16-bit value in the first two bytes of the four-byte field; reading all four
        // in a big-endian file would shift it up by 16 bits.
        const std::uint32_t value = reader.Get(entry + 8, type == 3 ? 2 : 4);
        switch (tag) {
            case 256:
                tiff.width = static_cast<int>(value);
                break;
            case 257:
                tiff.height = static_cast<int>(value);
                break;
            case 259:
                tiff.compression = static_cast<int>(value);
                break;
            case 266:
                tiff.fillOrder = static_cast<int>(value);
                break;
            case 273:
                stripOffsetCount = values;
                stripOffset = value;
                break;
            case 279:
                stripBytes = value;
                break;
            case 292:
                tiff.t4Options = value;
                break;
            case 317:
                tiff.predictor = static_cast<int>(value);
                break;
            default:
                break;
        }
    }
    // With a single strip the entries hold its offset and byte count themselves, not the place of
    // a list. A file without tag 273 leaves the count at 0 and is refused too.
    if (stripOffsetCount != 1) throw std::runtime_error("TIFF fixture must hold one strip");
    // Adding as std::size_t keeps a large offset and length from wrapping at 32 bits on a 64-bit
    // system and so passing the check.
    if (stripOffset + static_cast<std::size_t>(stripBytes) > bytes.size()) {
        throw std::runtime_error("TIFF strip is out of the file");
    }
    tiff.data.assign(bytes.begin() + stripOffset, bytes.begin() + stripOffset + stripBytes);
    return tiff;
}

}  // namespace varolis::testing::images
