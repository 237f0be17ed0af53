#pragma once
// Page 1 of a PDF file rendered at 150 dpi by a peer (pdftoppm, or mutool draw) and by the
// raster device at the peer's picture size, then compared. With VAROLIS_KEEP_RENDERS naming a
// folder, both pictures and the file are kept there under the given name.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pdf/document/PdfDocument.h"
#include "tests/pdf/devices/PictureCompare.h"
#include "tests/pdf/devices/PixelDevice.h"
#include "tests/testing/ImageFixtures.h"
#include "tests/testing/Process.h"

namespace raster_testing::pictures {

inline std::vector<std::string> PeerCommand(const fs::path& file, const fs::path& prefix,
                                            bool mutool) {
    if (mutool) {
        return {"mutool",      "draw", "-q", "-r", "150", "-o", prefix.string() + ".ppm",
                file.string(), "1"};
    }
    return {"pdftoppm", "-r", "150", "-singlefile", file.string(), prefix.string()};
}

inline Difference RenderAgainstPeer(const fs::path& scratch, const fs::path& file,
                                    const std::string& name, bool mutool = false) {
    const fs::path prefix = scratch / "theirs";
    EXPECT_EQ(varolis::testing::RunProgram(PeerCommand(file, prefix, mutool)), 0);
    const varolis::testing::images::Pnm theirs =
        varolis::testing::images::ReadPnm(prefix.string() + ".ppm");
    PdfDocument document;
    EXPECT_TRUE(document.Init(file.string(), false, 3));
    PixelDevice device(theirs.width, theirs.height);
    device.AttachPage(document.GetPage(0));
    device.SetZoom(150.0 / 72);
    device.Render(0);
    device.AttachPage(nullptr);
    if (const char* keep = std::getenv("VAROLIS_KEEP_RENDERS")) {
        device.WritePpm(std::string(keep) + "/" + name + ".ppm");
        fs::copy_file(prefix.string() + ".ppm", std::string(keep) + "/" + name + "-peer.ppm",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(file, std::string(keep) + "/" + name + ".pdf",
                      fs::copy_options::overwrite_existing);
    }
    const int width = std::min(theirs.width, device.Width());
    const int height = std::min(theirs.height, device.Height());
    const std::vector<std::uint8_t> theirSamples(theirs.samples.begin(), theirs.samples.end());
    return Compare(Crop(device.Image(), device.Width(), width, height),
                   Crop(theirSamples, theirs.width, width, height));
}

// A fixture's name as a file and test name: letters and digits, anything else '_'.
inline std::string SafeName(const char* name) {
    std::string safe;
    for (const char* c = name; *c; ++c)
        safe += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return safe;
}

}  // namespace raster_testing::pictures
