#pragma once
// Fixture helpers of the image codec tests and benchmarks: running the public image tools,
// reading the files they write (PNM images, strips of a TIFF file) and drawing test pictures.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace varolis::testing::images {

using Bytes = std::vector<std::uint8_t>;

// Runs a shell command line; answers whether it exited with 0.
bool RunTool(const std::string& command);

// Quotes a path for the shell.
std::string Quote(const std::filesystem::path& path);

Bytes ReadFile(const std::filesystem::path& file);
void WriteFile(const std::filesystem::path& file, const Bytes& bytes);

// A PNM picture: P5 (grey), P6 (RGB) or P4 (bilevel, rows packed 8 pixels a byte, 1 = black).
struct Pnm {
    int width = 0;
    int height = 0;
    int channels = 0;  // 1 or 3; 0 for P4
    Bytes samples;
};
Pnm ReadPnm(const std::filesystem::path& file);
void WritePnm(const std::filesystem::path& file, const Pnm& picture);

// Where each start-of-scan marker of the JPEG begins.
std::vector<std::size_t> ScanStarts(const Bytes& jpeg);
// The JPEG up to the start of the scan (counted from 0), closed by an end-of-image marker: a
// valid file of the scans before it.
Bytes ScansBefore(const Bytes& jpeg, std::size_t scan);
// The JPEG with its last scan (from its last start-of-scan marker to the end-of-image marker)
// repeated until it holds `scans` scans: a small file that libjpeg works through once a scan.
Bytes RepeatLastScan(Bytes jpeg, int scans);

// A cjpeg scan script of a valid progression that works through the whole frame 64 times: the
// DC coefficients of every component, then each of the 63 others of the first component in a
// scan of its own, then the others of the other components (of three) in one scan each.
std::string SingleCoefficientScans(int components);

// Colour or grey picture with gradients, hard edges and fine detail, so that every DCT
// coefficient range is exercised.
Pnm DrawPicture(int width, int height, int channels);
// Picture of gradients in steps of whole 8x8 blocks, each block flat: the scans of a JPEG's
// finer coefficients hold nearly nothing, so a large frame is quick to make and to read, and a
// repeated scan adds few bytes to the file.
Pnm FlatBlocks(int width, int height, int channels);
// Bilevel picture (P4 layout) with text-like strokes, long runs and a few full black rows.
Pnm DrawBilevel(int width, int height);

// The first image of a TIFF file written as one strip (tiffcp -r with the image height).
struct Tiff {
    int width = 0;
    int height = 0;
    int compression = 0;
    int predictor = 1;
    std::uint32_t t4Options = 0;
    int fillOrder = 1;
    Bytes data;
};
Tiff ReadTiff(const std::filesystem::path& file);

}  // namespace varolis::testing::images
