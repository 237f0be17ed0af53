#pragma once
// The wrapper page of a Flash 1.x or 2.x page: an ASP page (published edition) or an HTML page
// (preview edition), mostly script, that works out the window size and the scale, writes the
// page's style sheet, frame, Flash movie and link layer, and leaves the rest to the
// installation's script and include files. Version 1 belongs to the 1.x device, version 2 to
// the 2.x device.

#include <cstdint>
#include <string>
#include <vector>

class FlashPageFile {
public:
    // What the page needs of the page it wraps. Sizes are in device pixels at the export zoom.
    struct Values {
        std::int32_t version = 1;
        bool publish = true;
        bool spread = false;
        double width = 0;
        double height = 0;
        double leftWidth = 0;
        double leftHeight = 0;
        double rightWidth = 0;
        double rightHeight = 0;
        std::vector<double> ratios;
        // "Page " and the label, as it stands; escaped here.
        std::string title;
        std::int32_t linkCount = 0;
    };

    // Where the Flash plug-in is downloaded, and the site of the preview pages' mark.
    static constexpr const char* kPluginSite = "https://download.macromedia.com";
    static constexpr const char* kSavedFromSite = "http://www.internet.com";

    // The style part: script lines that write the page's CSS rules.
    static std::string StyleLines(std::int32_t version);
    // The start of the body part: the Flash block with the flash variables (a script
    // expression, as the device builds it).
    static std::string FlashBlock(const std::string& flashVariables);
    // The link layer around the element lines (each a whole document.write statement).
    static std::string LinkLayer(std::int32_t version, const std::vector<std::string>& elements);
    // The whole page around the two parts.
    static std::string Page(const Values& values, const std::string& style,
                            const std::string& body);

private:
    static std::string Head(const Values& values);
    static std::string Globals(const Values& values);
    static std::string WindowSizeScript(const Values& values);
    static std::string AspBlock(const Values& values);
    static std::string ScaleScript(const Values& values, const std::string& style);
    static std::string Include(const Values& values, const std::string& file);
    static std::string Frame(const Values& values);
    static std::string ScaleCases(const Values& values);
    static std::string Centering(const Values& values);
};
