// Arbitrary bytes as the content stream of a page whose resources hold forms (one nesting
// another), tiling and shading patterns, shadings and colour spaces: parsed and played into
// the recording device twice (the second pass replays the kept list), then written back.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDirectObj.h"
#include "support/core/V5R_Exception.h"
#include "tests/testing/RecordingDevice.h"

namespace {

// The dictionary text must end in ">>": its last two characters are cut off to add /Length, then
// the closing is written again. With three bytes of data, "<< >>" becomes "<<  /Length 3 >>". The
// length counts the data alone, without the newline before endstream.
PdfDirectObj Stream(const std::string& dictionary, const std::string& data) {
    PdfDirectObj stream;
    stream.Parse(dictionary.substr(0, dictionary.size() - 2) + " /Length " + std::to_string(data.size()) +
                 " >>\nstream\n" + data + "\nendstream");
    return stream;
}

// The page dictionary with its resources; streams are put in place as objects, since a stream
// cannot stand inside a dictionary's text.
PdfDirectObj PageWith(const std::string& content) {
    // /XObject starts empty and /P1 is absent because forms and tiling patterns are streams, added
    // below. /P3 has a pattern type that PDF does not define, so content naming it reaches the
    // handling of an unknown type.
    PdfDirectObj page("<< /MediaBox [0 0 200 200] /Resources << /ColorSpace << /CS0 /DeviceGray "
                      "/CS1 [/Indexed /DeviceRGB 1 <FF000000FF00>] /DefaultRGB /DeviceGray >> "
                      "/XObject << >> /Pattern << /P2 << /PatternType 2 /Shading << /ShadingType 2 "
                      "/ColorSpace /DeviceRGB /Coords [0 0 10 10] /Function << /FunctionType 2 /Domain [0 1] "
                      "/C0 [0 0 0] /C1 [1 1 1] /N 1 >> >> /Matrix [1 0 0 1 5 5] >> "
                      "/P3 << /PatternType 3 >> /P4 << /PatternType 2 /Shading << /ShadingType 3 "
                      "/ColorSpace /DeviceGray /Coords [0 0 5 20 0 40] /Extend [true true] /Function "
                      "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >> >> >> "
                      "/Shading << /Sh0 << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 50] "
                      "/Extend [true true] /Background [0 0 1] /Function << /FunctionType 2 /Domain [0 1] "
                      "/C0 [1 0 0] /C1 [0 1 0] /N 2 >> >> /Sh1 << /ShadingType 3 /ColorSpace /DeviceRGB "
                      "/Coords [50 50 10 60 60 80] /Extend [true true] /Function << /FunctionType 2 "
                      "/Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] /N 1 >> >> /Sh2 << /ShadingType 4 "
                      "/ColorSpace /DeviceRGB /Background [1 1 0] >> >> >> >>");
    // The two Q operators have no q before them, so playing this form asks for more restores than
    // it made saves.
    PdfDirectObj inner = Stream("<< /Subtype /Form /BBox [0 0 50 50] >>", "0 0 1 rg 0 0 5 5 re f Q Q");
    // The matrix doubles the form's units, so its 10 by 10 square covers 20 by 20 in the space it
    // is drawn in. /Fm0 in its own resources is the inner form, while the page's /Fm0 is this
    // outer one.
    PdfDirectObj outer = Stream("<< /Subtype /Form /BBox [0 0 100 100] /Matrix [2 0 0 2 0 0] "
                                "/Resources << /XObject << >> >> >>",
                                "q 1 0 0 rg 0 0 10 10 re f /Fm0 Do Q");
    // Done before the outer form goes into the page, so the page's entry is complete however
    // UpdateDictKey stores it.
    outer["/Resources"]["/XObject"].UpdateDictKey("/Fm0", inner);
    PdfDirectObj tiling = Stream("<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 "
                                 "/YStep 10 >>",
                                 "0 0 5 5 re f");
    PdfDirectObj& resources = page["/Resources"];
    resources["/XObject"].UpdateDictKey("/Fm0", outer);
    resources["/XObject"].UpdateDictKey("/Fm1", inner);
    resources["/Pattern"].UpdateDictKey("/P1", tiling);
    page.UpdateDictKey("/Contents", Stream("<< >>", content));
    return page;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Declared ahead of the page and the device, so it is destroyed after them: the page is given
    // its address. It is also built outside the try, so an exception from parsing it ends the run.
    PdfDirectObj dictionary = PageWith(std::string(reinterpret_cast<const char*>(data), size));
    PdfPage page;
    varolis::testing::RecordingDevice device;
    device.SetWarnings(1);
    try {
        page.Init(PdfPage::Form::kStore, nullptr, &dictionary, 0);
        device.AttachPage(&page);
        device.Render(0);
        device.Render(PdfEngine::kNoViewUpdate);
        std::ostringstream out;
        // The text is thrown away; what counts is that each recorded command can be written.
        for (const auto& command : *device.GetCommands()) command->Write(out);
    } catch (const V5R_EXCEPTION&) {
    }
    // Placed after the catch so that it also runs when rendering threw, and the device drops the
    // page while both still exist.
    device.AttachPage(nullptr);
    return 0;
}
