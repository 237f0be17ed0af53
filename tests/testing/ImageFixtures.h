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

// The JPEG with its last scan (from its last start-of-scan marker to the end-of-image marker)
// repeated until it holds `scans` scans: a small file that libjpeg works through once a scan.
Bytes RepeatLastScan(Bytes jpeg, int scans);

// Colour or grey picture with gradients, hard edges and fine detail, so that every DCT
// coefficient range is exercised.
Pnm DrawPicture(int width, int height, int channels);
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
