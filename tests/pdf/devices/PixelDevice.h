#pragma once
// A raster device for tests: a fixed device rectangle from (0, 0), the clip box it is given,
// and a whole-device RGB image (top row first) that every copy-out writes into, so that band
// renders assemble one picture (devices of more than 16M pixels keep none).

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "pdf/devices/PdfDevice_for_DType.h"

namespace raster_testing {

class PixelDevice : public PdfDevice_for_DType {
public:
    PixelDevice(std::int32_t width, std::int32_t height) : width_(width), height_(height) {
        const std::size_t pixels =
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        if (pixels <= kMaxKeptPixels) image_.assign(pixels * 3, 255);
    }
    ~PixelDevice() override { ReleaseEngine(); }

    v5r::Rect& GetDeviceRect(v5r::Rect& out) override {
        return out = v5r::Rect(0, 0, width_, height_);
    }
    v5r::Rect& GetClipBox(v5r::Rect& out) override { return out = clip_; }
    void SetClipRect(v5r::Rect rect) override { clip_ = rect; }

    void Blit(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) override {
        ++blits_;
        lastBlit_ = {x0, y0, x1, y1};
        if (image_.empty()) return;
        for (std::int32_t y = std::max(y0, 0); y < std::min(y1, height_); ++y) {
            for (std::int32_t x = std::max(x0, 0); x < std::min(x1, width_); ++x) {
                const PdfRGB rgb = GetSurfacePixel(x, y);
                std::uint8_t* pixel = &image_[(static_cast<std::size_t>(y) * width_ + x) * 3];
                pixel[0] = rgb.red;
                pixel[1] = rgb.green;
                pixel[2] = rgb.blue;
            }
        }
    }

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    const std::vector<std::uint8_t>& Image() const { return image_; }
    PdfRGB At(std::int32_t x, std::int32_t y) const {
        const std::uint8_t* pixel = &image_[(static_cast<std::size_t>(y) * width_ + x) * 3];
        return {pixel[0], pixel[1], pixel[2]};
    }
    std::int32_t Blits() const { return blits_; }
    PixelBox LastBlit() const { return lastBlit_; }

    void WritePpm(const std::string& path) const {
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << width_ << " " << height_ << "\n255\n";
        out.write(reinterpret_cast<const char*>(image_.data()),
                  static_cast<std::streamsize>(image_.size()));
    }

private:
    // Larger devices keep no picture.
    static constexpr std::size_t kMaxKeptPixels = std::size_t{1} << 24;

    std::int32_t width_;
    std::int32_t height_;
    v5r::Rect clip_;
    std::vector<std::uint8_t> image_;
    std::int32_t blits_ = 0;
    PixelBox lastBlit_;
};

}  // namespace raster_testing
