/*
 * Lets a test draw through the engine and read back single pixels. A drawing test makes an Engine,
 * selects a Surface into it, sets a style, and hands over the bytes that a ShapeBuffer has
 * gathered. The engine draws into memory the Surface owns, so the Surface has to stay alive while
 * output goes to it.
 */
#pragma once
// Helpers of the engine tests: an engine per test, surfaces read by device pixel, shape
// buffers written from points, and the installed font files.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dtype/DType.h"

namespace dtype_testing {

namespace dt = platform::dtype;

inline const std::string kType1Font = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
inline const std::string kLiberationFont =
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
inline const std::string kDejaVuFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class Engine {
public:
    Engine() {
        const std::uint8_t reserved[20] = {};
        // This call answers 1 on success, unlike the calls that the tests expect to answer 0.
        EXPECT_EQ(dt::f_ini_min(&handle_, 2048000, reserved), 1);
        dt::f_new_dvc(handle_, 1.0);
        dt::f_set_clp(handle_, 0, 0, 0, 0, 0);
        dt::f_set_hnt(handle_, 0);
    }
    ~Engine() { dt::f_exit(handle_); }
    // A copy would end the same handle twice.
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    dt::Handle get() const { return handle_; }

private:
    dt::Handle handle_ = nullptr;
};

// A surface of the engine's layout: rows bottom-up, each padded to 4 bytes.
class Surface {
public:
    // The stride rounds a row up to a multiple of 4 bytes: 10 pixels of 24 bits take 30 bytes and
    // get 32.
    Surface(int bitsPerPixel, int width, int height, std::uint8_t fill)
        : bitsPerPixel_(bitsPerPixel),
          stride_((width * bitsPerPixel / 8 + 3) & ~3),
          pixels_(static_cast<std::size_t>(stride_ * height), fill),
          record_{width, height, pixels_.data()} {}

    int Select(dt::Handle engine) const {
        return dt::f_set_mdc(engine, bitsPerPixel_, 0, &record_, 0, 0, record_.width,
                             record_.height);
    }
    // Channel c (0 blue, 1 green, 2 red; 0 on 8-bit surfaces) of device pixel (x, y).
    int At(int x, int y, int c = 0) const {
        // Flips y because the bottom row is stored first. On a 64 by 48 surface of 24 bits, red at
        // (10, 5) is at 42 * 192 + 30 + 2 = 8096.
        return pixels_[static_cast<std::size_t>((record_.height - 1 - y) * stride_ +
                                                x * bitsPerPixel_ / 8 + c)];
    }
    int width() const { return record_.width; }
    int height() const { return record_.height; }

private:
    // Members are initialized in this order: stride_ sizes pixels_, and record_ then takes the
    // address of its data.
    int bitsPerPixel_;
    int stride_;
    std::vector<std::uint8_t> pixels_;
    dt::SurfaceRecord record_;
};

// Writes the raster device's shape buffer from closed polygons.
class ShapeBuffer {
public:
    explicit ShapeBuffer(std::array<std::int32_t, 4> box) { Put(box); }

    // Needs at least one point. The first polygon's start follows the box without a code, later
    // starts get code 16, and the other points are written as steps from the one before.
    void Polygon(const std::vector<std::array<double, 2>>& points) {
        if (first_) {
            Put(points[0]);
            first_ = false;
        } else {
            bytes_.push_back(16);
            bytes_.push_back(0);
            Put(points[0]);
        }
        for (std::size_t i = 1; i < points.size(); ++i) {
            bytes_.push_back(20);
            bytes_.push_back(0);
            Put(std::array<double, 2>{points[i][0] - points[i - 1][0],
                                      points[i][1] - points[i - 1][1]});
        }
    }
    // Continues from the last point written.
    void Curve(std::int32_t steps, std::array<double, 6> vectors) {
        bytes_.push_back(24);
        bytes_.push_back(0);
        Put(steps);
        Put(vectors);
    }
    // The pointer refers to the buffer's own storage, so the buffer must outlive its use.
    const std::uint8_t* Finish() {
        bytes_.push_back(8);
        return bytes_.data();
    }

private:
    template <typename T>
    void Put(const T& value) {
        // Copies the value's bytes as they lie in memory, so it suits only plain numbers and
        // arrays of them.
        const auto* raw = reinterpret_cast<const std::uint8_t*>(&value);
        bytes_.insert(bytes_.end(), raw, raw + sizeof value);
    }

    bool first_ = true;
    std::vector<std::uint8_t> bytes_;
};

inline bool Installed(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace dtype_testing
