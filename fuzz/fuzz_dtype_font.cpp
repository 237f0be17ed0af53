// Loads arbitrary font programs into the glyph engine and renders a few glyphs of them. The
// first byte picks the format (bit 0 set: TrueType, else Type 1); the rest is the program.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/dtype/DType.h"

namespace dt = platform::dtype;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    static dt::Handle engine = [] {
        dt::Handle handle = nullptr;
        const std::uint8_t reserved[20] = {};
        dt::f_ini_min(&handle, 2048000, reserved);
        return handle;
    }();
    const int format = data[0] & 1 ? dt::kFormatTrueType : dt::kFormatType1;
    // The engine uses the buffer in place, so it must outlive the font.
    const std::vector<std::uint8_t> program(data + 1, data + size);
    int keep = 0;
    const dt::DtId font = dt::f_new_fnt_mem(engine, format, program.data(), program.size(), &keep);
    if (font < 0) return 0;
    std::vector<std::uint8_t> pixels(64 * 64, 255);
    const dt::SurfaceRecord surface{64, 64, pixels.data()};
    const dt::DtId typeface = dt::f_new_phy_2x2(engine, font, 40, 3, -5, 38, 0);
    dt::f_set_phy(engine, 0, typeface, 0);
    for (const std::uint32_t code : {0x41u, 0x61u, 0x30u, 0x20u}) {
        dt::GlyphRecord glyph{};
        dt::f_chr_out(engine, code, 0, 0, &glyph);
        dt::f_set_mdc(engine, 8, 0, &surface, 0, 0, 64, 64);
        dt::f_set_stl(engine, dt::f_new_stl(engine, 0, 0, 0, 0, 0, 0));
        dt::f_chr_out_fltx(engine, code, 10.25, 50.5, 2, 0);
        dt::f_set_mdc(engine, 8, 0, nullptr, 0, 0, 0, 0);
    }
    dt::f_rmv_fnt(engine, font);
    return 0;
}
