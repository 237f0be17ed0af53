#pragma once
// Comparison of a raster device's picture with another renderer's picture of the same page:
// the mean absolute channel difference, and the share of pixels that still differ by more
// than 64 in some channel after a 3x3 box blur of both (which absorbs one-pixel edge shifts
// and anti-aliasing differences).

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace raster_testing::pictures {

namespace fs = std::filesystem;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<int> samples;  // RGB, top row first
    int At(int x, int y, int c) const {
        return samples[(static_cast<std::size_t>(y) * width + x) * 3 + c];
    }
};

inline Picture Crop(const std::vector<std::uint8_t>& rgb, int stride, int width, int height) {
    Picture p{width, height, std::vector<int>(static_cast<std::size_t>(width) * height * 3)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width * 3; ++x) {
            p.samples[static_cast<std::size_t>(y) * width * 3 + x] =
                rgb[static_cast<std::size_t>(y) * stride * 3 + x];
        }
    }
    return p;
}

inline Picture Blur(const Picture& in) {
    Picture out = in;
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                int count = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int sx = x + dx, sy = y + dy;
                        if (sx < 0 || sy < 0 || sx >= in.width || sy >= in.height) continue;
                        sum += in.At(sx, sy, c);
                        ++count;
                    }
                }
                out.samples[(static_cast<std::size_t>(y) * in.width + x) * 3 + c] = sum / count;
            }
        }
    }
    return out;
}

struct Difference {
    double meanChannel = 0;
    double farShare = 0;
};

inline Difference Compare(const Picture& ours, const Picture& theirs) {
    Difference d;
    double total = 0;
    for (std::size_t i = 0; i < ours.samples.size(); ++i)
        total += std::abs(ours.samples[i] - theirs.samples[i]);
    d.meanChannel = total / static_cast<double>(ours.samples.size());
    const Picture a = Blur(ours);
    const Picture b = Blur(theirs);
    std::size_t far = 0;
    for (std::size_t i = 0; i < a.samples.size(); i += 3) {
        int worst = 0;
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(a.samples[i + c] - b.samples[i + c]));
        if (worst > 64) ++far;
    }
    d.farShare = static_cast<double>(far) / static_cast<double>(a.samples.size() / 3);
    return d;
}

}  // namespace raster_testing::pictures
